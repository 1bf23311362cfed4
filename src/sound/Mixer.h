// The engine's mixer: five sound channels (0 music, 1 voice effects, 2 sound effects, 3 voices, 4 a
// movie's sound, which plays beside the others as the movie's own player did), each
// playing one PcmSource with a loop count and a volume in hundredths of a decibel, summed into the
// platform's 44100 Hz stereo output.  Sources of another rate or channel count go through the
// platform's converter.  The main thread starts, stops and sets volumes; the output pulls Mix() from
// its own thread (SDL) or in virtual time (headless).  A channel whose sound has played out calls the
// end notice given at construction, once per start, from the mixing thread; that notice must only post
// a message; so must the pass notice, given when a sound loops.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioConverter.h"
#include "platform/AudioOutput.h"
#include "sound/PcmSource.h"

namespace tsumugi {

constexpr int kSoundChannelCount = 5;
constexpr int kMusicChannel = 0;
constexpr int kVseChannel = 1;
constexpr int kSeChannel = 2;
constexpr int kVoiceChannel = 3;
constexpr int kMovieChannel = 4;
// Loop counts: 0 prepared but not started, 1 once, N plays in all, 255 endless.
constexpr int kEndlessLoops = 255;
// Hundredths of a decibel: full volume and silence.
constexpr int kVolumeFull = 0;
constexpr int kVolumeSilent = -10000;

// The linear factor of an attenuation in hundredths of a decibel (0 at −10000 and below).
float VolumeGain(int volume);

class Mixer final : public platform::AudioSource {
  public:
    using EndNotice = std::function<void(int channel)>;
    // A sound that starts another pass: its loop part (`loopPart`) or its beginning again.
    using PassNotice = std::function<void(int channel, bool loopPart)>;
    explicit Mixer(EndNotice notice, PassNotice passNotice = nullptr);
    ~Mixer() override;

    // Starts `source` on the channel (replacing what played there, without a notice for it).  A loop
    // part, when given, follows the first pass and is what loops.
    void Play(int channel, std::unique_ptr<PcmSource> source, int loops, int volume,
              std::unique_ptr<PcmSource> loopPart = nullptr);
    // Stops the channel; a sound that was started and had not yet ended gives its end notice.
    void Stop(int channel);
    void SetVolume(int channel, int volume);
    int Volume(int channel) const;
    // Changes the remaining loop count of the sound on the channel.
    void SetLoops(int channel, int loops);
    // A muted mixer goes on playing every channel in time but hands out silence.
    void SetMuted(bool muted) { m_muted.store(muted); }
    bool Muted() const { return m_muted.load(); }
    bool IsPlaying(int channel) const;
    // Output frames the channel has produced since its sound started.
    uint64_t FramesPlayed(int channel) const;
    // Whether the channel now plays its loop part.
    bool InLoopPart(int channel) const;

    void Mix(int16_t* out, size_t frames) override;
    bool Active() const override { return m_activeMask.load() != 0; }

  private:
    struct Channel {
        std::unique_ptr<PcmSource> source;
        std::unique_ptr<PcmSource> loopPart;
        platform::AudioConverter converter;
        bool converting = false;
        bool draining = false;  // the converter was flushed at the end of a pass
        int loops = 0;
        bool playing = false;
        bool endPending = false;  // started and its end not yet told
        bool inLoopPart = false;
        uint64_t passFrames = 0;  // source frames read in this pass
        uint64_t framesPlayed = 0;
        std::atomic<int> volume{kVolumeFull};
    };

    bool PrepareSource(Channel& ch);
    bool NextPass(int channel, Channel& ch);
    size_t Pull(int channel, Channel& ch, int16_t* out, size_t frames);
    void UpdateActive();

    EndNotice m_notice;
    PassNotice m_passNotice;
    mutable std::mutex m_lock;
    std::array<Channel, kSoundChannelCount> m_channels;
    std::atomic<uint32_t> m_activeMask{0};
    std::atomic<bool> m_muted{false};
    std::vector<int16_t> m_channelBuffer;
    std::vector<int16_t> m_sourceBuffer;
};

}  // namespace tsumugi
