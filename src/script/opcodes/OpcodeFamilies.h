// The registration functions of the opcode handler families, one per file of this folder.  Each adds
// its handlers to the dispatcher's table (OpcodeDispatch.h) with one line per opcode.
#pragma once

namespace tsumugi {

class OpcodeHandlerTable;

// Jumps, calls, conditions, computed jumps, stop points, quitting, restarting, and the opcodes that
// have no effect.
void RegisterControlOpcodes(OpcodeHandlerTable& table);
// Variable arithmetic, random numbers, visit counters, global flags and the start mode.
void RegisterVariableOpcodes(OpcodeHandlerTable& table);
// The scenario's switches for the player's commands, the menu and the replay caption.
void RegisterStateFlagOpcodes(OpcodeHandlerTable& table);
// Clearing the rewind history and the colours of rewound text.
void RegisterRewindOpcodes(OpcodeHandlerTable& table);
// The message instruction and the page end instruction.
void RegisterMessageOpcodes(OpcodeHandlerTable& table);
// The message font, message numbers, choice texts, free-position text, the window and the backlog switches.
void RegisterTextOpcodes(OpcodeHandlerTable& table);
// The background instructions (PictureOpcodes.cpp).
void RegisterBackgroundOpcodes(OpcodeHandlerTable& table);
// Backgrounds with characters, whole scenes, prepared scenes, cross-fades (PictureOpcodesScene.cpp).
void RegisterSceneOpcodes(OpcodeHandlerTable& table);
// Character movement, the cut-in, shakes, the pan, filters, the animation (PictureOpcodesMotion.cpp).
void RegisterMotionOpcodes(OpcodeHandlerTable& table);
// The layout parameters and standard positions (PictureOpcodesLayout.cpp).
void RegisterLayoutOpcodes(OpcodeHandlerTable& table);
// The scenario's plain waits and the pointer parked in full screen (WaitOpcodes.cpp).
void RegisterWaitOpcodes(OpcodeHandlerTable& table);
// Music, the sound option overrides, the timed sound wait and the CD-audio wait (SoundOpcodes.cpp).
void RegisterSoundOpcodes(OpcodeHandlerTable& table);
// The choice instructions and the screens the scenario raises (ScreenOpcodes.cpp).
void RegisterScreenOpcodes(OpcodeHandlerTable& table);
// The battle: its start, the step machine, the action panel, the gauge, the stage and the damage
// values (BattleOpcodes.cpp).
void RegisterBattleOpcodes(OpcodeHandlerTable& table);
// The movie instruction, the redraw after a movie and the ending roll (MovieOpcodes.cpp).
void RegisterMovieOpcodes(OpcodeHandlerTable& table);
// The settings screen instruction, the voice-test table, the extras menu and the galleries
// (ExtrasOpcodes.cpp).
void RegisterExtrasOpcodes(OpcodeHandlerTable& table);
// Forgets what the extras instructions keep between them: the gallery's group and picture (engine reset).
void ResetExtrasOpcodes();
// Forgets the four-button panel's last answer and the message mode a choice put aside (engine reset).
void ResetScreenOpcodes();

}  // namespace tsumugi
