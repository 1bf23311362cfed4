// The save files as files: "SAVE\SaveData.SAV" (the identification header, then 200 records, an empty
// one all zero) and "SAVE\SaveData.QSV" (the header, then 0 to 10 quick saves, oldest first).  The
// header is the game definition's save identification, of the length the definition gives; records are
// the definition's record size apart.  Checking a file tells whether the engine can use it and where
// each record lies; nothing here trusts a length it has not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tsumugi {

constexpr const char* kSaveFileName = "SAVE\\SaveData.SAV";
constexpr const char* kQuickSaveFileName = "SAVE\\SaveData.QSV";
constexpr size_t kSaveSlotCount = 200;
constexpr size_t kQuickSaveRoom = 10;

enum class SaveFileKind : uint8_t { Slots, QuickSaves };

struct SaveFileShape {
    std::string header;      // the identification bytes, exactly headerLength long
    size_t recordBytes = 0;  // the definition's record size
};

// The header the definition describes: its save identification cut or zero-padded to its length
// (a negative length counts as 0).
SaveFileShape SaveFileShapeOf(std::string_view saveId, int32_t saveIdLength, int32_t saveFileSize);

struct SaveFileCheck {
    bool ok = false;
    size_t records = 0;   // whole records after the header
    std::string problem;  // one line when not ok
};

// Checks a whole file: the header must match and the rest be whole records, 200 for the slot file and
// at most 10 for the quick-save file.  An empty slot file is accepted (the engine fills it on first use).
SaveFileCheck CheckSaveFile(std::span<const uint8_t> file, const SaveFileShape& shape, SaveFileKind kind);

// Record i of a checked file; empty when it is not wholly inside the file.
std::span<const uint8_t> SaveFileRecord(std::span<const uint8_t> file, const SaveFileShape& shape, size_t i);

// The largest file CheckSaveFile can accept for a shape, so readers can refuse anything larger before
// reading it.
uint64_t MaxSaveFileBytes(const SaveFileShape& shape);

}  // namespace tsumugi
