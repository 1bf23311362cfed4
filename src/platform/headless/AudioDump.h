// The headless run's audio dump: the whole mix written as it is made, a 44100 Hz 16-bit stereo WAV
// file whose header is kept up to date after every write, so the file is complete at any moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace tsumugi::platform::headless {

class AudioDump {
  public:
    AudioDump() = default;
    ~AudioDump();
    AudioDump(const AudioDump&) = delete;
    AudioDump& operator=(const AudioDump&) = delete;

    // Creates (or truncates) the file; false with the reason when it cannot be made.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }
    // Appends interleaved stereo frames; false once a write failed (the dump then stops).
    bool Write(const int16_t* frames, size_t count);
    void Close();
    uint64_t FramesWritten() const { return m_frames; }

  private:
    SNDFILE* m_file = nullptr;
    uint64_t m_frames = 0;
};

}  // namespace tsumugi::platform::headless
