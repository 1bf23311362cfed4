// The save record of the game in progress: built from the engine's state in the record's byte layout
// (save/SaveRecordLayout.h) and put back from one, so that play goes on where it was saved.  Fields
// this engine does not keep yet are carried as they were read from the last record loaded (zero in a
// new game), so a record passes through a save and a load unchanged.  A record is untrusted: it is
// checked whole against the scenario before anything of the engine's state is changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi {

struct SaveDate {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The local date and time now, as a record stores it.
SaveDate LocalSaveDate();

// The record of the current state: `thumbnail` (empty: all black) and the slot comment (Shift-JIS, cut
// to 23 bytes so that it ends in a NUL and never splits a character).
std::vector<uint8_t> BuildGameRecord(const SaveDate& date, std::string_view comment,
                                     std::span<const uint8_t> thumbnail);

// Whether the game can be saved in this AppState: a record resumes only where no screen object of its
// own (a choice panel, a screen of the scenario) would have to be built again.  The battle's action
// panel is the exception while a fight runs: the fight kept beside the record builds it again.
bool GameRecordResumes(uint8_t appState);

// Whether `record` can be loaded into the running scenario; the reason when not.
bool CheckGameRecord(std::span<const uint8_t> record, std::string& problem);

// Puts the state of a checked record back: the script machine, the scene, the message page, the
// backlog and rewind history, AppState and the sound.  The script machine resumes on its next step.
void RestoreGameRecord(std::span<const uint8_t> record);

// Forgets the fields carried from the last record loaded (a new game).
void ResetGameRecord();

}  // namespace tsumugi
