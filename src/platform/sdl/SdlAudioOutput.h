// The SDL audio device: opened through SDL_OpenAudioDevice for 44100 Hz 16-bit stereo, taking whatever
// format the device offers instead and converting the mix to it with an SDL_AudioStream.  The device's
// callback thread pulls the engine's mixer; nothing else runs there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

typedef struct _SDL_AudioStream SDL_AudioStream;

namespace tsumugi::platform {

class SdlAudioOutput {
  public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Initialises SDL's audio subsystem if needed and starts the device pulling `source`; false with
    // the reason when no device opens.  An open output is closed first.
    bool Open(AudioSource* source, std::string& error);
    // Stops the device; once this returns the callback no longer runs.
    void Close();
    bool IsOpen() const { return m_device != 0; }

  private:
    static void Callback(void* self, uint8_t* stream, int length);
    void Fill(uint8_t* stream, int length);

    uint32_t m_device = 0;
    AudioSource* m_source = nullptr;
    SDL_AudioStream* m_convert = nullptr;  // null when the device takes the mix as it is
    std::vector<int16_t> m_mix;
    bool m_initialisedSubsystem = false;
};

}  // namespace tsumugi::platform
