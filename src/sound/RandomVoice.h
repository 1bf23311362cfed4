// Random voices: the scenario asks for a kind of voice and one of the WAV files
// "VoiceS\<prefix>ABBCC.wav" (prefix: the definition's system-voice prefix; A one digit, B and C two)
// is chosen with the engine's Random and played on the sound-effect channel, the scenario waiting
// until it has ended (a click ends it early and stops it).  Kinds 1 and 2 pick A from 1..4 and keep it;
// kind 3 picks A from 1..3 and, six times in seven, a line 1/02 or 1/03, else the line 0/01/00; any
// other kind replays the kept A with the B and C of the previous request.  With voices off nothing
// plays, and a line whose C is 0 still takes a second (a click ends it).  Traced as
// {"ev":"voice","what":"random",...}.
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

struct RandomVoicePick {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// Draws the numbers for `kind` (Random, in the order given above) and remembers them.
RandomVoicePick PickRandomVoice(int32_t kind);
std::string RandomVoiceFileName(const RandomVoicePick& pick);
// Picks, plays and waits; `key` non-zero lets a click end the wait.
void PlayRandomVoice(int32_t kind, int32_t key);
void ResetRandomVoice();

}  // namespace tsumugi
