// The battle in a saved game: a fight-in-progress block and a save record's battle fields from the
// input, and, when both are taken, the fight run on from there with draws taken from the input.  Every
// step must keep the battle inside its tables.  The whole input is also read as a saved-fights file: what
// is taken must be written back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/BattleProgress.h"
#include "battle/BattleSaveFields.h"
#include "battle/SavedFights.h"
#include "save/SaveRecordLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    const std::span<const uint8_t> input(data, size);
    std::vector<SavedFight> fights;
    if (DecodeSavedFights(input, fights).empty()) {
        const std::vector<uint8_t> again = EncodeSavedFights(fights);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    }
    if (size < kBattleProgressBytes) return 0;
    BattleState state;
    if (!DecodeBattleProgress(input.first(kBattleProgressBytes), state).empty()) return 0;
    // The rest of the input fills the record's battle fields (the other bytes stay zero).
    std::vector<uint8_t> record(kSaveRecordBytes, 0);
    const std::span<const uint8_t> rest = input.subspan(kBattleProgressBytes);
    const size_t first = SaveFieldOffset(SaveField::BattleStatistics);
    for (size_t i = 0; i < rest.size() && first + i < record.size(); ++i)
        record[first + i] = rest[i];
    if (!ReadBattleFields(record, state).empty()) return 0;
    size_t next = 0;
    BattleRules rules;
    rules.random = [&](int32_t n) {
        const int32_t value = rest.empty() ? 0 : rest[next++ % rest.size()];
        return n > 0 ? value % n : 0;
    };
    BattleEffects none;
    for (int i = 0; i < 64 && state.battleActive; ++i) {
        if (state.step == 5) state.playerAction = 1 + i % kBattleActions;
        const BattleStepReport report = BattleStep(state, rules, none);
        if (!report.error.empty()) break;
        if (state.step < 0 || state.step > kBattleFinalStep) __builtin_trap();
        if (state.hitPoints < 0 || state.hitPoints > state.maxHitPoints) __builtin_trap();
        if (state.enemyMove < 0 || state.enemyMove > kBattleMoves) __builtin_trap();
        if (state.hintMove1 < 0 || state.hintMove1 > kBattleUnknownHint) __builtin_trap();
        if (state.hintPercent1 < 0 || state.hintPercent1 > 100) __builtin_trap();
    }
    // What was taken is written back unchanged.
    std::vector<uint8_t> again(kSaveRecordBytes, 0);
    if (!WriteBattleFields(again, state)) __builtin_trap();
    BattleState reread;
    if (!ReadBattleFields(again, reread).empty() || reread.damageTable != state.damageTable ||
        reread.moveStatistics != state.moveStatistics)
        __builtin_trap();
    return 0;
}
