// The sound's part of the engine: the start-up request that opens the device, the `sound` object of
// the state dump, and the one reset of every sound unit.
#pragma once

namespace tsumugi {

// Opens the sound device (the start-up's first sound request) and registers the state dump's `sound`
// object: mode, music track, volume and fade, what plays on each channel, the voice's speaker.
void StartSound();
// Stops every sound, closes the device and forgets the music, voice and fade state.
void ResetSound();

// Whether the sound falls silent while the window does not have the focus (default: it keeps
// playing).  Kept across resets: it is the player's choice for the whole run.
void SetMuteWhenInactive(bool on);
// The window gained or lost the focus.
void OnWindowFocus(bool active);

}  // namespace tsumugi
