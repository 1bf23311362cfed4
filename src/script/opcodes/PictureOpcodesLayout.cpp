// The layout instructions: parameters the interface reads (the button bar, the choice panel, the title
// menu, the extras grid, the gallery pages, the ending roll's pictures and cues), the background
// position and the standard character positions.  Indices and names that do not fit their tables stop
// the machine instead of writing beyond them.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/LayoutTables.h"
#include "gfx/LayerRecord.h"
#include "script/OpcodeDispatch.h"
#include "script/opcodes/OpcodeFamilies.h"
#include "script/opcodes/PictureOpcodeSteps.h"

namespace tsumugi {
namespace {

// A word operand as a signed 32-bit layout value.
int32_t Value(const Instruction& ins, size_t i) {
    return static_cast<int16_t>(ins.ops.Word(i));
}

template <size_t N>
void StoreWords(const Instruction& ins, std::array<int32_t, N>& table, size_t first = 0) {
    for (size_t i = 0; i < N; ++i)
        table[i] = Value(ins, first + i);
}

// Opcode 119: the row counts of gallery page 1..3; page 1 recomputes the page starts.
OpcodeResult GalleryRows(const Instruction& ins) {
    const uint16_t page = ins.ops.Word(0);
    if (page < 1 || page > kGalleryPages)
        return Fault(ins, "gallery page " + std::to_string(page) + " is not 1..3");
    for (size_t i = 0; i < 4; ++i)
        g_GalleryRows[page - 1u][i] = static_cast<uint8_t>(ins.ops.Word(1 + i));
    if (page == 1) RecomputeGalleryPageStarts();
    return OpcodeResult::Continue;
}

// Opcode 120: the background position (nothing is redrawn).
OpcodeResult BackgroundPosition(const Instruction& ins) {
    g_BackgroundRect.x = static_cast<int32_t>(ins.ops.Dword(0));
    g_BackgroundRect.y = static_cast<int32_t>(ins.ops.Dword(1));
    return OpcodeResult::Continue;
}

// Opcode 121: standard position 1..5 = x − 400.
OpcodeResult StandardPosition(const Instruction& ins) {
    const uint16_t index = ins.ops.Word(0);
    if (index < 1 || index > 5)
        return Fault(ins, "standard position " + std::to_string(index) + " is not 1..5");
    g_StandardX[index - 1u] = static_cast<int32_t>(ins.ops.Dword(1)) - 400;
    return OpcodeResult::Continue;
}

// Opcodes 122..131: button 1..10 of the message window's bar.
OpcodeResult BarButtonOp(const Instruction& ins) {
    StoreWords(ins, g_BarButtons[static_cast<size_t>(ins.opcode - 122)]);
    return OpcodeResult::Continue;
}

OpcodeResult ChoiceLayout(const Instruction& ins) {
    StoreWords(ins, g_ChoiceLayout);
    return OpcodeResult::Continue;
}

// Opcode 134: the title menu's pictures and numbers.
OpcodeResult TitleLayoutOp(const Instruction& ins) {
    const std::string backing = StringOperand(ins, 0);
    const std::string sheet = StringOperand(ins, 1);
    if (backing.size() >= kTitleNameBytes || sheet.size() >= kTitleNameBytes)
        return Fault(ins, "a title menu picture name does not fit its 259 bytes");
    g_TitleLayout.backing.fill('\0');
    g_TitleLayout.sheet.fill('\0');
    std::copy(backing.begin(), backing.end(), g_TitleLayout.backing.begin());
    std::copy(sheet.begin(), sheet.end(), g_TitleLayout.sheet.begin());
    g_TitleLayout.track = Value(ins, 2);
    g_TitleLayout.itemCount = Value(ins, 3);
    g_TitleLayout.unread1 = Value(ins, 4);
    g_TitleLayout.unread2 = Value(ins, 5);
    g_TitleLayout.itemWidth = Value(ins, 6);
    g_TitleLayout.itemHeight = Value(ins, 7);
    g_TitleLayout.unread3 = Value(ins, 8);
    return OpcodeResult::Continue;
}

OpcodeResult ExtrasGrid(const Instruction& ins) {
    StoreWords(ins, g_ExtrasGrid);
    return OpcodeResult::Continue;
}

// Opcodes 135, 137, 138, 139: groups that are stored and never read.
OpcodeResult UnreadGroup(const Instruction& ins) {
    switch (ins.opcode) {
        case 135:
            StoreWords(ins, g_Layout135);
            break;
        case 137:
            StoreWords(ins, g_Layout137);
            break;
        case 138:
            StoreWords(ins, g_Layout138);
            break;
        default:
            StoreWords(ins, g_Layout139);
            break;
    }
    return OpcodeResult::Continue;
}

// Opcode 147: an ending-roll picture (index 0..9), or with index 255 every picture's times cleared.
OpcodeResult EndingPictureOp(const Instruction& ins) {
    const uint16_t index = ins.ops.Word(0);
    if (index == 255) {
        for (EndingPicture& p : g_EndingPictures) {
            p.startSecond = 9999;
            p.endSecond = 9999;
        }
        g_EndingPictureCount = 0;
        return OpcodeResult::Continue;
    }
    if (index >= kEndingPictureRoom)
        return Fault(ins, "ending picture " + std::to_string(index) + " is not 0..9 (or 255)");
    const std::string name = StringOperand(ins, 1) + ".IAF";
    if (name.size() >= kEndingNameBytes)
        return Fault(ins, "the ending picture name does not fit its 27 bytes");
    EndingPicture& p = g_EndingPictures[index];
    std::memset(p.name, 0, sizeof p.name);
    std::memcpy(p.name, name.data(), name.size());
    p.startSecond = Value(ins, 2);
    p.endSecond = Value(ins, 3);
    g_EndingPictureCount = index + 1;
    return OpcodeResult::Continue;
}

// Opcode 148: an ending-roll voice cue (index 0..15; index 0 empties the table first).
OpcodeResult EndingCueOp(const Instruction& ins) {
    const uint16_t index = ins.ops.Word(0);
    if (index >= kEndingCueRoom) return Fault(ins, "ending cue " + std::to_string(index) + " is not 0..15");
    if (index == 0) {
        g_EndingCues.fill(EndingCue{-1, -1, -1});
        g_EndingCueCount = 0;
    }
    g_EndingCues[index] =
        EndingCue{ins.ops.Word(1) * 100, ins.ops.Word(2), static_cast<int32_t>(ins.ops.Dword(3))};
    g_EndingCueCount = index + 1;
    return OpcodeResult::Continue;
}

}  // namespace

void RegisterLayoutOpcodes(OpcodeHandlerTable& table) {
    table.Add(119, GalleryRows);
    table.Add(120, BackgroundPosition);
    table.Add(121, StandardPosition);
    for (uint16_t opcode = 122; opcode <= 131; ++opcode)
        table.Add(opcode, BarButtonOp);
    table.Add(132, ChoiceLayout);
    table.Add(134, TitleLayoutOp);
    table.Add(135, UnreadGroup);
    table.Add(136, ExtrasGrid);
    table.Add(137, UnreadGroup);
    table.Add(138, UnreadGroup);
    table.Add(139, UnreadGroup);
    table.Add(147, EndingPictureOp);
    table.Add(148, EndingCueOp);
}

}  // namespace tsumugi
