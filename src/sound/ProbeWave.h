// The probe files "VOICES\vA%02d%02d%02d.wav": small WAV files whose "fmt " chunk is the exact wave
// format a sound buffer is created in, named by the format's kHz (rate ÷ 1000), bytes per sample and
// channel count ("VOICES\vA440202.wav" is 44 kHz, 16-bit, stereo).  A format without its probe file
// cannot be played.  Also the RIFF reader that finds the format in any WAV file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tsumugi {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatAdpcm = 2;

struct WaveFormat {
    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    int Khz() const { return static_cast<int>(samplesPerSec / 1000); }
    int BytesPerSample() const { return bitsPerSample / 8; }
    bool operator==(const WaveFormat&) const = default;
};

// A PCM format with the derived fields filled in.
WaveFormat PcmFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels);

// "VOICES\vA%02d%02d%02d.wav" for kHz, bytes per sample, channels; nullopt when a number has more than
// two digits (no such probe file can exist).
std::optional<std::string> ProbeWaveName(int khz, int bytesPerSample, int channels);
// The probe name of a format.
std::optional<std::string> ProbeWaveName(const WaveFormat& format);

struct WaveInfo {
    WaveFormat format;
    uint64_t dataOffset = 0;  // of the "data" chunk's bytes; 0 when there is no data chunk
    uint32_t dataBytes = 0;
};

// Reads the RIFF "WAVE" header and walks its chunks for "fmt " (at least 16 bytes) and "data".  nullopt
// with the reason when the header is wrong, a chunk runs past the end or "fmt " is missing.
std::optional<WaveInfo> ParseWave(std::span<const uint8_t> bytes, std::string& error);

}  // namespace tsumugi
