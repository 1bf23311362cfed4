// The mixer pulled by the SDL back-end's audio thread (SDL's "dummy" driver, which runs the callback
// thread without a sound card) while the main thread starts, stops, loops and sets volumes on every
// channel, as the engine does.  Under ThreadSanitizer (scripts/tsan.sh) this is the data-race check of
// the mixer and the output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/SdlAudioOutput.h"
#include "sound/Mixer.h"

namespace tsumugi {
namespace {

// A square wave of 100-frame periods, for as many frames as asked.
class SquareSource final : public PcmSource {
  public:
    SquareSource(int channels, size_t frames) : m_channels(channels), m_frames(frames) {}
    int Channels() const override { return m_channels; }
    int Rate() const override { return m_channels == 2 ? 44100 : 22050; }
    size_t ReadFrames(int16_t* out, size_t frames) override {
        const size_t n = std::min(frames, m_frames - m_pos);
        for (size_t i = 0; i < n; ++i, ++m_pos)
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = (m_pos / 50) % 2 ? 8000 : -8000;
        return n;
    }
    bool Rewind() override {
        m_pos = 0;
        return true;
    }

  private:
    int m_channels;
    size_t m_frames, m_pos = 0;
};

TEST(MixerThread, TheAudioThreadMixesWhileTheMainThreadCommands) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::atomic<int> notices{0};
    Mixer mixer([&notices](int) { notices.fetch_add(1); });
    platform::SdlAudioOutput output;
    std::string error;
    if (!output.Open(&mixer, error)) GTEST_SKIP() << "no SDL audio driver here: " << error;

    bool heard = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
        const int channel = round % kSoundChannelCount;
        // Stereo sources at the output's rate are mixed directly, mono ones through the converter.
        mixer.Play(channel, std::make_unique<SquareSource>(channel % 2 ? 1 : 2, 2000), round % 3 + 1,
                   -300 * channel);
        mixer.SetVolume((channel + 1) % kSoundChannelCount, -100 * round % 3000);
        mixer.SetLoops(channel, kEndlessLoops);
        if (round % 5 == 4) mixer.Stop((channel + 2) % kSoundChannelCount);
        heard =
            heard || mixer.FramesPlayed(channel) > 0 || mixer.IsPlaying((channel + 3) % kSoundChannelCount);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    for (int channel = 0; channel < kSoundChannelCount; ++channel)
        mixer.Stop(channel);
    output.Close();
    EXPECT_TRUE(heard);
    EXPECT_GT(notices.load(), 0) << "stops and ends are told, whichever thread finds them";
    EXPECT_FALSE(mixer.Active());
}

TEST(MixerThread, AClosedOutputNoLongerCallsTheMixer) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer(nullptr);
    platform::SdlAudioOutput output;
    std::string error;
    if (!output.Open(&mixer, error)) GTEST_SKIP() << "no SDL audio driver here: " << error;
    mixer.Play(kMusicChannel, std::make_unique<SquareSource>(2, 44100 * 10), kEndlessLoops, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    output.Close();
    const uint64_t frames = mixer.FramesPlayed(kMusicChannel);
    EXPECT_GT(frames, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mixer.FramesPlayed(kMusicChannel), frames);
}

}  // namespace
}  // namespace tsumugi
