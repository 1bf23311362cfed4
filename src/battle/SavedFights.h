// The fights saved beside the save records, in "SAVE\SaveData.BTL".  A record keeps only the battle's
// statistics and damage table, so a game saved while a fight runs also leaves here what the fight needs
// to go on: the progress block (BattleProgress.h), which of the gauge and the action panel were up, and
// the random pool the opponent draws from, so the loaded fight draws what the saved one would have.
//
// Each entry names the record it belongs to by kind (slot or quick save), slot number and a 64-bit
// digest of the record's bytes.  A load takes an entry only when the digest matches the record it
// loads, so an entry that outlived its record (a slot saved again outside a fight, a quick save
// dropped, a file moved aside, a write cut short between the record and this file) never resumes a
// wrong fight.
//
// The file: "BTLS", version 1, the entry count, then the entries of 292 bytes each (kind, slot, digest,
// screens, the 68-byte block, the generator state and the 50 pool values), all little-endian.  The whole
// file is replaced crash-safely on every change and removed when no entry is left.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "battle/BattleProgress.h"
#include "core/RandomState.h"

namespace tsumugi {

inline constexpr const char* kSavedFightsFileName = "SAVE\\SaveData.BTL";
inline constexpr size_t kSavedFightBytes = 4 + 4 + 8 + 4 + kBattleProgressBytes + 4 + 4 * RANDOM_POOL_SIZE;
// Every slot of the slot file and every quick save at once.
inline constexpr size_t kMaxSavedFights = 200 + 10;
inline constexpr uint32_t kSavedFightSlots = 200;

enum class SavedFightKind : uint32_t { Slot = 0, Quick = 1 };

// What was on screen with the fight.
enum : uint32_t {
    FIGHT_GAUGE = 1,        // the gauge existed
    FIGHT_GAUGE_SHOWN = 2,  // and was shown
    FIGHT_PANEL = 4,        // the action panel was up
};

struct SavedFight {
    SavedFightKind kind = SavedFightKind::Slot;
    uint32_t slot = 0;  // the slot (0..199); 0 for a quick save, which the digest alone names
    uint64_t digest = 0;
    uint32_t screens = 0;
    std::array<uint8_t, kBattleProgressBytes> progress{};
    RandomPoolState random{};
};

// FNV-1a over the record's bytes.
uint64_t RecordDigest(std::span<const uint8_t> record);

std::vector<uint8_t> EncodeSavedFights(const std::vector<SavedFight>& fights);
// An empty string when the bytes are a whole file, else what is wrong (and `fights` unchanged).  The
// progress blocks are checked when one is used, not here.
std::string DecodeSavedFights(std::span<const uint8_t> bytes, std::vector<SavedFight>& fights);

struct SavedFightsRead {
    std::vector<SavedFight> fights;  // empty when the file is missing or damaged
    std::string problem;             // one line when the file exists but cannot be used
};
SavedFightsRead ReadSavedFights();
// Replaces the file with `fights` (removes it when there are none); an empty string when done.
std::string WriteSavedFights(const std::vector<SavedFight>& fights);

}  // namespace tsumugi
