// The engine's battle: the process-wide battle driven by the scenario's instructions, with the gauge
// on screen, the cut-in removed before a loss is shown, the random pool as its source, a `battle`
// trace event for every start, step and action, and the `battle` object of the state dump.
#pragma once

#include <cstdint>
#include <string>

#include "battle/BattleState.h"

namespace tsumugi {

// Starts a battle; an error message (nothing started) for a style outside the table.
std::string StartBattle(int32_t style, int32_t stagesToWin);
// One call of the step machine; the report's error is set when the battle could not go on.
BattleStepReport AdvanceBattle();
// The player's answer from the action panel.
void SetPlayerAction(int32_t action);
// Shows or hides the gauge; showing creates it again (with the current hit points) while a battle runs.
void ShowBattleGauge(bool shown);
// A screen that hid the battle (the save or load screen) closed without loading: while the step machine
// is short of its final state the gauge comes back with the current hit points, and the action panel
// too when it was open.
void RestoreBattleScreens(bool panelWasOpen);
// A new game: the step machine at its final state, the statistics cleared, gauge and panel gone.
void EndBattleForNewGame();
// The message text's "@d" and "@e": the last damage and the technique of the current style (connected
// after the message window's reset, which disconnects them).
void ConnectBattleText();
// A clean battle (start-up, tests) and the `battle` part of the state dump registered.
void ResetBattle();

}  // namespace tsumugi
