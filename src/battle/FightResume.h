// A fight that goes on across a save and a load.  After a record is written, the running fight is kept
// beside it in the saved-fights file (SavedFights.h), and what a slot or a dropped quick save had there is
// forgotten; before a record is loaded, the fight kept for it is looked up and checked, and after the
// load the step machine, the gauge, the action panel and the opponent's random draws are as they were
// when the game was saved.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "battle/BattleState.h"
#include "battle/SavedFights.h"

namespace tsumugi {

struct FightKeeping {
    bool kept = false;    // a fight runs and went beside the record
    std::string problem;  // the saved-fights file could not be written (the record stands)
};

// Slot `slot` (0..199) was written with `record`: the fight running now is kept for it, with the random
// pool as it was when the game was left for the save screen, or, with none running, what the slot had
// is forgotten.
FightKeeping KeepFightWithSlot(uint32_t slot, std::span<const uint8_t> record, const RandomPoolState& random);
// `record` was appended as a quick save; `quickRecords` are the digests of every quick save the file
// holds now (fights of quick saves no longer there are dropped).
FightKeeping KeepFightWithQuickSave(std::span<const uint8_t> record, std::span<const uint64_t> quickRecords,
                                    const RandomPoolState& random);
// Slot `slot` was emptied.
std::string ForgetFightOfSlot(uint32_t slot);
// The quick saves changed to `quickRecords` (one was deleted).
std::string ForgetDroppedQuickFights(std::span<const uint64_t> quickRecords);

struct FightToResume {
    bool found = false;   // a whole fight is kept for the record
    std::string problem;  // the saved-fights file or the record's fight is damaged (nothing found)
    BattleState state;    // g_Battle with the kept progress
    uint32_t screens = 0;
    RandomPoolState random{};
};
// The fight kept for `record` (slot `slot`, or a quick save), checked; g_Battle is not changed.
FightToResume FindFightForRecord(SavedFightKind kind, uint32_t slot, std::span<const uint8_t> record);
// Before the record is put back: the step machine as it was saved (the record then brings the
// statistics and the damage table).
void ResumeFight(const FightToResume& fight);
// After the record is put back (and the scene rebuilt): the gauge as it was, the action panel when the
// game waits in it, and the random pool as it was when the game was saved.
void FinishResumingFight(const FightToResume& fight, bool panelWaits);
// The marks of what is on screen with the fight now.
uint32_t FightScreensNow(bool panelWaits);

}  // namespace tsumugi
