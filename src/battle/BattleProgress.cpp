/*
 * Packs a BattleState into the fixed 68-byte progress block and unpacks it again. Both directions
 * walk kFields, a table of member pointers in block order, so the value at index i sits at byte 8
 * + 4*i. The one slot with no int32_t member, index 14, carries battleActive as 0 or 1. Decoding
 * fills a copy and writes it back to the caller only after the size, magic, version, every range
 * and the cross-checks pass, so any returned message leaves the caller's state as it was.
 */
#include "battle/BattleProgress.h"

#include <algorithm>
#include <array>

#include "gfx/LittleEndian.h"

namespace tsumugi {
namespace {

constexpr std::array<uint8_t, 4> kMagic = {'B', 'A', 'T', 'L'};
constexpr uint32_t kVersion = 1;
constexpr int32_t kMaxStagesToWin = 65535;  // the scenario gives it in a 16-bit variable

// The block's values in order, with the member each one is.
constexpr std::array<int32_t BattleState::*, 15> kFields = {
    &BattleState::step,         &BattleState::style,        &BattleState::stage,
    &BattleState::charge,       &BattleState::hitPoints,    &BattleState::maxHitPoints,
    &BattleState::damage,       &BattleState::enemyMove,    &BattleState::playerAction,
    &BattleState::stagesToWin,  &BattleState::hintMove1,    &BattleState::hintMove2,
    &BattleState::hintPercent1, &BattleState::hintPercent2, nullptr};
// Index of the null entry in kFields. Both loops test for it before dereferencing, because a bool
// member cannot be named by an int32_t BattleState::* pointer.
constexpr size_t kActiveField = 14;

// One row of the independent range checks: a label for the message, the member to test and
// inclusive bounds.
struct Range {
    const char* name;
    int32_t BattleState::*field;
    int32_t low;
    int32_t high;
};

// Builds the shared refusal text; OutOfRange("charge", 12, 0, 9) gives "battle progress: charge 12
// is outside 0..9".
std::string OutOfRange(const char* name, int32_t value, int32_t low, int32_t high) {
    return "battle progress: " + std::string(name) + " " + std::to_string(value) + " is outside " +
           std::to_string(low) + ".." + std::to_string(high);
}

}  // namespace

std::vector<uint8_t> EncodeBattleProgress(const BattleState& state) {
    std::vector<uint8_t> block(kBattleProgressBytes);
    std::copy(kMagic.begin(), kMagic.end(), block.begin());
    le::Write32(block.data() + 4, kVersion);
    for (size_t i = 0; i < kFields.size(); ++i) {
        // The uint32_t cast keeps a negative value's two's-complement bits, so -1 is stored as
        // four 0xFF bytes and ReadS32 turns it back into a signed value.
        const int32_t value = i == kActiveField ? (state.battleActive ? 1 : 0) : state.*kFields[i];
        le::Write32(block.data() + 8 + 4 * i, static_cast<uint32_t>(value));
    }
    return block;
}

std::string DecodeBattleProgress(std::span<const uint8_t> block, BattleState& state) {
    if (block.size() != kBattleProgressBytes)
        return "battle progress: the block holds " + std::to_string(block.size()) + " bytes, not " +
               std::to_string(kBattleProgressBytes);
    if (!std::equal(kMagic.begin(), kMagic.end(), block.begin()))
        return "battle progress: the block does not start with BATL";
    if (le::Read32(block.data() + 4) != kVersion)
        return "battle progress: version " + std::to_string(le::Read32(block.data() + 4)) + " is unknown";
    // Starting from a copy keeps the members the block does not carry, such as the statistics and
    // the damage table, and lets any failure return without touching state.
    BattleState read = state;
    for (size_t i = 0; i < kFields.size(); ++i) {
        const int32_t value = le::ReadS32(block.data() + 8 + 4 * i);
        if (i == kActiveField) {
            if (value != 0 && value != 1) return OutOfRange("active", value, 0, 1);
            read.battleActive = value == 1;
        } else {
            read.*kFields[i] = value;
        }
    }
    // Ranges that depend on nothing else first, then those bounded by another value.
    const std::array<Range, 12> fixed = {{
        {"step", &BattleState::step, 0, kBattleFinalStep},
        {"style", &BattleState::style, 1, kBattleStyles},
        {"stages to win", &BattleState::stagesToWin, 0, kMaxStagesToWin},
        {"charge", &BattleState::charge, 0, 9},
        {"maximum hit points", &BattleState::maxHitPoints, 1, kBattleStartHitPoints},
        {"damage", &BattleState::damage, 0, INT32_MAX},
        {"opponent move", &BattleState::enemyMove, 0, kBattleMoves},
        {"player action", &BattleState::playerAction, 0, kBattleActions},
        {"hint move 1", &BattleState::hintMove1, 0, kBattleUnknownHint},
        {"hint move 2", &BattleState::hintMove2, 0, kBattleUnknownHint},
        {"hint percent 1", &BattleState::hintPercent1, 0, 100},
        {"hint percent 2", &BattleState::hintPercent2, 0, 100},
    }};
    for (const Range& r : fixed) {
        const int32_t value = read.*r.field;
        if (value < r.low || value > r.high) return OutOfRange(r.name, value, r.low, r.high);
    }
    // A battle with no stages to win is won by its first stage.
    const int32_t lastStage = std::max(read.stagesToWin, 1);
    // Stage may equal the stages to win because the step machine raises it before comparing. With
    // stagesToWin 0 the bound is 1, so stage 0 or 1 is accepted.
    if (read.stage < 0 || read.stage > lastStage) return OutOfRange("stage", read.stage, 0, lastStage);
    // Checked after the fixed loop, so maxHitPoints is already known to be at least 1.
    if (read.hitPoints < 0 || read.hitPoints > read.maxHitPoints)
        return OutOfRange("hit points", read.hitPoints, 0, read.maxHitPoints);
    // A battle runs exactly while the machine is short of its final state.
    if (read.battleActive != (read.step != kBattleFinalStep))
        return "battle progress: the battle is " + std::string(read.battleActive ? "running" : "over") +
               " at step " + std::to_string(read.step);
    state = read;
    return {};
}

}  // namespace tsumugi
