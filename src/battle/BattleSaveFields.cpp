/*
 * Copies the move statistics and the damage table of a BattleState into and out of their two
 * fields of a whole save record. Writing puts the values at the layout's field offsets. Reading
 * goes through SaveRecordView, checks every damage value into a local table, and changes the state
 * only after all checks pass, so a refused record leaves it untouched.
 */
#include "battle/BattleSaveFields.h"

#include "gfx/LittleEndian.h"
#include "save/SaveRecordLayout.h"

namespace tsumugi {
namespace {

// A mismatch between a field width and its table size stops the build, so the loops below exactly
// fill each field and never run into the next one.
static_assert(SaveFieldWidth(SaveField::BattleStatistics) == kBattleStatisticCount * 4);
static_assert(SaveFieldWidth(SaveField::BattleDamage) == kBattleStyles * 3 * 4);

}  // namespace

bool WriteBattleFields(std::span<uint8_t> record, const BattleState& state) {
    if (record.size() != kSaveRecordBytes) return false;
    uint8_t* statistics = record.data() + SaveFieldOffset(SaveField::BattleStatistics);
    for (size_t i = 0; i < state.moveStatistics.size(); ++i)
        le::Write32(statistics + 4 * i, state.moveStatistics[i]);
    uint8_t* damage = record.data() + SaveFieldOffset(SaveField::BattleDamage);
    // The row-major index 3*style + k stores style 1's d0, d1, d2 first. The cast keeps a negative
    // value's two's-complement bits.
    for (size_t style = 0; style < state.damageTable.size(); ++style)
        for (size_t k = 0; k < 3; ++k)
            le::Write32(damage + 4 * (3 * style + k), static_cast<uint32_t>(state.damageTable[style][k]));
    return true;
}

std::string ReadBattleFields(std::span<const uint8_t> record, BattleState& state) {
    if (record.size() != kSaveRecordBytes)
        return "battle fields: the record holds " + std::to_string(record.size()) + " bytes, not " +
               std::to_string(kSaveRecordBytes);
    const SaveRecordView view(record);
    // Values are collected here, not in state, so a negative entry found partway through changes
    // nothing.
    decltype(state.damageTable) table{};
    const auto damage = view.Field(SaveField::BattleDamage);
    for (size_t style = 0; style < table.size(); ++style) {
        for (size_t k = 0; k < 3; ++k) {
            const int32_t value = le::ReadS32(damage.data() + 4 * (3 * style + k));
            // A negative damage would heal the player past the maximum: the record is damaged.
            if (value < 0)
                return "battle fields: damage value d" + std::to_string(k) + " of style " +
                       std::to_string(style + 1) + " is negative (" + std::to_string(value) + ")";
            table[style][k] = value;
        }
    }
    // Read only after every damage value has passed. Any 32-bit count is accepted, so this loop
    // cannot fail partway.
    const auto statistics = view.Field(SaveField::BattleStatistics);
    for (size_t i = 0; i < state.moveStatistics.size(); ++i)
        state.moveStatistics[i] = le::Read32(statistics.data() + 4 * i);
    state.damageTable = table;
    return {};
}

}  // namespace tsumugi
