/*
 * Reads the little-endian fields of RIFF WAVE files. It also builds PCM formats and the probe-file
 * names derived from them. ParseWave walks the chunks inside the smaller of the file size and the
 * size the RIFF header claims. It keeps the first "fmt " chunk and the first "data" chunk it
 * finds.
 */
#include "sound/ProbeWave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tsumugi {
namespace {

// Little-endian reads; callers keep at + 1 (or at + 3) inside the span.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Compares four bytes with no bounds check; the loop condition pos + 8 <= riffEnd covers the tag
// and size.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

WaveFormat PcmFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    // Example: 2 channels at 16 bits gives blockAlign 4, and at 44100 Hz avgBytesPerSec 176400.
    f.blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

std::optional<std::string> ProbeWaveName(int khz, int bytesPerSample, int channels) {
    if (khz < 0 || khz > 99 || bytesPerSample < 0 || bytesPerSample > 99 || channels < 0 || channels > 99)
        return std::nullopt;
    char name[32];
    // Example: 22, 1, 1 gives "VOICES\vA220101.wav"; each field is zero-padded to two digits.
    std::snprintf(name, sizeof name, "VOICES\\vA%02d%02d%02d.wav", khz, bytesPerSample, channels);
    return std::string(name);
}

std::optional<std::string> ProbeWaveName(const WaveFormat& format) {
    // Khz truncates, so 22050 Hz names the 22 kHz probe file.
    return ProbeWaveName(format.Khz(), format.BytesPerSample(), format.channels);
}

std::optional<WaveInfo> ParseWave(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // The RIFF size may claim less or more than the file holds; the chunks are walked within both.
    const uint64_t riffEnd = std::min<uint64_t>(bytes.size(), 8ull + U32(bytes, 4));
    WaveInfo info;
    bool haveFormat = false;
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const uint32_t size = U32(bytes, pos + 4);
        const uint64_t body = pos + 8;
        // Written as a subtraction so a huge size cannot overflow body + size.
        if (size > riffEnd - body) {
            char what[80];
            std::snprintf(what, sizeof what, "chunk at offset %llu runs past the end of the file",
                          static_cast<unsigned long long>(pos));
            error = what;
            return std::nullopt;
        }
        if (Tag(bytes, pos, "fmt ") && !haveFormat) {
            if (size < 16) {
                error = "the \"fmt \" chunk is shorter than 16 bytes";
                return std::nullopt;
            }
            WaveFormat& f = info.format;
            f.formatTag = U16(bytes, body);
            f.channels = U16(bytes, body + 2);
            f.samplesPerSec = U32(bytes, body + 4);
            f.avgBytesPerSec = U32(bytes, body + 8);
            f.blockAlign = U16(bytes, body + 12);
            f.bitsPerSample = U16(bytes, body + 14);
            haveFormat = true;
        } else if (Tag(bytes, pos, "data") && info.dataOffset == 0) {
            info.dataOffset = body;
            info.dataBytes = size;
        }
        // Example: a chunk of size 7 at pos 12 moves pos to 20 + 7 + 1 = 28.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "no \"fmt \" chunk";
        return std::nullopt;
    }
    // A file without a data chunk still parses, with dataOffset and dataBytes left at 0.
    return info;
}

}  // namespace tsumugi
