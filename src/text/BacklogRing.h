// The backlog ring: what the message window records of each page while the story runs, for the
// backlog view and its voice replay (the view itself comes with the backlog task).  200 entries of 20
// bytes, a write index and a wrapped flag; one entry per page that printed text, and one per list of
// choice texts.  Nothing is recorded while recording is off (the scenario's switch) or while a rewind
// runs.
//
// The message instruction calls, per page: RecordPageStart at its start, RecordLine per text line,
// RecordVoice for a voice item, RecordMark for a backlog mark, RecordSpeaker at every page end and
// RecordPageEnd when the page printed text (it advances the ring).  The choice texts call
// RecordChoiceTexts, the choice made RecordChoice.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tsumugi {

constexpr int kBacklogEntryCount = 200;
constexpr uint8_t kBacklogNoVoice = 0xFF;
constexpr uint8_t kBacklogChoicePending = 0xFF;

// One entry; 20 bytes as save files hold it.
struct BacklogEntry {
    uint32_t offset;       // the page's message instruction in the scenario image; 0 = empty
    uint32_t voiceClip;    // the clip operand of the page's voice item
    uint8_t voiceCode[2];  // the voice's character code (two characters)
    uint8_t zero;          // always 0
    uint8_t unused;
    uint8_t voiceNumber;  // kBacklogNoVoice when the page has no voice
    uint8_t lineCount;    // text lines printed on the page
    uint8_t itemIndex;    // item at which the page's items start: the backlog mark, or the page end
    uint8_t fontKind;     // 0 gothic, 1 mincho
    uint8_t speakerCode;  // speaker name code (SpeakerName.h)
    uint8_t choice;       // the choice made right after this page (1-based), 0 none
    uint8_t padding[2];
};
static_assert(sizeof(BacklogEntry) == 20);

// ---- Per-game backlog state (reset by ResetBacklog; opcode 6 empties the ring) ----
extern std::array<BacklogEntry, kBacklogEntryCount> g_BacklogRing;
extern int32_t g_BacklogWriteIndex;  // 0..199
extern uint8_t g_BacklogWrapped;     // the write index has passed 199 once
extern uint8_t g_BacklogRecording;   // the scenario's recording switch (opcode 7)

// Recording is on and no rewind runs.
bool BacklogRecordingActive();

void RecordPageStart(uint32_t offset);
void RecordLine();
void RecordVoice(std::string_view item, uint16_t archive, uint32_t clipOffset);
void RecordMark(int itemIndex);
// The speaker name code and font kind of the page (every page end).
void RecordSpeaker(uint8_t speakerCode, uint8_t fontKind);
// Completes the page: its item index (unless a mark gave one), then the ring advances.
void RecordPageEnd(int itemIndex);
// A list of choice texts gets an entry of its own (the last written one again when it is already this
// list's): `offset` is the image offset of the first text.
void RecordChoiceTexts(uint32_t offset, int count);
// The choice made, in the last completed entry.
void RecordChoice(uint8_t number);

// The next `pages` pages are not recorded (0 records every page again): the live message reached again
// by a rewind prints pages the ring already holds.  Each page end of a skipped page counts one.
void SkipRecordedPages(int pages);

// The entry last completed (the one before the write index); nullptr when the ring is empty.
const BacklogEntry* LastBacklogEntry();

// Empties the ring (opcode 6 and the start of a game).  The recording switch is kept.
void ClearBacklog();
void ResetBacklog();

}  // namespace tsumugi
