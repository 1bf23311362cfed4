// System voices: character lines kept as WAV files in the disc's folder
// "<data name>\SYSVOICE\<prefix>D02NN.wav" (data name and prefix from the game definition, D the
// scenario's one-digit number, NN = number + 6 × group), looked for inside the game folder because a
// drive letter has no meaning here.  The scenario plays one (at the voice volume, on the sound-effect
// channel, waiting for its end) or "registers" it: on this system that copies the file into the user's
// sound folder and records the desktop event it would sound for in the trace; the desktop's own
// settings are never touched.  Traced as {"ev":"sysvoice","what":"play"|"copy"|"register",...}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsumugi {

// Groups 0..2, numbers 1..6.
constexpr int32_t kSystemVoiceGroups = 3;
constexpr int32_t kSystemVoiceNumbers = 6;

// The desktop events a registered voice sounds for: none (empty), one, or two (RestoreUp also sets
// RestoreDown).  Empty outside the table.
std::vector<std::string> SystemVoiceEvents(int32_t group, int32_t number);
// The file's name: "<data name>\SYSVOICE\<prefix>D02NN.wav".
std::string SystemVoiceFileName(int32_t digit, int32_t group, int32_t number);
// The user's sound folder (host path): $TSUMUGI_SOUND_DIR, else $XDG_DATA_HOME/sounds, else
// $HOME/.local/share/sounds; empty when none can be named.
std::string UserSoundFolder();

enum class SystemVoiceOutcome {
    Played,      // played to its end (or nothing to play: voices off, a missing file told as a warning)
    Copied,      // copied; the voice has no desktop event
    Registered,  // copied and recorded for its event
    Failed,      // the copy could not be made (told as a warning)
};

// Plays (copy false) or copies and registers (copy true) a system voice.  `group` and `number` must lie
// in the table and `digit` in 0..9 (the caller checks them).
SystemVoiceOutcome PlaySystemVoice(bool copy, int32_t digit, int32_t group, int32_t number);

}  // namespace tsumugi
