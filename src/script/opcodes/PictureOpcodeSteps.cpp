/*
 * Holds the shared steps that the picture instruction handlers call in order. These steps turn
 * operands into names, clear the page text when a new background leaves the current scene, cut
 * durations under fast-forward, an inactive window or OVERLAP off, and write the global layer
 * records that later instructions compare against. RecordsBackground resets the character tags, so
 * RecordsCentre has to follow it, as RecordsBackgroundAndCentre does.
 */
#include "script/opcodes/PictureOpcodeSteps.h"

#include "core/MessageMode.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/CharacterPlacement.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureStore.h"
#include "save/SeenPictures.h"
#include "script/ScriptMachine.h"
#include "text/MessageWindow.h"
#include "text/PageText.h"

namespace tsumugi {

std::string StringOperand(const Instruction& ins, size_t i) {
    const auto bytes = ins.ops.Bytes(i);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ReplaceSame(std::string_view name) {
    return name == "SAME" ? std::string(CurrentBackgroundTag()) : std::string(name);
}

// For example, a current base name such as "U..." compares 7 leading characters, and any other
// compares 6.
size_t ScenePrefixLength(std::string_view currentBackground) {
    return PictureBaseName(currentBackground).starts_with('U') ? 7 : 6;
}

bool ScenePrefixAgrees(std::string_view a, std::string_view b, size_t n) {
    // With n 6, "BLACK" (5 characters) agrees only with exactly "BLACK".
    if (a.size() < n || b.size() < n) return a == b;
    return a.substr(0, n) == b.substr(0, n);
}

std::string BackgroundNameStep(std::string_view operand) {
    std::string name = ReplaceSame(operand);
    const std::string_view current = CurrentBackgroundTag();
    // This compares against the background recorded before this instruction, so a caller must run
    // this step before RecordsBackground overwrites record 3's tag.
    if (!ScenePrefixAgrees(name, current, ScenePrefixLength(current))) ClearPageText();
    return name;
}

int32_t DurationOperand(uint16_t word) {
    return word == 255 ? -1 : static_cast<int32_t>(word);
}

int32_t DurationRule(int32_t duration) {
    if (FastForwardHolds() || g_WindowActive == 0) return 0;
    // With OVERLAP off, only −1 (prepare only) survives; any other duration becomes 0, meaning at
    // once.
    if (Option(OptionKey::OVERLAP) == 0 && duration != -1) return 0;
    return duration;
}

bool InstructionAnimates() {
    return !FastForwardHolds() && Option(OptionKey::OVERLAP) != 0 && g_WindowActive != 0;
}

bool FadeAllowed(int32_t duration) {
    return !FastForwardHolds() && (Option(OptionKey::OVERLAP) != 0 || duration == -1) && g_WindowActive != 0;
}

void KeepWindowForSameBackground(std::string_view background) {
    if (background == CurrentBackgroundTag() && PageHasText()) g_KeepWindow = 1;
}

void RecordsBackground(std::string_view background) {
    LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    SetField(bg.tag, background);
    bg.effect = BlurEffect{};
    // Every character record below kCharacterRecords loses its tag, so a new background always
    // starts with no characters recorded.
    for (int k = 0; k < kCharacterRecords; ++k)
        SetField(g_LayerRecords[static_cast<size_t>(k)].tag, kNullName);
}

void RecordsCentre(std::string_view character) {
    SetField(g_LayerRecords[0].tag, kNullName);
    SetField(g_LayerRecords[2].tag, kNullName);
    SetField(g_LayerRecords[1].tag, character);
    g_LayerRecords[1].effect = BlurEffect{};
    g_LayerRecords[0].priority = 3;
    g_LayerRecords[1].priority = 1;
    g_LayerRecords[2].priority = 2;
}

void RecordsBackgroundAndCentre(std::string_view background, std::string_view character) {
    RecordsBackground(background);
    RecordsCentre(character);
}

void ClearCutInStep() {
    if (!CutInName().empty()) ClearCutIn();
}

void ArrangeFirst() {
    ArrangeCharacters();
}

void MarkSeen(std::string_view name) {
    MarkPictureSeen(name);
}

void SetResult(const Instruction& ins, size_t i, int value) {
    // The value is stored as 16 bits, so 70000 would be stored as 4464.
    ins.ops.Var(i) = static_cast<uint16_t>(value);
}

}  // namespace tsumugi
