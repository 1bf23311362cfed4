/*
 * Keeps, finds and restores a fight that runs across a save and a load, all through the
 * saved-fights file. The KeepFight and Forget calls all go through Update, which reads the file,
 * drops the entries a predicate names, appends the fight RunningFight builds and writes the file
 * back. Before a load, FindFightForRecord decodes the matching entry into a copy of g_Battle.
 * ResumeFight then puts it into g_Battle before the record is put back, and FinishResumingFight
 * rebuilds the gauge, the panel and the random pool after it.
 */
#include "battle/FightResume.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "battle/ActionPanel.h"
#include "battle/BattleProgress.h"
#include "battle/HitPointGauge.h"
#include "core/AppState.h"
#include "core/ShellServices.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

// Rewrites the saved-fights file without the entries `drop` names and with `add`; a damaged file is
// replaced (what it held could not be resumed anyway).  Nothing is written when nothing changes.
std::string Update(const std::function<bool(const SavedFight&)>& drop, const std::optional<SavedFight>& add) {
    SavedFightsRead read = ReadSavedFights();
    const size_t before = read.fights.size();
    std::erase_if(read.fights, drop);
    // `changed` is taken before `add` is appended, so the size test sees only the drops. A file
    // read with a problem counts as changed, so it is rewritten with whatever survived plus `add`.
    const bool changed = read.fights.size() != before || add.has_value() || !read.problem.empty();
    if (add) read.fights.push_back(*add);
    // With nothing dropped, nothing added and a sound file, the file is left alone and no problem
    // is reported.
    if (!changed) return {};
    return WriteSavedFights(read.fights);
}

bool Among(uint64_t digest, std::span<const uint64_t> digests) {
    return std::find(digests.begin(), digests.end(), digest) != digests.end();
}

std::optional<SavedFight> RunningFight(SavedFightKind kind, uint32_t slot, std::span<const uint8_t> record,
                                       const RandomPoolState& random) {
    // Without a running fight there is no entry, and the callers only drop entries.
    if (!g_Battle.battleActive) return std::nullopt;
    SavedFight fight;
    fight.kind = kind;
    fight.slot = slot;
    fight.digest = RecordDigest(record);
    // The panel counts as waiting exactly when the app sits in the battle panel state; the gauge
    // marks come from the live gauge.
    fight.screens = FightScreensNow(g_AppState == APPSTATE_BATTLE_PANEL);
    const std::vector<uint8_t> block = EncodeBattleProgress(g_Battle);
    std::copy(block.begin(), block.end(), fight.progress.begin());
    fight.random = random;
    return fight;
}

// `kept` is true only when a fight ran and the file was written; a write problem is passed on
// either way.
FightKeeping Keep(const std::optional<SavedFight>& fight, const std::string& problem) {
    return {fight.has_value() && problem.empty(), problem};
}

}  // namespace

uint32_t FightScreensNow(bool panelWaits) {
    // Example: a shown gauge with the panel waiting gives 1 | 2 | 4 = 7; a hidden gauge with no
    // panel gives 1; no gauge and no panel gives 0.
    uint32_t screens = 0;
    if (const HitPointGauge* gauge = ActiveGauge())
        screens |= FIGHT_GAUGE | (gauge->Shown() ? FIGHT_GAUGE_SHOWN : 0u);
    if (panelWaits) screens |= FIGHT_PANEL;
    return screens;
}

FightKeeping KeepFightWithSlot(uint32_t slot, std::span<const uint8_t> record,
                               const RandomPoolState& random) {
    const auto fight = RunningFight(SavedFightKind::Slot, slot, record, random);
    // The slot's old entry is dropped whether or not a fight runs now, so a slot saved outside a
    // fight loses its old fight.
    const std::string problem = Update(
        [slot](const SavedFight& f) { return f.kind == SavedFightKind::Slot && f.slot == slot; }, fight);
    return Keep(fight, problem);
}

FightKeeping KeepFightWithQuickSave(std::span<const uint8_t> record, std::span<const uint64_t> quickRecords,
                                    const RandomPoolState& random) {
    const auto fight = RunningFight(SavedFightKind::Quick, 0, record, random);
    const std::string problem = Update(
        [&](const SavedFight& f) {
            // Drops quick entries whose record left the file, and any entry with the new fight's
            // digest, so saving identical record bytes twice leaves one entry, not two.
            return f.kind == SavedFightKind::Quick &&
                   (!Among(f.digest, quickRecords) || (fight && f.digest == fight->digest));
        },
        fight);
    return Keep(fight, problem);
}

std::string ForgetFightOfSlot(uint32_t slot) {
    return Update([slot](const SavedFight& f) { return f.kind == SavedFightKind::Slot && f.slot == slot; },
                  std::nullopt);
}

std::string ForgetDroppedQuickFights(std::span<const uint64_t> quickRecords) {
    return Update(
        [&](const SavedFight& f) {
            return f.kind == SavedFightKind::Quick && !Among(f.digest, quickRecords);
        },
        std::nullopt);
}

FightToResume FindFightForRecord(SavedFightKind kind, uint32_t slot, std::span<const uint8_t> record) {
    FightToResume out;
    const SavedFightsRead read = ReadSavedFights();
    // A damaged file is reported and nothing is found; a missing file reads as empty and simply
    // finds nothing.
    if (!read.problem.empty()) {
        out.problem = read.problem;
        return out;
    }
    const uint64_t digest = RecordDigest(record);
    const auto it = std::find_if(read.fights.begin(), read.fights.end(), [&](const SavedFight& f) {
        // Quick saves match by digest alone, since their slot is always 0; slot entries must also
        // name the slot.
        return f.kind == kind && f.digest == digest && (kind == SavedFightKind::Quick || f.slot == slot);
    });
    if (it == read.fights.end()) return out;
    // The kept progress is decoded over a copy of the current g_Battle, which the caller later
    // hands to ResumeFight.
    out.state = g_Battle;
    if (std::string why = DecodeBattleProgress(it->progress, out.state); !why.empty()) {
        out.problem = std::move(why);
        return out;
    }
    // An entry whose fight is already over is refused, so a load never resumes a finished battle.
    if (!out.state.battleActive) {
        out.problem = "saved fights: the fight kept for the record is over";
        return out;
    }
    out.found = true;
    out.screens = it->screens;
    out.random = it->random;
    return out;
}

void ResumeFight(const FightToResume& fight) {
    if (!fight.found) return;
    // The old panel and gauge are taken down before g_Battle is replaced, so neither is left over
    // the restored fight.
    TakeDownActionPanel();
    DestroyGauge();
    // The record brings the statistics and the damage table; everything else is the kept fight's.
    const auto statistics = g_Battle.moveStatistics;
    const auto damageTable = g_Battle.damageTable;
    g_Battle = fight.state;
    g_Battle.moveStatistics = statistics;
    g_Battle.damageTable = damageTable;
}

void FinishResumingFight(const FightToResume& fight, bool panelWaits) {
    if (!fight.found) return;
    // The gauge is rebuilt from the restored hit points, then hidden again if it was hidden when
    // saved.
    if (fight.screens & FIGHT_GAUGE) {
        CreateGauge(g_Battle.hitPoints, g_Battle.maxHitPoints);
        if (!(fight.screens & FIGHT_GAUGE_SHOWN)) ShowGauge(false);
    }
    if (panelWaits) {
        RaiseActionPanel(g_Battle);
        PushCursor(4, 4, true);
    }
    // The random pool comes back last, after the gauge and the panel are set up.
    RestoreRandomState(fight.random);
    platform::trace::Emit("battle", {{"what", "resume"},
                                     {"state", g_Battle.step},
                                     {"move", g_Battle.enemyMove},
                                     {"hitPoints", g_Battle.hitPoints},
                                     {"stage", g_Battle.stage},
                                     {"charge", g_Battle.charge},
                                     {"gauge", (fight.screens & FIGHT_GAUGE) != 0},
                                     {"panel", panelWaits}});
}

}  // namespace tsumugi
