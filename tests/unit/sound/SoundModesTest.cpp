// The players behind the mixer's channels in each sound mode: which requests a player lets through
// (DirectSound players need the probe file of the format they play; the waveOut players do not), and
// which sounds a new one ends (the one shared player of single-waveOut mode).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sound/SoundPlayers.h"

namespace tsumugi {
namespace {

struct Request {
    int channel;
    int rate;
    int channels;
};

struct AdmitCase {
    const char* name;
    SoundMode mode;
    std::set<std::string> probes;  // the probe files that exist and are usable
    std::vector<Request> requests;
    std::vector<bool> admitted;  // one per request
};

constexpr const char* kMono = "VOICES\\vA440201.wav";
constexpr const char* kStereo = "VOICES\\vA440202.wav";

class ModeAdmits : public ::testing::TestWithParam<AdmitCase> {};

TEST_P(ModeAdmits, LetsThroughWhatThePlayerCanPlay) {
    const AdmitCase& c = GetParam();
    std::vector<std::string> asked;
    SoundPlayers players(c.mode,
                         [&](const std::string& name, std::string& error) -> std::optional<WaveFormat> {
                             asked.push_back(name);
                             if (!c.probes.count(name)) {
                                 error = "the file does not exist";
                                 return std::nullopt;
                             }
                             return PcmFormat(44100, 16, 1);
                         });
    ASSERT_EQ(c.requests.size(), c.admitted.size());
    for (size_t i = 0; i < c.requests.size(); ++i) {
        std::string reason;
        const Request& r = c.requests[i];
        EXPECT_EQ(players.Admit(r.channel, r.rate, r.channels, reason), c.admitted[i]) << "request " << i;
        if (!c.admitted[i]) {
            EXPECT_NE(reason.find("no sound buffer"), std::string::npos) << reason;
        }
    }
    for (const std::string& name : asked)
        EXPECT_EQ(name.rfind("VOICES\\vA", 0), 0u) << name;
}

const Request kStereoMusic{kMusicChannel, 44100, 2};
const Request kMonoMusic{kMusicChannel, 44100, 1};
const Request kMonoEffect{kSeChannel, 44100, 1};
const Request kLowEffect{kSeChannel, 22050, 1};
const Request kMonoVoice{kVoiceChannel, 44100, 1};
const Request kStereoVoice{kVoiceChannel, 44100, 2};
const Request kVoiceEffect{kVseChannel, 44100, 1};
const Request kMovieSound{kMovieChannel, 48000, 2};

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeAdmits,
    ::testing::Values(
        AdmitCase{"DirectSoundWithBothProbes",
                  SoundMode::DirectSound,
                  {kMono, kStereo},
                  {kStereoMusic, kMonoEffect, kMonoVoice, kStereoVoice, kVoiceEffect, kMovieSound},
                  {true, true, true, true, true, true}},
        AdmitCase{"DirectSoundWithoutProbes",
                  SoundMode::DirectSound,
                  {},
                  {kStereoMusic, kMonoEffect, kMonoVoice, kVoiceEffect, kMovieSound},
                  {false, false, false, false, true}},
        // Stereo music loses its buffer; the player stays without one even for a mono track later.
        AdmitCase{"DirectSoundWithoutTheStereoProbe",
                  SoundMode::DirectSound,
                  {kMono},
                  {kMonoEffect, kMonoVoice, kStereoMusic, kMonoMusic, kMonoEffect},
                  {true, true, false, false, true}},
        // A 22 kHz effect needs "VOICES\vA220201.wav", which is missing.
        AdmitCase{"DirectSoundWithoutTheProbeOfAnEffectsFormat",
                  SoundMode::DirectSound,
                  {kMono, kStereo},
                  {kMonoEffect, kLowEffect, kMonoEffect, kStereoMusic},
                  {true, false, false, true}},
        // The waveOut players need no probe file; the voice-effect channel is a DirectSound player.
        AdmitCase{"ThreeWaveOutWithoutProbes",
                  SoundMode::ThreeWaveOut,
                  {},
                  {kStereoMusic, kMonoEffect, kMonoVoice, kVoiceEffect},
                  {true, true, true, false}},
        AdmitCase{"SingleWaveOutWithoutProbes",
                  SoundMode::SingleWaveOut,
                  {},
                  {kStereoMusic, kLowEffect, kVoiceEffect, kMovieSound},
                  {true, true, false, true}},
        AdmitCase{
            "ThreeWaveOutVoiceEffectWithProbe", SoundMode::ThreeWaveOut, {kMono}, {kVoiceEffect}, {true}},
        // Channel numbers outside the mixer are not a player's business (and never an access out of
        // bounds).
        AdmitCase{"ChannelsOutsideTheMixer",
                  SoundMode::DirectSound,
                  {},
                  {{-1, 44100, 2}, {kSoundChannelCount, 44100, 2}, {1000, 0, 0}},
                  {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundModes, TheBufferOfAFormatIsMadeFromItsProbeFileOnce) {
    std::vector<std::string> asked;
    SoundPlayers players(SoundMode::DirectSound, [&](const std::string& name, std::string&) {
        asked.push_back(name);
        return std::optional<WaveFormat>(PcmFormat(44100, 16, 1));
    });
    std::string reason;
    ASSERT_TRUE(players.Admit(kMusicChannel, 44100, 2, reason));
    ASSERT_TRUE(players.Admit(kMusicChannel, 44100, 2, reason));
    ASSERT_TRUE(players.Admit(kMusicChannel, 22050, 1, reason));
    // Made in 44 kHz mono, reformatted to stereo, kept for the same format, reformatted to 22 kHz.
    EXPECT_EQ(asked, (std::vector<std::string>{kMono, kStereo, "VOICES\\vA220201.wav"}));
    EXPECT_STREQ(players.PlayerState(kMusicChannel), "buffer");
    EXPECT_STREQ(players.PlayerState(kSeChannel), "none");
}

TEST(SoundModes, AFormatNoProbeFileCanNameLeavesThePlayerWithoutABuffer) {
    SoundPlayers players(SoundMode::DirectSound, [](const std::string&, std::string&) {
        return std::optional<WaveFormat>(PcmFormat(44100, 16, 1));
    });
    std::string reason;
    // 200 kHz has three digits of kHz: there is no probe file name for it.
    EXPECT_FALSE(players.Admit(kSeChannel, 200000, 1, reason));
    EXPECT_STREQ(players.PlayerState(kSeChannel), "nobuffer");
    EXPECT_FALSE(players.Admit(kSeChannel, 44100, 1, reason));
}

struct ShareCase {
    SoundMode mode;
    int channel;
    std::vector<int> ends;
};

class ModeShares : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ModeShares, ANewSoundEndsTheSoundsOfItsPlayer) {
    const ShareCase& c = GetParam();
    SoundPlayers players(c.mode, nullptr);
    EXPECT_EQ(players.SharedWith(c.channel), c.ends);
    EXPECT_EQ(players.HasVoiceTable(), c.mode != SoundMode::SingleWaveOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeShares,
    ::testing::Values(ShareCase{SoundMode::SingleWaveOut, kMusicChannel, {kSeChannel, kVoiceChannel}},
                      ShareCase{SoundMode::SingleWaveOut, kSeChannel, {kMusicChannel, kVoiceChannel}},
                      ShareCase{SoundMode::SingleWaveOut, kVoiceChannel, {kMusicChannel, kSeChannel}},
                      ShareCase{SoundMode::SingleWaveOut, kVseChannel, {}},
                      ShareCase{SoundMode::SingleWaveOut, kMovieChannel, {}},
                      ShareCase{SoundMode::ThreeWaveOut, kMusicChannel, {}},
                      ShareCase{SoundMode::ThreeWaveOut, kSeChannel, {}},
                      ShareCase{SoundMode::DirectSound, kMusicChannel, {}},
                      ShareCase{SoundMode::DirectSound, kVoiceChannel, {}}));

}  // namespace
}  // namespace tsumugi
