/*
 * Builds a complete WAV file in memory: a little-endian 44-byte header followed by a data chunk
 * filled with 0, or 128 for 8-bit samples.
 */
#include "lib/ProbeWaveWriter.h"

namespace tsumugi::tool {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> MakeWaveFile(const WaveFormat& format, uint32_t frames) {
    const uint32_t dataBytes = frames * format.blockAlign;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes + 1);
    PutTag(out, "RIFF");
    // Counts WAVE, the 24-byte fmt chunk, the 8-byte data header, the data and its pad: 100 frames
    // with blockAlign 2 give 200 data bytes and 236.
    Put32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, format.formatTag);
    Put16(out, format.channels);
    Put32(out, format.samplesPerSec);
    Put32(out, format.avgBytesPerSec);
    Put16(out, format.blockAlign);
    Put16(out, format.bitsPerSample);
    PutTag(out, "data");
    Put32(out, dataBytes);
    out.resize(out.size() + dataBytes, format.bitsPerSample == 8 ? 128 : 0);
    // RIFF chunks are word-aligned, so an odd data size gets one trailing pad byte.
    if (dataBytes & 1) out.push_back(0);
    return out;
}

std::vector<WaveFormat> StandardProbeFormats() {
    return {PcmFormat(44100, 16, 1), PcmFormat(44100, 16, 2)};
}

}  // namespace tsumugi::tool
