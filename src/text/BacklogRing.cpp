#include "text/BacklogRing.h"

#include <algorithm>

#include "platform/Trace.h"
#include "core/ScriptState.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {

std::array<BacklogEntry, kBacklogEntryCount> g_BacklogRing{};
int32_t g_BacklogWriteIndex = 0;
uint8_t g_BacklogWrapped = 0;
uint8_t g_BacklogRecording = 0;

namespace {

// Whether the entry at the write index belongs to a page still being printed, and whether a backlog
// mark gave it its item index.
bool g_EntryOpen = false;
bool g_MarkRecorded = false;
// Pages still to pass unrecorded (SkipRecordedPages).
int g_SkippedPages = 0;

// Recording is on for the items of the page being printed.
bool RecordingPage() {
    return BacklogRecordingActive() && g_SkippedPages == 0;
}

BacklogEntry EmptyEntry() {
    BacklogEntry e{};
    e.voiceNumber = kBacklogNoVoice;
    return e;
}

BacklogEntry& Current() {
    // The index is ours, but a save file may one day hand it back: keep it inside the ring.
    if (g_BacklogWriteIndex < 0 || g_BacklogWriteIndex >= kBacklogEntryCount) g_BacklogWriteIndex = 0;
    return g_BacklogRing[static_cast<size_t>(g_BacklogWriteIndex)];
}

uint8_t Byte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

void Advance() {
    ++g_BacklogWriteIndex;
    if (g_BacklogWriteIndex >= kBacklogEntryCount) {
        g_BacklogWriteIndex = 0;
        g_BacklogWrapped = 1;
    }
    Current() = EmptyEntry();
    g_EntryOpen = false;
    g_MarkRecorded = false;
}

}  // namespace

bool BacklogRecordingActive() {
    return g_BacklogRecording != 0 && g_RewindPos == -2;
}

void RecordPageStart(uint32_t offset) {
    if (!RecordingPage()) return;
    if (!g_EntryOpen) {
        Current() = EmptyEntry();
        g_MarkRecorded = false;
    }
    Current().offset = offset;
    g_EntryOpen = true;
}

void RecordLine() {
    if (!RecordingPage()) return;
    BacklogEntry& e = Current();
    if (e.lineCount < 255) ++e.lineCount;
}

void RecordVoice(std::string_view item, uint16_t archive, uint32_t clipOffset) {
    if (!RecordingPage()) return;
    BacklogEntry& e = Current();
    e.voiceClip = clipOffset;
    const std::string code = VoiceCharacterCode(item);
    e.voiceCode[0] = code.size() > 0 ? static_cast<uint8_t>(code[0]) : 0;
    e.voiceCode[1] = code.size() > 1 ? static_cast<uint8_t>(code[1]) : 0;
    // The archive index is the voice's number in the voice list; 0xFF stays reserved for "no voice".
    e.voiceNumber = static_cast<uint8_t>(std::min<int>(archive, 0xFE));
}

void RecordMark(int itemIndex) {
    if (!RecordingPage()) return;
    Current().itemIndex = Byte(itemIndex);
    g_MarkRecorded = true;
}

void RecordSpeaker(uint8_t speakerCode, uint8_t fontKind) {
    if (!RecordingPage()) return;
    Current().speakerCode = speakerCode;
    Current().fontKind = fontKind;
}

void RecordPageEnd(int itemIndex) {
    if (!BacklogRecordingActive()) return;
    if (g_SkippedPages > 0) {
        --g_SkippedPages;
        return;
    }
    if (!g_MarkRecorded) Current().itemIndex = Byte(itemIndex);
    platform::trace::Emit(
        "backlog",
        {{"entry", g_BacklogWriteIndex}, {"offset", Current().offset}, {"lines", Current().lineCount}});
    Advance();
}

void RecordChoiceTexts(uint32_t offset, int count) {
    if (!BacklogRecordingActive()) return;
    const BacklogEntry* last = LastBacklogEntry();
    if (last && last->offset == offset) {
        // The same list again (a rewind or a load came back to it): its entry is reused.
        g_BacklogWriteIndex = (g_BacklogWriteIndex + kBacklogEntryCount - 1) % kBacklogEntryCount;
    }
    BacklogEntry& e = Current();
    e = EmptyEntry();
    e.offset = offset;
    e.lineCount = Byte(count);
    e.itemIndex = 0;
    e.choice = kBacklogChoicePending;
    g_MarkRecorded = true;
    Advance();
}

void RecordChoice(uint8_t number) {
    const BacklogEntry* last = LastBacklogEntry();
    if (!last) return;
    g_BacklogRing[static_cast<size_t>((g_BacklogWriteIndex + kBacklogEntryCount - 1) % kBacklogEntryCount)]
        .choice = number;
}

const BacklogEntry* LastBacklogEntry() {
    const int last = (g_BacklogWriteIndex + kBacklogEntryCount - 1) % kBacklogEntryCount;
    if (last >= g_BacklogWriteIndex && !g_BacklogWrapped) return nullptr;
    const BacklogEntry& e = g_BacklogRing[static_cast<size_t>(last)];
    return e.offset != 0 ? &e : nullptr;
}

void SkipRecordedPages(int pages) {
    g_SkippedPages = pages > 0 ? pages : 0;
}

void ClearBacklog() {
    g_BacklogRing.fill(EmptyEntry());
    g_BacklogWriteIndex = 0;
    g_BacklogWrapped = 0;
    g_EntryOpen = false;
    g_MarkRecorded = false;
    g_SkippedPages = 0;
}

void ResetBacklog() {
    ClearBacklog();
    g_BacklogRecording = 0;
}

}  // namespace tsumugi
