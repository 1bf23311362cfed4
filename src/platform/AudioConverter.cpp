#include "platform/AudioConverter.h"

#include <SDL.h>

#include "platform/AudioOutput.h"

namespace tsumugi::platform {

namespace {
constexpr int kOutputFrameBytes = kAudioChannels * 2;
}

AudioConverter::~AudioConverter() {
    Close();
}

bool AudioConverter::Open(int rate, int channels, std::string& error) {
    Close();
    if (rate <= 0 || channels <= 0 || channels > 8) {
        error = "unsupported sound format (" + std::to_string(rate) + " Hz, " + std::to_string(channels) +
                " channels)";
        return false;
    }
    m_stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                  kAudioChannels, kAudioRate);
    if (!m_stream) {
        error = std::string("cannot convert the sound format: ") + SDL_GetError();
        return false;
    }
    m_channels = channels;
    return true;
}

void AudioConverter::Close() {
    if (m_stream) SDL_FreeAudioStream(m_stream);
    m_stream = nullptr;
    m_channels = 0;
}

bool AudioConverter::Put(const int16_t* samples, size_t frames) {
    if (!m_stream || frames == 0) return m_stream != nullptr;
    return SDL_AudioStreamPut(m_stream, samples, static_cast<int>(frames * m_channels * 2)) == 0;
}

void AudioConverter::Flush() {
    if (m_stream) SDL_AudioStreamFlush(m_stream);
}

size_t AudioConverter::Available() const {
    if (!m_stream) return 0;
    const int bytes = SDL_AudioStreamAvailable(m_stream);
    return bytes > 0 ? static_cast<size_t>(bytes) / kOutputFrameBytes : 0;
}

size_t AudioConverter::Get(int16_t* out, size_t frames) {
    if (!m_stream || frames == 0) return 0;
    const int bytes = SDL_AudioStreamGet(m_stream, out, static_cast<int>(frames * kOutputFrameBytes));
    return bytes > 0 ? static_cast<size_t>(bytes) / kOutputFrameBytes : 0;
}

void AudioConverter::Clear() {
    if (m_stream) SDL_AudioStreamClear(m_stream);
}

}  // namespace tsumugi::platform
