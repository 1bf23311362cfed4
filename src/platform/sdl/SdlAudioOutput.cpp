/*
 * Plays the engine's mix through an SDL audio device. Open asks for signed 16-bit native-order
 * samples at kAudioRate with kAudioChannels but accepts whatever the device offers; when that
 * differs, it builds an SDL_AudioStream to convert to it. SDL's audio thread calls Callback, which
 * hands over to Fill. Without a converter, Fill mixes straight into the device buffer; with one,
 * it mixes whole kCallbackFrames blocks into the stream and drains it.
 */
#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <cstring>

namespace tsumugi::platform {

namespace {
constexpr int kCallbackFrames = 1024;
}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

bool SdlAudioOutput::Open(AudioSource* source, std::string& error) {
    // Closing first means a second Open releases the previous device instead of leaking it.
    Close();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio device: ") + SDL_GetError();
            return false;
        }
        m_initialisedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = kCallbackFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_source = source;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (m_device == 0) {
        error = std::string("the audio device cannot be opened: ") + SDL_GetError();
        Close();
        return false;
    }
    if (have.freq != want.freq || have.format != want.format || have.channels != want.channels) {
        m_convert = SDL_NewAudioStream(AUDIO_S16SYS, kAudioChannels, kAudioRate, have.format, have.channels,
                                       have.freq);
        if (!m_convert) {
            error = std::string("the audio device's format cannot be served: ") + SDL_GetError();
            Close();
            return false;
        }
    }
    // Fill uses this block, so it is sized before the device is unpaused. SDL opens devices
    // paused, so the callback cannot run earlier.
    m_mix.assign(static_cast<size_t>(kCallbackFrames) * kAudioChannels, 0);
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (m_device != 0) SDL_CloseAudioDevice(m_device);  // waits for a running callback
    m_device = 0;
    if (m_convert) SDL_FreeAudioStream(m_convert);
    m_convert = nullptr;
    m_source = nullptr;
    // The subsystem is shut down only when this object started it.
    if (m_initialisedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_initialisedSubsystem = false;
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length) {
    static_cast<SdlAudioOutput*>(self)->Fill(stream, length);
}

void SdlAudioOutput::Fill(uint8_t* stream, int length) {
    if (length <= 0) return;
    if (!m_convert) {
        // Bytes per frame are channels times 2 for 16-bit samples: 4096 bytes in stereo give 1024
        // frames. With no source, the device plays the zeroed silence.
        const size_t frames = static_cast<size_t>(length) / (kAudioChannels * 2);
        std::memset(stream, 0, static_cast<size_t>(length));
        if (m_source) m_source->Mix(reinterpret_cast<int16_t*>(stream), frames);
        return;
    }
    // Mix whole blocks into the converter until it holds what the device asks for.
    while (SDL_AudioStreamAvailable(m_convert) < length) {
        std::fill(m_mix.begin(), m_mix.end(), int16_t{0});
        if (m_source) m_source->Mix(m_mix.data(), kCallbackFrames);
        // A failed put ends the loop, which would otherwise never fill the stream.
        if (SDL_AudioStreamPut(m_convert, m_mix.data(), static_cast<int>(m_mix.size() * 2)) != 0) break;
    }
    const int got = SDL_AudioStreamGet(m_convert, stream, length);
    // got is -1 on error, so it counts as 0. Any shortfall is padded with silence.
    if (got < length)
        std::memset(stream + (got > 0 ? got : 0), 0, static_cast<size_t>(length - (got > 0 ? got : 0)));
}

}  // namespace tsumugi::platform
