// The rewind history: the last 40 records that let the backlog rewind the game and run it forward
// again exactly as it went.  The branching instructions append a record with their outcome in normal
// execution and take the outcome back from the history while a rewind replays them; the message
// instruction appends the state of each page (its scene, sound and variables).
//
// Each record is 1692 bytes, trivially copyable, and a save file holds the 40 of them as one block in
// the order of positions 0..39 (RewindHistoryBlock, RestoreRewindHistory).  Layout of a record
// (little-endian, byte offsets):
//
//     0  u32   offset       image offset at which the replay continues (a call's target, a return
//                           position, the instruction after a branch, a page's message instruction)
//     4  i8    kind         96 computed jump, 97 return, 98 condition, 99 call, 100 + count visit
//                           counter; the result of opcode 99; a choice made; −1 the end marker;
//                           0 an empty position
//     5  u8    printedText  a page state whose page printed text
//     6  u8    speaker      speaker index of a page state
//     7  u8    speakerFlags its alternative-name flags
//     8  u16   itemCount    the message instruction's pending item count
//    10  u16   itemIndex    and its next item index
//    12  i32   value        the outcome a branch reuses: a condition's result, a computed jump's k
//    16  u8    scene[104]   scene snapshot: background, three characters and event picture (the
//                           picture layers fill it)
//   120  u8    sound[36]    music, sound-effect, voice-effect and voice state (the sound fills it)
//   156  u16   vars[768]    script variables 0..767 of a page state
//  1692
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace tsumugi {

constexpr int kRewindRecordCount = 40;
constexpr int kRewindVarCount = 768;

// Kinds written by the machine's own instructions.
constexpr int8_t REWIND_COMPUTED_JUMP = 96;
constexpr int8_t REWIND_RETURN = 97;
constexpr int8_t REWIND_CONDITION = 98;
constexpr int8_t REWIND_CALL = 99;
constexpr int REWIND_VISIT_BASE = 100;
constexpr int8_t REWIND_END_MARKER = -1;

struct RewindRecord {
    uint32_t offset;
    int8_t kind;
    uint8_t printedText;
    uint8_t speaker;
    uint8_t speakerFlags;
    uint16_t itemCount;
    uint16_t itemIndex;
    int32_t value;
    uint8_t scene[104];
    uint8_t sound[36];
    uint16_t vars[kRewindVarCount];
};
static_assert(sizeof(RewindRecord) == 1692, "a rewind record is 1692 bytes in save files");
static_assert(std::is_trivially_copyable_v<RewindRecord> && std::is_standard_layout_v<RewindRecord>);

using RewindHistoryBlock = std::array<RewindRecord, kRewindRecordCount>;
static_assert(sizeof(RewindHistoryBlock) == 67680, "the history is one 67680-byte block of a save");

// Appends a record (the oldest drops out once 40 are kept) and returns it: zero but for its offset, kind
// and value.  Position 39 is then the new record.
RewindRecord& AppendRewindRecord(uint32_t offset, int8_t kind, int32_t value = 0);
// The record at position 0..39 (39 the newest); positions nothing was written to hold zero records.
const RewindRecord& RewindRecordAt(int position);
// Records written since the history was last cleared, at most 40.
int RewindRecordCount();
void ClearRewindHistory();

// Replay of a branching instruction while a rewind runs.  ReplayRecord is the record that decides it
// (the one after g_RewindPos), or nullptr in normal execution.  Past the newest record there is nothing
// to replay: the rewind ends (g_RewindPos = −2) and nullptr is returned, so the instruction runs as in
// normal execution.  ConsumeReplayRecord moves g_RewindPos onto that record once the instruction has
// accepted it.
const RewindRecord* ReplayRecord();
void ConsumeReplayRecord();

// The history as a save file holds it (positions 0..39), and back.
RewindHistoryBlock RewindHistorySnapshot();
void RestoreRewindHistory(const RewindHistoryBlock& block);

}  // namespace tsumugi
