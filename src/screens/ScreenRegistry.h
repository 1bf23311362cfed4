// Which widget screen is open: the one the state dump describes and the input script's `choose`
// clicks into, and the teardown of every screen at a return to the start, a load or the end.
#pragma once

#include <nlohmann/json.hpp>

namespace tsumugi {

class WidgetScreen;

// The open screen, nullptr when none.
WidgetScreen* OpenScreen();
void SetOpenScreen(WidgetScreen* screen);
// Clears the open screen when it is `screen` (a screen being destroyed).
void ForgetOpenScreen(const WidgetScreen* screen);
// Puts `screen` up over the scene: the open screen, the renderer's raised panel, a `screen` open event
// (with `detail`'s fields after the screen's name) and a frame drawn.
void ShowScreen(WidgetScreen* screen, const nlohmann::ordered_json& detail = nullptr);
// Takes `screen` down before it is destroyed: off the renderer and the registry, a `screen` close event.
void HideScreen(const WidgetScreen* screen);
// True while the open screen is in the middle of a pointer handler that waits (a highlight fading):
// the engine is not yet waiting for the player then.
bool OpenScreenBusy();
// Tears every open screen down.
void DestroyAllScreens();
// The centre of the n-th item (1-based) of the open choice panel, title menu or four-button panel;
// false when there is none.
bool OpenScreenItemCentre(int n, int& x, int& y);
// Registers the `screen` part of the state dump: the open screen, its widgets with place, state, value
// and text (null when none).
void RegisterScreenState();

}  // namespace tsumugi
