// The speaker-name plate: ShowSpeakerName writes a speaker's name into the plate's two textures
// (white text on a black shadow, gothic at height 20, weight 900, one byte position = 10 pixels) or
// hides the plate for speaker 0.  Names come from the game definition's "//NameStr" section (item i is
// speaker i).  Speakers 1 to 3 may be shown under alternative names, chosen by flags the scenario sets;
// their name code (also what the backlog keeps) is the index + 50 for the first alternative set, + 125
// for the second, and 49 or 50 for speaker 1's two special names.  The name of a code is the section's
// item of that number when the section holds one, else the speaker's own name.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

enum SpeakerNameFlag : uint8_t {
    SPEAKER_ALT_FIRST = 1,   // speakers 1..3 use their first alternative names
    SPEAKER_ALT_SECOND = 2,  // speakers 1..3 use their second alternative names
    SPEAKER_SPECIAL_49 = 4,  // speaker 1 uses the special name 49
    SPEAKER_SPECIAL_50 = 8,  // speaker 1 uses the special name 50
};

// ---- Per-game plate state (reset by ResetSpeakerName) ----
extern int32_t g_ShownSpeaker;      // the speaker whose name is in the plate, 0 = plate hidden
extern uint8_t g_SpeakerNameFlags;  // SpeakerNameFlag bits in force

uint8_t SpeakerNameCode(int32_t index, uint8_t flags);
// Shift-JIS; empty when the definition has no name for it.
std::string SpeakerNameText(int32_t index, uint8_t flags);

void ShowSpeakerName(int32_t index);
// Writes the shown speaker's name again when the plate lost it (it was rebuilt); called by the window's
// drawing just before it draws.  Draws glyphs only, never a frame.
void WritePendingSpeakerName();

void ResetSpeakerName();

}  // namespace tsumugi
