/*
 * Writes interleaved 16-bit stereo frames at kAudioRate to a WAV file through libsndfile. Write
 * does nothing until Open succeeds, and a short write closes the file so that every later write
 * returns false.
 */
#include "platform/headless/AudioDump.h"

#include <sndfile.h>

#include "platform/AudioOutput.h"

namespace tsumugi::platform::headless {

AudioDump::~AudioDump() {
    Close();
}

bool AudioDump::Open(const std::string& path, std::string& error) {
    // Reopening closes any earlier file first, so one object writes one dump at a time.
    Close();
    SF_INFO info{};
    info.samplerate = kAudioRate;
    info.channels = kAudioChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        error = "cannot write the audio dump " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // The header follows every write, so a run that ends by an exception still leaves a valid file.
    sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    m_frames = 0;
    return true;
}

bool AudioDump::Write(const int16_t* frames, size_t count) {
    if (!m_file) return false;
    const sf_count_t written = sf_writef_short(m_file, frames, static_cast<sf_count_t>(count));
    // A partial write counts as a failure, and m_frames then holds only the frames from earlier
    // complete writes.
    if (written != static_cast<sf_count_t>(count)) {
        Close();
        return false;
    }
    m_frames += count;
    return true;
}

void AudioDump::Close() {
    if (m_file) sf_close(m_file);
    m_file = nullptr;
}

}  // namespace tsumugi::platform::headless
