// Converts 16-bit PCM of any rate and channel count to the output's 44100 Hz stereo, through SDL's
// audio stream (the same converter the SDL back-end uses for the device), so no resampler is written
// here.  It needs no initialised SDL subsystem and gives the same samples on every run.  SDL's library is
// loaded when the first converter opens, not with the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _SDL_AudioStream SDL_AudioStream;

namespace tsumugi::platform {

class AudioConverter {
  public:
    AudioConverter() = default;
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Prepares a conversion from `rate` Hz with `channels` channels; false with the reason when SDL
    // refuses the format (a rate of 0, more than 8 channels, ...).
    bool Open(int rate, int channels, std::string& error);
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    // Hands `frames` source frames to the converter.
    bool Put(const int16_t* samples, size_t frames);
    // Marks the end of the source: what the converter still holds becomes available.
    void Flush();
    // Output frames ready now.
    size_t Available() const;
    // Takes up to `frames` output frames; the number taken.
    size_t Get(int16_t* out, size_t frames);
    // Forgets everything held (a source played again from its start).
    void Clear();

  private:
    SDL_AudioStream* m_stream = nullptr;
    int m_channels = 0;
};

}  // namespace tsumugi::platform
