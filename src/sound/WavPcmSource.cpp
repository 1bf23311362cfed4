/*
 * Opens sound files as PcmSource objects. WavPcmSource holds one libsndfile handle for a WAV file
 * and hands out 16-bit frames. OpenSoundFile tries the Ogg Vorbis decoder on the whole file first
 * and falls back to WAV. OpenOggWindow decodes a byte range of a file as Ogg. Open checks the RIFF
 * WAVE header itself before libsndfile sees the file, and the handle is closed on reopen and in
 * the destructor.
 */
#include "sound/WavPcmSource.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "sound/OggPcmSource.h"

namespace tsumugi {
namespace {

// Checks that the file starts as a RIFF WAVE file; only those reach the sound-file library, which would
// otherwise try every format it knows on whatever bytes it is given.  Empty when it does, else why not.
std::string RiffWaveProblem(const std::string& hostPath) {
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return "cannot be opened (" + std::string(std::strerror(errno)) + ")";
    char head[12];
    // A file shorter than 12 bytes fails the check just as a wrong header does.
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (whole && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return {};
    return "not a WAV file (no RIFF WAVE header)";
}

}  // namespace

WavPcmSource::~WavPcmSource() {
    if (m_file) sf_close(m_file);
}

bool WavPcmSource::Open(const std::string& hostPath, std::string& error) {
    // Reopening closes the previous handle first; any failed open leaves m_file null.
    if (m_file) sf_close(m_file);
    m_file = nullptr;
    if (std::string problem = RiffWaveProblem(hostPath); !problem.empty()) {
        error = std::move(problem);
        return false;
    }
    SF_INFO info{};
    m_file = sf_open(hostPath.c_str(), SFM_READ, &info);
    if (!m_file) {
        // With a null handle, sf_strerror reports the error of the last failed sf_open.
        error = "not a sound file that can be played (" + std::string(sf_strerror(nullptr)) + ")";
        return false;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) {
        error = "not a WAV file";
    } else if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 192000) {
        error = "unsupported WAV format (" + std::to_string(info.samplerate) + " Hz, " +
                std::to_string(info.channels) + " channels)";
    } else {
        m_channels = info.channels;
        m_rate = info.samplerate;
        return true;
    }
    sf_close(m_file);
    m_file = nullptr;
    return false;
}

size_t WavPcmSource::ReadFrames(int16_t* out, size_t frames) {
    if (!m_file) return 0;
    const sf_count_t n = sf_readf_short(m_file, out, static_cast<sf_count_t>(frames));
    // A count of 0 or less, at the end or on an error, becomes 0 frames.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool WavPcmSource::Rewind() {
    return m_file && sf_seek(m_file, 0, SEEK_SET) == 0;
}

std::unique_ptr<PcmSource> OpenSoundFile(const std::string& hostPath, std::string& error) {
    auto ogg = std::make_unique<OggPcmSource>();
    std::string oggError;
    // The Ogg attempt's reason is dropped: only the WAV attempt's error reaches the caller.
    if (ogg->OpenFile(hostPath, oggError)) return ogg;
    return OpenWavFile(hostPath, error);
}

std::unique_ptr<PcmSource> OpenWavFile(const std::string& hostPath, std::string& error) {
    auto wav = std::make_unique<WavPcmSource>();
    if (!wav->Open(hostPath, error)) return nullptr;
    return wav;
}

std::unique_ptr<PcmSource> OpenOggWindow(const std::string& hostPath, uint64_t start, uint64_t length,
                                         std::string& error) {
    auto ogg = std::make_unique<OggPcmSource>();
    if (!ogg->Open(hostPath, start, length, error)) return nullptr;
    return ogg;
}

}  // namespace tsumugi
