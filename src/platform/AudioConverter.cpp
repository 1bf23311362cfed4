/*
 * Wraps an SDL audio stream that converts 16-bit PCM of a given rate and channel count to the
 * output's rate and channel count, with SDL's stream functions found by dlopen on first use and
 * kept for the process. Open checks the format and creates the stream, Put feeds source frames,
 * Flush releases what is still held, and Available and Get hand out converted frames; Clear and
 * Close reset or free the stream. Each call also accepts a converter that is not open.
 */
#include "platform/AudioConverter.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/AudioOutput.h"

namespace tsumugi::platform {

namespace {
// Bytes in one output frame: two bytes per 16-bit sample times the output channels, so 4 for
// stereo; used to turn SDL's byte counts into frames and back.
constexpr int kOutputFrameBytes = kAudioChannels * 2;

// SDL's audio stream functions, found in the SDL library when the first converter opens: a run whose
// sounds need no converter (or that plays none) never loads SDL and the fifty libraries it pulls in.
// The library is the one the window back-end uses, so both convert alike; it is never unloaded.
struct AudioStreamApi {
    decltype(&SDL_NewAudioStream) newStream = nullptr;
    decltype(&SDL_FreeAudioStream) freeStream = nullptr;
    decltype(&SDL_AudioStreamPut) put = nullptr;
    decltype(&SDL_AudioStreamFlush) flush = nullptr;
    decltype(&SDL_AudioStreamAvailable) available = nullptr;
    decltype(&SDL_AudioStreamGet) get = nullptr;
    decltype(&SDL_AudioStreamClear) clear = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    std::string error;  // why the functions could not be found
};

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

template <typename Fn>
bool FindFunction(void* library, const char* name, Fn& out) {
    // Stores the symbol's address in out; a null result means the library has no such symbol.
    out = reinterpret_cast<Fn>(::dlsym(library, name));
    return out != nullptr;
}

const AudioStreamApi& StreamApi() {
    // Built once by the lambda; the library handle is never closed, so the pointers stay valid for
    // the whole process.
    static const AudioStreamApi api = [] {
        AudioStreamApi a;
        void* library = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            a.error = std::string("the sound converter's library ") + kSdlLibrary +
                      " cannot be loaded: " + (why ? why : "unknown reason");
            return a;
        }
        if (!FindFunction(library, "SDL_NewAudioStream", a.newStream) ||
            !FindFunction(library, "SDL_FreeAudioStream", a.freeStream) ||
            !FindFunction(library, "SDL_AudioStreamPut", a.put) ||
            !FindFunction(library, "SDL_AudioStreamFlush", a.flush) ||
            !FindFunction(library, "SDL_AudioStreamAvailable", a.available) ||
            !FindFunction(library, "SDL_AudioStreamGet", a.get) ||
            !FindFunction(library, "SDL_AudioStreamClear", a.clear) ||
            !FindFunction(library, "SDL_GetError", a.getError)) {
            // A partial set is wiped so that newStream stays null, the one field Open checks
            // before using the library.
            a = AudioStreamApi{};
            a.error = std::string("the sound converter's library ") + kSdlLibrary + " lacks the audio stream";
        }
        return a;
    }();
    return api;
}
}  // namespace

AudioConverter::~AudioConverter() {
    Close();
}

bool AudioConverter::Open(int rate, int channels, std::string& error) {
    Close();
    // Checked before StreamApi, so a bad format never causes the library to be loaded.
    if (rate <= 0 || channels <= 0 || channels > 8) {
        error = "unsupported sound format (" + std::to_string(rate) + " Hz, " + std::to_string(channels) +
                " channels)";
        return false;
    }
    const AudioStreamApi& api = StreamApi();
    if (api.newStream == nullptr) {
        error = api.error;
        return false;
    }
    // Source and destination are both signed 16-bit in native byte order; only the rate and the
    // channel count change.
    m_stream = api.newStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, kAudioChannels,
                             kAudioRate);
    if (!m_stream) {
        error = std::string("cannot convert the sound format: ") + api.getError();
        return false;
    }
    m_channels = channels;
    return true;
}

void AudioConverter::Close() {
    if (m_stream) StreamApi().freeStream(m_stream);
    m_stream = nullptr;
    m_channels = 0;
}

bool AudioConverter::Put(const int16_t* samples, size_t frames) {
    if (!m_stream || frames == 0) return m_stream != nullptr;
    // SDL takes a byte count: frames × source channels × 2, so 100 mono frames are 200 bytes; SDL
    // reports success as 0.
    return StreamApi().put(m_stream, samples, static_cast<int>(frames * m_channels * 2)) == 0;
}

void AudioConverter::Flush() {
    if (m_stream) StreamApi().flush(m_stream);
}

size_t AudioConverter::Available() const {
    if (!m_stream) return 0;
    const int bytes = StreamApi().available(m_stream);
    // A negative count (an SDL error) reads as nothing available, and a partial frame is dropped
    // by the division: 10 bytes give 2 frames.
    return bytes > 0 ? static_cast<size_t>(bytes) / kOutputFrameBytes : 0;
}

size_t AudioConverter::Get(int16_t* out, size_t frames) {
    if (!m_stream || frames == 0) return 0;
    const int bytes = StreamApi().get(m_stream, out, static_cast<int>(frames * kOutputFrameBytes));
    return bytes > 0 ? static_cast<size_t>(bytes) / kOutputFrameBytes : 0;
}

void AudioConverter::Clear() {
    if (m_stream) StreamApi().clear(m_stream);
}

}  // namespace tsumugi::platform
