// The save files on disk: reading and checking "SAVE\SaveData.SAV" and "SAVE\SaveData.QSV", writing one
// slot, appending a quick save (the oldest dropped once ten are kept), emptying a slot, and moving a
// file that is not this game's (or is damaged) aside as "SAVE\SaveData_%03d.SAV".  The formats are kept
// byte for byte; every change replaces the whole file crash-safely (DurableWrite.h), so each file is
// always either as it was or as it should be.  A file that fails its check is never handed on as
// records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/DurableWrite.h"
#include "save/SaveFile.h"

namespace tsumugi {

enum class SaveFileState : uint8_t {
    Missing,     // no such file (no records)
    Ready,       // checked: the records can be used
    Foreign,     // another game's header: moved aside before anything is written
    Damaged,     // this game's header but not whole records: refused, moved aside before writing
    Unreadable,  // could not be read (or is too large to be a save file)
};

struct SaveFileRead {
    SaveFileState state = SaveFileState::Missing;
    std::vector<uint8_t> bytes;  // the whole file when Ready
    size_t records = 0;
    std::string problem;  // one line when not Ready or Missing
};

// Reads and checks one of the two files ("SAVE\SaveData.SAV": an empty one counts as 200 empty slots).
SaveFileRead ReadSaveFile(const SaveFileShape& shape, SaveFileKind kind);

// Record i of a Ready file (slot i, or quick save i oldest first); empty when there is none.
std::span<const uint8_t> RecordOf(const SaveFileRead& file, const SaveFileShape& shape, size_t i);

struct SaveWriteResult {
    bool ok = false;
    uint64_t bytes = 0;   // the file's length after the write
    std::string problem;  // one line when not ok
};

// Writes slot `slot` (0..199) of the slot file with `record` (exactly the record size), creating the
// file with 200 empty slots when it is missing.  A file that is not Ready is left alone (not ok).
SaveWriteResult WriteSlotRecord(const SaveFileShape& shape, size_t slot, std::span<const uint8_t> record);
// Appends a quick save; with ten kept the oldest is dropped.  A file that is not Ready is left alone.
SaveWriteResult AppendQuickSave(const SaveFileShape& shape, std::span<const uint8_t> record);

// Removes quick save `index` (oldest first), keeping the others in order; the file itself is removed
// when none is left.  A file that is not Ready, or an index it does not hold, is left alone (not ok).
SaveWriteResult DeleteQuickSave(const SaveFileShape& shape, size_t index);

// Renames the slot file to the first free "SAVE\SaveData_000.SAV" .. "_511.SAV"; the new engine name, or
// nullopt when all are taken or the rename failed.
std::optional<std::string> MoveSaveFileAside();

}  // namespace tsumugi
