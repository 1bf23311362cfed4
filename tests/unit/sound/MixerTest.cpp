// The mixer on sources held in memory: volume factors, loop counts, loop parts, end notices, rate
// conversion, and the arithmetic of the volume options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "sound/Mixer.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"

namespace tsumugi {
namespace {

// `frames` frames of one constant value on every channel.
class ConstantSource final : public PcmSource {
  public:
    ConstantSource(int rate, int channels, size_t frames, int16_t value)
        : m_rate(rate), m_channels(channels), m_frames(frames), m_value(value) {}
    int Channels() const override { return m_channels; }
    int Rate() const override { return m_rate; }
    // Returns fewer frames than asked near the end and 0 once all frames are read, which is how a
    // pass ends. Each frame fills every channel.
    size_t ReadFrames(int16_t* out, size_t frames) override {
        const size_t n = std::min(frames, m_frames - m_pos);
        std::fill(out, out + n * m_channels, m_value);
        m_pos += n;
        return n;
    }
    // Always succeeds and counts its calls in rewinds, so the mixer can start another pass.
    bool Rewind() override {
        m_pos = 0;
        ++rewinds;
        return true;
    }
    int rewinds = 0;

  private:
    int m_rate, m_channels;
    size_t m_frames, m_pos = 0;
    int16_t m_value;
};

// The defaults, stereo at 44100 Hz, match the layout the fixture's Run buffer uses, two samples
// per frame.
std::unique_ptr<PcmSource> Constant(size_t frames, int16_t value, int rate = 44100, int channels = 2) {
    return std::make_unique<ConstantSource>(rate, channels, frames, value);
}

// notices collects the channel of each end or stop callback. passes collects each new pass, with
// whether it is in the loop part.
struct MixerFixture : ::testing::Test {
    std::vector<int> notices;
    std::vector<std::pair<int, bool>> passes;
    Mixer mixer{[this](int channel) { notices.push_back(channel); },
                [this](int channel, bool loopPart) { passes.emplace_back(channel, loopPart); }};

    // Mixes `frames` frames in uneven slices, as an output asks.
    std::vector<int16_t> Run(size_t frames) {
        // Stereo output, two samples per frame, zero before mixing.
        std::vector<int16_t> out(frames * 2, 0);
        size_t done = 0, slice = 1;
        while (done < frames) {
            const size_t n = std::min(slice, frames - done);
            mixer.Mix(out.data() + done * 2, n);
            done += n;
            // Slices grow 1, 10, 37, 118, 361, and so on. For 500 frames the last slice is cut to
            // 334, so pass ends fall inside slices.
            slice = slice * 3 + 7;
        }
        return out;
    }
};

// Frames (left channel) that are not zero.
size_t Sounding(const std::vector<int16_t>& mix) {
    size_t n = 0;
    for (size_t i = 0; i < mix.size(); i += 2)
        n += mix[i] != 0;
    return n;
}

TEST(VolumeScale, FollowsTheOptionsArithmeticTruncatingTowardZero) {
    struct Case {
        int32_t volume, percent, expected;
    };
    // The expected values fit (volume + 3000) * percent / 100 - 3000. For example, -1001 at 33
    // gives 1999 * 33 = 65967, truncated to 659, and 659 - 3000 = -2341.
    for (const Case& c :
         {Case{0, 100, 0}, Case{-3000, 100, -3000}, Case{0, 50, -1500}, Case{-1000, 50, -2000},
          Case{-1001, 33, -2341}, Case{0, 0, -3000}, Case{-500, 75, -1125}}) {
        EXPECT_EQ(VolumeScale(c.volume, c.percent), c.expected) << c.volume << " " << c.percent;
    }
}

TEST(VolumeGain, IsTheAttenuationInHundredthsOfADecibel) {
    // The expected gains fit 10^(v/2000): -2000 is 0.1 and -600 is about 0.501. At -10000 and
    // below the gain is exactly 0 rather than a tiny factor.
    EXPECT_FLOAT_EQ(VolumeGain(0), 1.0f);
    EXPECT_NEAR(VolumeGain(-2000), 0.1f, 1e-6);
    EXPECT_NEAR(VolumeGain(-600), 0.501187f, 1e-5);
    EXPECT_NEAR(VolumeGain(-3000), 0.0316228f, 1e-6);
    EXPECT_EQ(VolumeGain(-10000), 0.0f);
    EXPECT_EQ(VolumeGain(-20000), 0.0f);
}

TEST_F(MixerFixture, ScalesEachChannelByItsVolumeAndSumsThemWithClipping) {
    mixer.Play(kMusicChannel, Constant(1000, 10000), 1, -2000);
    mixer.Play(kSeChannel, Constant(1000, 4000), 1, -600);
    auto mix = Run(500);
    // The music's 10000 at -2000 adds 1000, and the sound effect's 4000 at -600 adds its scaled
    // value.
    EXPECT_EQ(mix[0], 1000 + static_cast<int16_t>(std::lrint(4000 * VolumeGain(-600))));
    mixer.SetVolume(kMusicChannel, 0);
    mixer.SetVolume(kSeChannel, 0);
    mixer.Play(kVoiceChannel, Constant(1000, 30000), 1, 0);
    // Now 10000 + 4000 + 30000 = 44000, which is past the 16-bit range.
    mix = Run(100);
    EXPECT_EQ(mix[0], 32767) << "three loud channels clip instead of wrapping";
}

TEST_F(MixerFixture, PlaysASoundAsManyTimesAsItsLoopsSayAndTellsItsEndOnce) {
    struct Case {
        int loops;
        size_t sounding;
    };
    for (const Case& c : {Case{1, 100}, Case{2, 200}, Case{3, 300}}) {
        notices.clear();
        // passes is cleared after Play, so only the passes found while mixing are counted.
        mixer.Play(kSeChannel, Constant(100, 1000), c.loops, 0);
        passes.clear();
        // Each pass is 100 frames, so n loops give n * 100 sounding frames out of 1000.
        EXPECT_EQ(Sounding(Run(1000)), c.sounding) << "loops " << c.loops;
        EXPECT_EQ(passes.size(), static_cast<size_t>(c.loops - 1))
            << "a notice for every pass after the first";
        EXPECT_FALSE(mixer.IsPlaying(kSeChannel));
        EXPECT_EQ(notices, std::vector<int>{kSeChannel});
        mixer.Stop(kSeChannel);
        EXPECT_EQ(notices.size(), 1u) << "a sound that ended is not told again when stopped";
    }
}

TEST_F(MixerFixture, EndlessSoundsLoopUntilStoppedAndTheStopIsTold) {
    mixer.Play(kSeChannel, Constant(100, 1000), kEndlessLoops, 0);
    // 50 passes of 100 frames with no gap between them.
    EXPECT_EQ(Sounding(Run(5000)), 5000u);
    EXPECT_TRUE(mixer.IsPlaying(kSeChannel));
    EXPECT_TRUE(notices.empty());
    mixer.Stop(kSeChannel);
    EXPECT_EQ(notices, std::vector<int>{kSeChannel});
    EXPECT_EQ(Sounding(Run(100)), 0u);
    EXPECT_FALSE(mixer.Active());
}

TEST_F(MixerFixture, AnEmptyEndlessSoundEndsInsteadOfSpinning) {
    // The source gives 0 frames at once, so the mixer ends it and tells its end rather than
    // rewinding it forever.
    mixer.Play(kSeChannel, Constant(0, 1000), kEndlessLoops, 0);
    EXPECT_EQ(Sounding(Run(100)), 0u);
    EXPECT_EQ(notices, std::vector<int>{kSeChannel});
}

TEST_F(MixerFixture, ALoopPartFollowsTheFirstPassWithoutAGapAndLoops) {
    mixer.Play(kMusicChannel, Constant(100, 1000), kEndlessLoops, 0, Constant(50, 2000));
    // Before mixing, the channel is still in its first part.
    EXPECT_FALSE(mixer.InLoopPart(kMusicChannel));
    const auto mix = Run(400);
    for (size_t f = 0; f < 400; ++f)
        ASSERT_EQ(mix[f * 2], f < 100 ? 1000 : 2000) << "frame " << f;
    EXPECT_TRUE(mixer.InLoopPart(kMusicChannel));
    EXPECT_TRUE(mixer.IsPlaying(kMusicChannel));
    // Into the loop part at 100, then its repeats at 150, 200, ... 350.
    ASSERT_EQ(passes.size(), 6u);
    EXPECT_EQ(passes[0], std::make_pair(kMusicChannel, true));
    EXPECT_EQ(passes[5], std::make_pair(kMusicChannel, true));
}

TEST_F(MixerFixture, LoopsZeroPreparesWithoutPlayingAndSetLoopsChangesTheRemainingCount) {
    // With 0 loops the sound is ready but silent and not playing.
    mixer.Play(kSeChannel, Constant(100, 1000), 0, 0);
    EXPECT_FALSE(mixer.IsPlaying(kSeChannel));
    EXPECT_EQ(Sounding(Run(200)), 0u);
    mixer.Play(kSeChannel, Constant(100, 1000), kEndlessLoops, 0);
    Run(50);
    // Called 50 frames into a 100-frame pass, so only that pass's remaining 50 frames sound.
    mixer.SetLoops(kSeChannel, 1);
    EXPECT_EQ(Sounding(Run(1000)), 50u) << "the pass under way is the last";
}

TEST_F(MixerFixture, ConvertsOtherRatesAndChannelCountsToTheOutput) {
    // A tenth of a second at 22050 Hz mono becomes a tenth of a second at 44100 Hz stereo.
    mixer.Play(kVoiceChannel, Constant(2205, 8000, 22050, 1), 1, 0);
    const auto mix = Run(8000);
    const size_t sounding = Sounding(mix);
    // 2205 frames at 22050 Hz is 0.1 s, or 4410 frames at the output. The margin of 40 allows for
    // the converter's edges.
    EXPECT_NEAR(static_cast<double>(sounding), 4410.0, 40.0);
    EXPECT_EQ(mix[2000 * 2], mix[2000 * 2 + 1]) << "a mono source is heard on both sides";
    // Frame 2000 lies well inside the sound, and volume 0 leaves the 8000 unscaled.
    EXPECT_NEAR(mix[2000 * 2], 8000, 80);
    EXPECT_EQ(notices, std::vector<int>{kVoiceChannel});
}

TEST(SoundMode, FollowsTheOptionAndTheDeviceState) {
    struct Case {
        int32_t dsnouse, deviceState;
        SoundMode mode;
    };
    // dsnouse 0 with device state 1 gives DirectSound. A non-zero dsnouse gives ThreeWaveOut in
    // both states tried. dsnouse 0 with state 0, 2 or 3 gives SingleWaveOut.
    for (const Case& c : {Case{0, 1, SoundMode::DirectSound}, Case{1, 1, SoundMode::ThreeWaveOut},
                          Case{2, 0, SoundMode::ThreeWaveOut}, Case{0, 0, SoundMode::SingleWaveOut},
                          Case{0, 2, SoundMode::SingleWaveOut}, Case{0, 3, SoundMode::SingleWaveOut}}) {
        const SoundModeDecision d = DecideSoundMode(c.dsnouse, c.deviceState);
        EXPECT_EQ(d.mode, c.mode) << c.dsnouse << "," << c.deviceState;
        EXPECT_NE(std::string(d.reason), "");
    }
}

TEST(MusicNames, BuildTrackAndLoopPartNames) {
    // The loop part's name puts L before the extension.
    EXPECT_EQ(LoopFileName("MUS\\abM003.ogg"), "MUS\\abM003L.ogg");
    EXPECT_TRUE(TrackHasLoopPart(1));
    // The test probes the edges: tracks 1 and 17 have a loop part, 0 and 18 do not.
    EXPECT_TRUE(TrackHasLoopPart(17));
    EXPECT_FALSE(TrackHasLoopPart(0));
    EXPECT_FALSE(TrackHasLoopPart(18));
    EXPECT_EQ(MusicFileName(1000), "");
}

}  // namespace
}  // namespace tsumugi
