// The sound state a rewind record keeps beside its scene: what music, sound effect, voice effect and
// voice were current when the page or branch was recorded, so that a rewind can start them again.
// Layout of the 36-byte block (little-endian, byte offsets):
//
//     0  i32  music track (0 none)          4  i32  its loop argument to start it again with
//     8  i32  sound effect (0 none)        12  i32  its loop count
//    16  i32  voice effect (0 none)        20  i32  its loop count
//    24  u8   voice character code (2)     26  u8   a voice was playing    27  u8  the speaker is off
//    28  zero
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsumugi {

constexpr size_t kSoundSnapshotBytes = 36;

struct SoundSnapshot {
    int32_t musicTrack = 0;
    int32_t musicLoops = 0;
    int32_t seNumber = 0;
    int32_t seLoops = 0;
    int32_t vseNumber = 0;
    int32_t vseLoops = 0;
    char voiceCharacter[2] = {0, 0};
    bool voicePlaying = false;
    bool voiceMuted = false;

    bool operator==(const SoundSnapshot&) const = default;
};

// Writes the current sound state into a record's block.
void SnapshotSound(uint8_t (&block)[kSoundSnapshotBytes]);
// Reads a block back (a save file's block is untrusted: every value is taken as it stands, and the
// players that start from it check their numbers as the scenario's own requests are checked).
SoundSnapshot ReadSoundSnapshot(const uint8_t (&block)[kSoundSnapshotBytes]);

}  // namespace tsumugi
