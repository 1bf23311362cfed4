// The bookkeeping steps the picture instructions share: the background-name step ("SAME" and the
// page-text rule), the duration rule, the keep-window rules, the layer-record updates, clearing the
// cut-in, arranging first, and the seen marks.  The handlers (PictureOpcodes*.cpp) are these steps and a
// call of an entry function (gfx/PictureEntries.h), in the order each instruction gives.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/Instruction.h"

namespace tsumugi {

// The names of the plain black and white backgrounds.
inline constexpr std::string_view kBlack = "BLACK";
inline constexpr std::string_view kWhite = "WHITE";

// A string operand as text.
std::string StringOperand(const Instruction& ins, size_t i);

// "SAME" (the whole operand) stands for the current background (record 3's tag).
std::string ReplaceSame(std::string_view name);
// How many leading characters decide whether two backgrounds belong to one scene: 7 when the current
// background's base name begins with "U", else 6.
size_t ScenePrefixLength(std::string_view currentBackground);
// The first n characters of both names agree (a name shorter than n must equal the other exactly).
bool ScenePrefixAgrees(std::string_view a, std::string_view b, size_t n);
// The background-name step: "SAME" replaced, then the page text cleared when the new name leaves the
// current scene (ScenePrefixAgrees false).  Returns the name.
std::string BackgroundNameStep(std::string_view operand);

// A duration operand: 255 means −1 (prepare only).
int32_t DurationOperand(uint16_t word);
// The instructions' duration rule: 0 when fast-forwarding, when the main window is inactive, or when
// OVERLAP is 0 and the duration is not −1.
int32_t DurationRule(int32_t duration);
// Animation allowed for an instruction: not fast-forwarding, OVERLAP not 0, the window active.
bool InstructionAnimates();
// The fading instructions' test: not fast-forwarding, OVERLAP not 0 or the duration −1 (prepare only),
// the window active.
bool FadeAllowed(int32_t duration);

// g_KeepWindow when the background equals the current one exactly and the page text is not empty.
void KeepWindowForSameBackground(std::string_view background);

// Records: background — record 3's tag = name and its blur 0, the character tags "NULL".
void RecordsBackground(std::string_view background);
// Records: background and centre — as above, record 1's tag = the character (blur 0), priorities 3, 1, 2.
void RecordsBackgroundAndCentre(std::string_view background, std::string_view character);
// Records 0 and 2 "NULL", record 1 the character, priorities 3, 1, 2 (the centre instructions).
void RecordsCentre(std::string_view character);

// ClearCutIn when a cut-in is shown.
void ClearCutInStep();
// ArrangeCharacters.
void ArrangeFirst();
// MarkPictureSeen for a scenario name.
void MarkSeen(std::string_view name);
// var[v] = value (a result variable operand).
void SetResult(const Instruction& ins, size_t i, int value);

}  // namespace tsumugi
