#include "sound/OggPcmSource.h"

#include <span>

namespace tsumugi {

namespace {
// A stream that keeps reporting holes is given up after this many reads in a row, so a damaged file
// ends instead of spinning.
constexpr int kMaxDecodeErrors = 16;
}  // namespace

bool OggPcmSource::CheckFormat(std::string& error) {
    const auto& info = m_decoder.Info();
    if (info.channels < 1 || info.channels > 8 || info.rate < 1000 || info.rate > 192000) {
        error = "unsupported Ogg Vorbis format (" + std::to_string(info.rate) + " Hz, " +
                std::to_string(info.channels) + " channels)";
        m_decoder.Close();
        return false;
    }
    return true;
}

bool OggPcmSource::Open(const std::string& hostPath, uint64_t start, uint64_t length, std::string& error) {
    return m_decoder.Open(hostPath, start, length, error) && CheckFormat(error);
}

bool OggPcmSource::OpenFile(const std::string& hostPath, std::string& error) {
    return m_decoder.OpenFile(hostPath, error) && CheckFormat(error);
}

size_t OggPcmSource::ReadFrames(int16_t* out, size_t frames) {
    if (!m_decoder.IsOpen()) return 0;
    const size_t frameBytes = static_cast<size_t>(Channels()) * 2;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    const size_t want = frames * frameBytes;
    size_t got = 0;
    int errors = 0;
    // The decoder hands out whole frames, but a read may stop short of the room given.
    while (got < want) {
        const long n = m_decoder.Read(std::span<uint8_t>(bytes + got, want - got));
        if (n == 0) break;
        if (n < 0) {
            if (++errors >= kMaxDecodeErrors) break;
            continue;
        }
        errors = 0;
        got += static_cast<size_t>(n);
    }
    return got / frameBytes;
}

bool OggPcmSource::Rewind() {
    return m_decoder.Rewind();
}

}  // namespace tsumugi
