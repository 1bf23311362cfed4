/*
 * Packs the current music, effect, voice-effect and voice state into the 36-byte record block, and
 * unpacks a block into a SoundSnapshot, always storing words in little-endian order whatever the
 * host's byte order.
 */
#include "sound/SoundSnapshot.h"

#include <cstring>

#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"

namespace tsumugi {
namespace {

void Put32(uint8_t* p, int32_t value) {
    // The cast to unsigned keeps the shifts defined for negative values; for example, -1 is stored
    // as four 0xFF bytes.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Get32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift by 24 so that it never shifts into an
    // int's sign bit; the cast back restores negative values.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

void SnapshotSound(uint8_t (&block)[kSoundSnapshotBytes]) {
    // Zeroing first keeps bytes 28 to 35 and any unused character byte at 0.
    std::memset(block, 0, sizeof block);
    const int32_t words[] = {g_MusicTrack, g_MusicResumeLoops, g_SeCurrent,
                             g_SeLoops,    g_VseCurrent,       g_VseLoops};
    for (size_t i = 0; i < std::size(words); ++i)
        Put32(block + 4 * i, words[i]);
    // Only the first two bytes of the speaker string are kept; a shorter string leaves zeros.
    for (size_t i = 0; i < 2 && i < g_VoiceCharacter.size(); ++i)
        block[24 + i] = static_cast<uint8_t>(g_VoiceCharacter[i]);
    block[26] = g_VoicePlaying != 0 ? 1 : 0;
    block[27] = g_VoiceMuted != 0 ? 1 : 0;
}

SoundSnapshot ReadSoundSnapshot(const uint8_t (&block)[kSoundSnapshotBytes]) {
    SoundSnapshot s;
    s.musicTrack = Get32(block);
    s.musicLoops = Get32(block + 4);
    s.seNumber = Get32(block + 8);
    s.seLoops = Get32(block + 12);
    s.vseNumber = Get32(block + 16);
    s.vseLoops = Get32(block + 20);
    s.voiceCharacter[0] = static_cast<char>(block[24]);
    s.voiceCharacter[1] = static_cast<char>(block[25]);
    s.voicePlaying = block[26] != 0;
    s.voiceMuted = block[27] != 0;
    return s;
}

}  // namespace tsumugi
