// The sound's side of fast-forwarding (skip mode, auto mode over read text, the held skip key).  While
// it holds, sound is deferred: music and voice-effect requests are only recorded, voices do not start,
// and a sound effect plays only when it is endless.  When it ends the music and the voice effect catch
// up with what the scenario asked for meanwhile.  Every step is traced ({"ev":"voice","what":...}).
#pragma once

namespace tsumugi {

// True while sound requests are only recorded: fast-forward holds and no catch-up is running.
bool SoundDeferred();
// The end of fast-forwarding: the requested track starts (or, with music off, is remembered) when it
// differs from the playing one; so does the requested voice effect unless voice effects are off.
void ResyncSoundAfterFastForward();
// Auto mode entering read text: the voice and the sound effect stop, and the music playing now (with
// its loop count) becomes the music asked for, so that the catch-up leaves it playing.
void KeepCurrentSoundForReadSkip();
// Fast-forwarding goes on into a screen (a choice, the battle's action panel): the voice and the sound
// effect stop and a current track becomes the requested one.
void QuietFastForward();

}  // namespace tsumugi
