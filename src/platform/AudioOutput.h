// The audio output as the engine sees it: one stream of 44100 Hz, 16-bit, stereo frames that the
// engine's own mixer fills whenever the back-end asks.  The SDL back-end asks from its audio thread
// and converts to whatever the device takes; the headless back-end asks on the main thread as its
// virtual clock moves (sample n is virtual time n / 44.1 ms), so a run's sound is as repeatable as its
// frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsumugi::platform {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;

// Implemented by the engine's mixer; owned by the engine, which closes the output before destroying it.
class AudioSource {
  public:
    virtual ~AudioSource() = default;
    // Fills `frames` interleaved stereo frames.  Runs on the back-end's audio thread: it must not call
    // into the rest of the engine (end notices go through Platform::Post, which any thread may call).
    virtual void Mix(int16_t* out, size_t frames) = 0;
    // False while every channel is silent, so that a back-end may skip mixing.
    virtual bool Active() const = 0;
};

}  // namespace tsumugi::platform
