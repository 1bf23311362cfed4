// Writing the probe WAV files "VOICES\vA%02d%02d%02d.wav" that carry the wave formats the sound buffers
// are created in: a RIFF "WAVE" file with a 16-byte PCM "fmt " chunk and a short silent "data" chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/ProbeWave.h"

namespace tsumugi::tool {

// The WAV file of a format with `frames` silent frames (sample value 0, or 128 for 8-bit data).
std::vector<uint8_t> MakeWaveFile(const WaveFormat& format, uint32_t frames);

// The formats a fresh game folder needs: the buffers start in 44 kHz 16-bit mono and the primary buffer
// takes 44 kHz 16-bit stereo.
std::vector<WaveFormat> StandardProbeFormats();

}  // namespace tsumugi::tool
