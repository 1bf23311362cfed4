// Sound heard through the whole engine on the headless back-end: scenarios assembled in the test play
// Ogg tones made by the toolkit, and the run's audio dump (frame n is virtual time n / 44.1 ms) is
// measured: a tone's frequency by counting zero crossings, a fade by the peaks it leaves, the loop part
// by its own frequency, a voice by when the page goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/BmpPicture.h"
#include "lib/OggSample.h"
#include "lib/ProbeWaveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "sound/ProbeWave.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/PngFile.h"
#include "support/ScenarioSource.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Makes an Ogg sine tone through the toolkit, stereo at 44100 Hz unless asked otherwise, which is
// the dump's own format. On failure the expectation records the error and an empty file is
// returned. The test then goes on and fails on what it measures rather than stopping here.
Bytes Tone(double seconds, double hz, int channels = 2, long rate = 44100) {
    std::string error;
    auto ogg = tool::MakeOggTone({rate, channels, seconds, hz}, error);
    EXPECT_TRUE(ogg.has_value()) << error;
    return ogg.value_or(Bytes{});
}

// Writes a file of the game folder, making its folder first.
void Put(GameFolder& game, const std::string& name, const Bytes& bytes) {
    // Names such as "MUS/TM020.ogg" sit in subfolders the game folder may not hold yet, so the
    // parent folder is made before the write.
    std::filesystem::create_directories(std::filesystem::path(game.PathOf(name)).parent_path());
    // An ASSERT inside a void helper ends only this helper. The calling test is marked failed but
    // keeps running.
    ASSERT_TRUE(game.WriteFile(name, bytes)) << name;
}

// The left channel of the run's audio dump.
struct Dump {
    // Holds one 16-bit sample per stereo frame of the dump, in frame order. Index n is virtual
    // time n / 44.1 ms.
    std::vector<int16_t> left;

    // Converts virtual milliseconds to a frame index, truncating. For example, 1000 ms gives 44100
    // and 2.5 ms gives 110.
    static size_t Frame(double ms) { return static_cast<size_t>(ms * 44.1); }
    // Rising zero crossings between two virtual times: the frequency of a tone heard for one second.
    int Crossings(double fromMs, double toMs) const {
        int n = 0;
        // Starting at frame 1 at the least keeps left[i - 1] inside the vector. The upper bound is
        // clipped to the dump, so a window past its end counts only what was recorded. A 440 Hz
        // tone over 1000 ms gives about 440 rising crossings.
        for (size_t i = std::max<size_t>(Frame(fromMs), 1); i < std::min(Frame(toMs), left.size()); ++i)
            n += left[i - 1] < 0 && left[i] >= 0;
        return n;
    }
    // Returns the largest absolute sample in the window. An empty window, or one wholly past the
    // dump's end, gives 0 and so reads as silence. Where that matters, a test first checks that
    // the dump is long enough.
    int Peak(double fromMs, double toMs) const {
        int peak = 0;
        for (size_t i = Frame(fromMs); i < std::min(Frame(toMs), left.size()); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(left[i])));
        return peak;
    }
};

// Gathers what one headless run leaves behind: its result with the traced events, the left channel
// of its audio dump, and the state the input saved to end.json. The state is left null when that
// file is missing.
struct SoundRun {
    RunResult run;
    Dump dump;
    nlohmann::json state;

    // The virtual time of the first event `ev` whose field `what` is `what`.
    double TimeOf(const std::string& ev, const std::string& what) const {
        // Events come in trace order, so the first match wins. For example, the first music "play"
        // is found even when a later track also plays.
        for (const auto& e : run.Events(ev))
            if (e.value("what", "") == what) return e["t"].get<double>();
        // A missing event records a failure without aborting and yields -1. The later checks still
        // run and usually fail on windows placed near or before zero.
        ADD_FAILURE() << "no " << ev << " event " << what;
        return -1;
    }
};

// Assembles the scenario into the folder and runs it headless with the mix dumped to mix.wav. It
// then reads back the dump's left channel and the final state. Callers check the exit code
// themselves.
SoundRun Play(GameFolder& game, const std::string& scenario, const std::string& input) {
    game.Scenario(AssembleScenario(scenario));
    game.Write();
    SoundRun result;
    const std::string dumpPath = game.PathOf("mix.wav");
    RunOptions options;
    // The caller's input runs first, then "state end.json" saves the state, so the saved state
    // reflects the end of that input.
    options.inputScript = input + "state end.json\n";
    // The lambda captures dumpPath by reference. It is used only inside RunHeadless below, while
    // dumpPath is still alive.
    options.configure = [&](platform::headless::HeadlessConfig& c) { c.audioDumpPath = dumpPath; };
    result.run = RunHeadless(game.Path(), options);
    // A missing dump leaves the bytes empty. ParseWave then fails, and the expectation below
    // records its error.
    std::ifstream in(dumpPath, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto wave = ParseWave(bytes, error);
    EXPECT_TRUE(wave.has_value()) << error;
    if (wave) {
        // All the frame arithmetic below rests on this format: 2 channels of 16 bits make 4 bytes
        // per frame, with the left sample first.
        EXPECT_EQ(wave->format, PcmFormat(44100, 16, 2));
        // Steps one 4-byte stereo frame at a time and stops at the end of the data chunk or of the
        // file, whichever comes first. The left sample is the little-endian pair at at and at+1,
        // joined and then cast to signed.
        for (size_t at = wave->dataOffset;
             at + 4 <= wave->dataOffset + wave->dataBytes && at + 4 <= bytes.size(); at += 4)
            result.dump.left.push_back(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)));
    }
    std::ifstream stateIn(game.PathOf("end.json"));
    // Without end.json the state stays null, and the later comparisons on it fail as checks.
    if (stateIn) result.state = nlohmann::json::parse(stateIn);
    return result;
}

// Half of full scale, as the toolkit's tones are made.
constexpr int kTonePeak = 16384;

// Starts one track after 300 ms of silence and measures around its "play" event. Nothing may be
// heard before that event, something must be heard within 5 ms after it, and a full second inside
// the tone gives both its frequency and its peak.
TEST(SoundPlay, AMusicTrackIsHeardFromItsInstructionAtItsFrequency) {
    GameFolder game;
    Put(game, "MUS/TM020.ogg", Tone(3.0, 440.0));
    SoundRun r = Play(game, R"(
        timedwait 0, 3, v0      ; 300 ms of silence first
        bgm       20, 255, 0
        stoppoint
    )",
                      "wait 2000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("music", "play");
    // The 300 ms timedwait comes before the bgm, so the play event cannot be earlier than 300 ms.
    ASSERT_GE(start, 300);
    // Makes sure the dump covers the measured second, since a clipped window would read as silence
    // or as too few crossings.
    ASSERT_GT(r.dump.left.size(), Dump::Frame(start + 1200));
    EXPECT_EQ(r.dump.Peak(0, start), 0) << "nothing before the instruction";
    EXPECT_GT(r.dump.Peak(start, start + 5), 0) << "the track starts at the instruction's time";
    // Measures a one-second window starting 100 ms into the tone. At 440 Hz it holds 440 rising
    // crossings, with 3 allowed for the window's edges.
    EXPECT_NEAR(r.dump.Crossings(start + 100, start + 1100), 440, 3);
    EXPECT_NEAR(r.dump.Peak(start + 100, start + 1100), kTonePeak, kTonePeak / 10);
    EXPECT_EQ(r.state["sound"]["music"]["track"], 20);
    EXPECT_EQ(r.state["sound"]["playing"]["music"], true);
    EXPECT_EQ(r.state["sound"]["mode"], "directsound");
}

// The fade starts 500 ms after the track. Peaks inside single steps are compared with the peak
// just before the fade: the level must be above the half-way level at 200–250 ms, below it at
// 900–950 ms, and zero after the stop event.
TEST(SoundPlay, AFadeOutFallsStepByStepAndReachesSilenceInItsTime) {
    GameFolder game;
    Put(game, "MUS/TM020.ogg", Tone(5.0, 441.0));
    SoundRun r = Play(game, R"(
        bgm        20, 255, 0
        timedwait  0, 5, v0
        bgmfadeout 10           ; 1 s: twenty steps of 50 ms
        stoppoint
    )",
                      "wait 3000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double fade = r.TimeOf("music", "fade");
    const double stop = r.TimeOf("music", "stop");
    // The fade and stop events must be 1000 to 1100 ms apart.
    EXPECT_GE(stop - fade, 1000);
    EXPECT_LE(stop - fade, 1100);
    // The 200 ms before the fade is still at full volume and serves as the reference for the step
    // levels.
    const int full = r.dump.Peak(fade - 200, fade);
    EXPECT_NEAR(full, kTonePeak, kTonePeak / 10);
    // Half-way the step at 55 % stands: VolumeScale(0, 55) = −1350, a factor of 0.211.
    const int half = r.dump.Peak(fade + 530, fade + 545);
    EXPECT_NEAR(half, full * 0.211, full * 0.02);
    EXPECT_GT(r.dump.Peak(fade + 200, fade + 250), half);
    EXPECT_LT(r.dump.Peak(fade + 900, fade + 950), half);
    EXPECT_EQ(r.dump.Peak(stop + 1, stop + 1500), 0) << "silent once stopped";
    EXPECT_EQ(r.state["sound"]["music"]["track"], 0);
}

// Track 3 is split into a 0.5 s first pass at 441 Hz in TM003.ogg and a 0.4 s loop part at 882 Hz
// in TM003L.ogg. The frequency in each window tells which part is heard.
TEST(SoundPlay, TheLoopPartFollowsTheFirstPassAndLoops) {
    GameFolder game;
    Put(game, "MUS/TM003.ogg", Tone(0.5, 441.0));
    Put(game, "MUS/TM003L.ogg", Tone(0.4, 882.0));
    SoundRun r = Play(game, R"(
        bgm       3, 255, 0
        stoppoint
    )",
                      "wait 2500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("music", "play");
    // 400 ms of 441 Hz holds 176.4 rising crossings, so the count should be about 176.
    EXPECT_NEAR(r.dump.Crossings(start + 50, start + 450), 176, 3) << "the first pass at 441 Hz";
    // From 600 ms on, only the loop part plays. A full second at 882 Hz gives 882 crossings
    // wherever the loop boundaries fall.
    EXPECT_NEAR(r.dump.Crossings(start + 600, start + 1600), 882, 6) << "then the loop part, looping";
    EXPECT_EQ(r.state["sound"]["music"]["loopPart"], true);
    const auto loops = r.run.Events("music");
    std::vector<std::pair<double, bool>> passes;
    // Keeps each "loop" event's time relative to the play event, together with whether it went
    // into the loop part.
    for (const auto& e : loops)
        if (e["what"] == "loop") passes.emplace_back(e["t"].get<double>() - start, e["loopPart"].get<bool>());
    ASSERT_GE(passes.size(), 3u) << "the loop part, then its repeats";
    // The first pass lasts 500 ms, and each 0.4 s pass of the loop part adds 400 ms, giving 500,
    // 900 and 1300.
    EXPECT_NEAR(passes[0].first, 500, 2);
    EXPECT_TRUE(passes[0].second);
    EXPECT_NEAR(passes[1].first, 900, 2) << "the 0.4 s loop part starts again";
    EXPECT_NEAR(passes[2].first, 1300, 2);
}

// Track 20 has no file, and track 21 is only the first 100 bytes of an Ogg tone. Each must leave
// one "sound" warning. There must be no music event and track 0 in the state, and the set after
// them must still run.
TEST(SoundPlay, MissingOrDamagedMusicIsAWarningAndTheGameGoesOn) {
    GameFolder game;
    Bytes damaged = Tone(0.5, 440.0);
    // Cutting the file to 100 bytes keeps the start of the stream but drops nearly all of the
    // audio.
    damaged.resize(100);
    Put(game, "MUS/TM021.ogg", damaged);
    SoundRun r = Play(game, R"(
        bgm       20, 255, 0    ; missing
        bgm       21, 255, 0    ; damaged
        set       v1, 7
        stoppoint
    )",
                      "wait idle\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    int warnings = 0;
    // Only warnings whose "what" is "sound" are counted; other warnings in the run are ignored.
    for (const auto& e : r.run.Events("warning"))
        warnings += e.value("what", "") == "sound";
    EXPECT_EQ(warnings, 2);
    EXPECT_FALSE(r.run.Has("music"));
    EXPECT_EQ(r.state["vars"][1], 7);
    EXPECT_EQ(r.state["sound"]["music"]["track"], 0);
}

// Runs with audio output off. Exactly one soundmode event must report no device and the
// "single-waveout" mode, a warning must be traced, and the script must still reach set v1, 7.
TEST(SoundPlay, WithoutADeviceTheGameIsSilentAndPlayable) {
    GameFolder game;
    Put(game, "MUS/TM020.ogg", Tone(1.0, 440.0));
    game.Scenario(AssembleScenario(R"(
        bgm       20, 255, 0
        set       v1, 7
        stoppoint
    )"));
    game.Write();
    RunOptions options;
    options.inputScript = "wait idle\nstate end.json\n";
    // No audioDumpPath is set here, so no dump is read. The checks rest on the events and the
    // saved state alone.
    options.configure = [](platform::headless::HeadlessConfig& c) { c.audioOutput = false; };
    RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto modes = run.Events("soundmode");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]["device"], false);
    EXPECT_EQ(modes[0]["mode"], "single-waveout");
    EXPECT_TRUE(run.Has("warning"));
    std::ifstream in(game.PathOf("end.json"));
    const auto state = nlohmann::json::parse(in);
    EXPECT_EQ(state["vars"][1], 7);
    EXPECT_EQ(state["sound"]["device"], false);
}

}  // namespace
}  // namespace tsumugi::test

namespace tsumugi::test {
namespace {

// A game with one voice archive "VOICE\CH01.SUD" of the given clips, listed in "VOICE.LST".
std::vector<uint64_t> PutVoices(GameFolder& game, const std::vector<Bytes>& clips) {
    // Builds one voice archive from the clips and a list that names it. Returns the offsets the
    // builder reports, or an empty vector after recording the error when either step fails.
    std::string error;
    auto archive = tool::BuildVoiceArchive(clips, error);
    EXPECT_TRUE(archive.has_value()) << error;
    // The list names the archive with a backslash path, while the file itself is written below
    // with a slash into VOICE/.
    auto list = tool::MakeVoiceList({"VOICE\\CH01.SUD"}, error);
    EXPECT_TRUE(list.has_value()) << error;
    // Without both pieces nothing is written, so the game has no voices and the test fails on the
    // voice events it expects.
    if (!archive || !list) return {};
    Put(game, "VOICE/CH01.SUD", archive->bytes);
    EXPECT_TRUE(game.WriteFile("VOICE.LST", *list));
    return archive->offsets;
}

// The msg carries voice "V001" and the "W0" operand, and the clip is 0.6 s of mono at 660 Hz. Its
// end event must come 600 ms after its start, and the page event must come no earlier than that
// end.
TEST(SoundPlay, AWaitedVoiceHoldsThePageUntilItsClipEnds) {
    GameFolder game;
    PutVoices(game, {Tone(0.6, 660.0, 1)});
    SoundRun r = Play(game, R"(
        msg       "N0", "V001"(0, 0), "こんにちは", "W0", "M"
        stoppoint
    )",
                      "wait 2000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("voice", "start");
    const double end = r.TimeOf("voice", "end");
    EXPECT_NEAR(end - start, 600, 5) << "the end notice comes when the clip has played out";
    const auto pages = r.run.Events("page");
    ASSERT_FALSE(pages.empty());
    const double page = pages[0]["t"].get<double>();
    EXPECT_GE(page, end) << "the page does not end while the voice speaks";
    EXPECT_LE(page, end + 300) << "the wait looks every 100 ms and waits one slice more";
    // 500 ms of the 660 Hz clip gives 330 rising crossings.
    EXPECT_NEAR(r.dump.Crossings(start + 50, start + 550), 330, 3);
    EXPECT_EQ(r.dump.Peak(end + 5, end + 500), 0);
    EXPECT_EQ(r.state["sound"]["voice"]["speaker"], "01");
    EXPECT_EQ(r.state["sound"]["voice"]["playing"], false);
}

// Uses the same clip and message without "W0". The page event must then come before the voice's
// end event.
TEST(SoundPlay, WithoutAVoiceWaitThePageEndsWhileTheVoiceSpeaks) {
    GameFolder game;
    PutVoices(game, {Tone(0.6, 660.0, 1)});
    SoundRun r = Play(game, R"(
        msg       "N0", "V001"(0, 0), "こんにちは", "M"
        stoppoint
    )",
                      "wait 2000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto pages = r.run.Events("page");
    ASSERT_FALSE(pages.empty());
    EXPECT_LT(pages[0]["t"].get<double>(), r.TimeOf("voice", "end"));
}

// Plays a 3 s clip under W0 and clicks at 800 ms of input. The stop must come 500 to 1000 ms after
// the start, with sound before the stop, silence after it, and no "end" event.
TEST(SoundPlay, AClickThatSkipsTheVoiceWaitStopsTheVoice) {
    GameFolder game;
    PutVoices(game, {Tone(3.0, 660.0, 1)});
    SoundRun r = Play(game, R"(
        msg       "N0", "V001"(0, 0), "こんにちは", "W0", "M"
        stoppoint
    )",
                      "wait 800\nclick 400 300\nwait 2000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("voice", "start");
    const double stop = r.TimeOf("voice", "stop");
    // The voice starts some time into the run, so the click lands less than 800 ms after the
    // start; the lower bound of 500 allows for that.
    EXPECT_GT(stop, start + 500);
    EXPECT_LT(stop, start + 1000) << "the click, not the clip's end, stopped it";
    EXPECT_GT(r.dump.Peak(start + 100, stop - 5), 0);
    EXPECT_EQ(r.dump.Peak(stop + 1, stop + 1500), 0) << "nothing of the clip is heard after the stop";
    for (const auto& e : r.run.Events("voice"))
        EXPECT_NE(e["what"], "end") << "a stopped voice has no end";
}

TEST(SoundPlay, ASpeakerSwitchedOffIsNotHeardAndItsPageDoesNotWait) {
    GameFolder game;
    game.Setting(OptionKey::VOLUMEC01, 1, 0);
    PutVoices(game, {Tone(1.0, 660.0, 1)});
    SoundRun r = Play(game, R"(
        msg       "N0", "V001"(0, 0), "こんにちは", "W0", "M"
        stoppoint
    )",
                      "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    for (const auto& e : r.run.Events("voice"))
        EXPECT_NE(e["what"], "start");
    EXPECT_EQ(r.dump.Peak(0, 1500), 0);
    EXPECT_EQ(r.state["sound"]["voice"]["muted"], true);
}

// Track 20 plays, and after 300 ms a message brings a 0.6 s silent voice. Every peak measured is
// therefore the music alone: full before the voice, lowered during it, and full again 400–600 ms
// after it ends.
TEST(SoundPlay, MusicIsLoweredWhileAVoicePlaysAndRisesAfterIt) {
    GameFolder game;
    Put(game, "MUS/TM020.ogg", Tone(5.0, 441.0));
    PutVoices(game, {Tone(0.6, 0.0, 1)});  // a silent clip: only the music is heard
    // The page waits for the player while the voice speaks, so its end raises the music at once.
    SoundRun r = Play(game, R"(
        bgm       20, 255, 0
        timedwait 0, 3, v0
        msg       "N0", "V001"(0, 0), "こんにちは", "M"
        stoppoint
    )",
                      "wait 2500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("voice", "start");
    const double end = r.TimeOf("voice", "end");
    // The 200 ms before the voice starts is the unlowered reference.
    const int full = r.dump.Peak(start - 200, start);
    EXPECT_NEAR(full, kTonePeak, kTonePeak / 10);
    // VOLUMEDWN 50: VolumeScale(0, 50) = −1500, a factor of 0.178.
    EXPECT_NEAR(r.dump.Peak(start + 50, end - 50), full * 0.178, full * 0.01);
    EXPECT_NEAR(r.dump.Peak(end + 400, end + 600), full, full / 50) << "back to full after five steps";
    EXPECT_EQ(r.state["sound"]["music"]["lowered"], false);
}

// One option pair with the amplitude factor it should give. The factor is the ratio of the peak
// under these options to the peak at VOLUMEMUS 0 and VOLUMEALL 100.
struct VolumeCase {
    const char* name;
    long music;   // VOLUMEMUS
    long master;  // VOLUMEALL
    double factor;
};

class MusicVolume : public ::testing::TestWithParam<VolumeCase> {};

// Runs the same game twice, first with the case's options and then at full volume, and compares
// the two peaks over the same window.
TEST_P(MusicVolume, ScalesTheSamplesByTheOptionsFactor) {
    const VolumeCase& c = GetParam();
    GameFolder game;
    // Setting returns the folder, so the two options chain.
    game.Setting(OptionKey::VOLUMEMUS, c.music).Setting(OptionKey::VOLUMEALL, c.master);
    Put(game, "MUS/TM020.ogg", Tone(2.0, 441.0));
    SoundRun reference = Play(game, "bgm 20, 255, 0\nstoppoint\n", "wait 1000\n");
    // The second Play rewrites the same folder with full-volume options; the reference run has
    // already finished.
    game.Setting(OptionKey::VOLUMEMUS, 0).Setting(OptionKey::VOLUMEALL, 100);
    SoundRun full = Play(game, "bgm 20, 255, 0\nstoppoint\n", "wait 1000\n");
    // Both windows are placed by the reference run's play event. The comparison therefore relies
    // on the track starting at the same virtual time in both runs.
    const double start = reference.TimeOf("music", "play");
    const int heard = reference.dump.Peak(start + 100, start + 900);
    const int loud = full.dump.Peak(start + 100, start + 900);
    // A full-volume peak above half the tone's level gives the ratio a meaningful base.
    ASSERT_GT(loud, kTonePeak / 2);
    // The tolerance is 0.5 % of the full peak plus 2. For example, with loud 16384 and factor
    // 0.316228, heard must be about 5181 within about 84.
    EXPECT_NEAR(heard, loud * c.factor, loud * 0.005 + 2);
}

// The factor of VolumeScale(VOLUMEMUS, VOLUMEALL) hundredths of a decibel.
INSTANTIATE_TEST_SUITE_P(Options, MusicVolume,
                         ::testing::Values(VolumeCase{"Full", 0, 100, 1.0},
                                           VolumeCase{"MusicMinus1000", -1000, 100, 0.316228},
                                           VolumeCase{"MasterHalf", 0, 50, 0.177828},
                                           VolumeCase{"BothLowered", -1000, 50, 0.1},
                                           VolumeCase{"Lowest", -3000, 100, 0.0316228}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test

namespace tsumugi::test {
namespace {

// A 16-bit mono PCM WAV file of a sine tone at half of full scale.
Bytes WaveTone(double seconds, double hz, uint32_t rate = 44100) {
    // Counts the samples of the single channel. For example, 0.2 s at 44100 Hz gives 8820 samples,
    // or 17640 data bytes.
    const size_t n = static_cast<size_t>(seconds * rate);
    Bytes b;
    // Writes numbers little-endian, as RIFF stores them: put16(0x1234) appends 0x34 then 0x12.
    // put32 writes the low half, then the high half.
    auto put16 = [&b](uint32_t v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // Appends a four-character chunk tag without its terminating zero.
    auto text = [&b](const char* s) { b.insert(b.end(), s, s + 4); };
    text("RIFF");
    // The RIFF size counts everything after this field. "WAVE", the 24-byte fmt chunk and the
    // 8-byte data header make 36, and the sample bytes are added to that.
    put32(static_cast<uint32_t>(36 + n * 2));
    text("WAVE");
    text("fmt ");
    // Writes a 16-byte format chunk: PCM tag 1, one channel, the rate, rate × 2 bytes per second,
    // block align 2 and 16 bits.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    text("data");
    put32(static_cast<uint32_t>(n * 2));
    // Each sample is 16384·sin(2π·hz·i/rate), truncated to int16_t and stored as its
    // two's-complement bit pattern. 16384 equals kTonePeak, so the two tone makers share one
    // level.
    for (size_t i = 0; i < n; ++i)
        put16(
            static_cast<uint16_t>(static_cast<int16_t>(16384 * std::sin(2 * M_PI * hz * double(i) / rate))));
    return b;
}

// TW001.wav lasts 0.2 s, and "se 1, 3, 1" plays it three times and waits. The se end must
// therefore come 600 ms after play, and only then may set v1, 5 run.
TEST(SoundPlay, AnEffectPlayedThreeTimesIsHeardThreeTimesAndItsWaitHoldsTheScript) {
    GameFolder game;
    Put(game, "SND/TW001.wav", WaveTone(0.2, 441.0));
    SoundRun r = Play(game, R"(
        se        1, 3, 1       ; three times, waited for
        set       v1, 5
        stoppoint
    )",
                      "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("se", "play");
    const double end = r.TimeOf("se", "end");
    EXPECT_NEAR(end - start, 600, 5);
    // Each 0.2 s pass at 441 Hz holds 88.2 crossings, so three passes give about 264. The window
    // runs 100 ms past the end to show that nothing follows.
    EXPECT_NEAR(r.dump.Crossings(start, end + 100), 3 * 88, 3) << "three passes of 0.2 s at 441 Hz";
    // Sound just before the end event shows that the end is not reported early.
    EXPECT_GT(r.dump.Peak(end - 30, end - 5), 0);
    EXPECT_EQ(r.dump.Peak(end + 5, end + 800), 0);
    EXPECT_EQ(r.state["vars"][1], 5);
    EXPECT_EQ(r.state["sound"]["se"]["number"], 0);
}

// A 0.1 s effect is set to loop with 255 and stopped by "se 0, 0, 0" after a 700 ms wait. The
// crossing count over the whole time shows the passes joined without a gap.
TEST(SoundPlay, AnEndlessEffectPlaysUntilTheScenarioStopsIt) {
    GameFolder game;
    Put(game, "SND/TW002.wav", WaveTone(0.1, 441.0));
    SoundRun r = Play(game, R"(
        se        2, 255, 0
        timedwait 0, 7, v0
        se        0, 0, 0
        stoppoint
    )",
                      "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("se", "play");
    const double stop = r.TimeOf("se", "stop");
    EXPECT_GE(stop - start, 700);
    // At 441 Hz the count is 0.441 per millisecond, so 700 ms of play gives about 309.
    EXPECT_NEAR(r.dump.Crossings(start, stop), (stop - start) * 0.441, 3) << "it looped without a gap";
    EXPECT_EQ(r.dump.Peak(stop + 1, stop + 600), 0);
    for (const auto& e : r.run.Events("se"))
        EXPECT_NE(e["what"], "end") << "a stopped effect has no end";
}

// A 4 s voice effect plays under a silent voice clip. The vse duck event must come with the voice
// start, the effect must be at zero for the voice's length, and its full peak must return 400–600
// ms after the voice ends.
TEST(SoundPlay, AVoiceEffectFallsSilentUnderAVoiceAndComesBackAfterIt) {
    GameFolder game;
    Put(game, "VSE/TV001.OGG", Tone(4.0, 441.0));
    PutVoices(game, {Tone(0.6, 0.0, 1)});  // a silent clip: only the voice effect is heard
    SoundRun r = Play(game, R"(
        vse       1, 255, 0
        timedwait 0, 3, v0
        msg       "N0", "V001"(0, 0), "こんにちは", "M"
        stoppoint
    )",
                      "wait 2500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const double start = r.TimeOf("voice", "start");
    const double end = r.TimeOf("voice", "end");
    EXPECT_GE(r.TimeOf("vse", "duck"), start - 1);
    EXPECT_NEAR(r.dump.Peak(start - 200, start - 1), kTonePeak, kTonePeak / 10);
    EXPECT_EQ(r.dump.Peak(start + 5, end - 5), 0) << "silent while the voice speaks";
    EXPECT_NEAR(r.dump.Peak(end + 400, end + 600), kTonePeak, kTonePeak / 10) << "back after five steps";
}

}  // namespace
}  // namespace tsumugi::test

namespace tsumugi::test {
namespace {

// Holds the run result and the dump's left channel; this run saves no state.
struct FocusRun {
    RunResult run;
    Dump dump;
};

// Plays a 4 s track and takes the focus away between the first and second 1000 ms waits, then
// gives it back. muteInBackground chooses whether the lost focus silences the sound.
FocusRun PlayWithFocusLost(bool muteInBackground) {
    GameFolder game;
    Put(game, "MUS/TM020.ogg", Tone(4.0, 441.0));
    game.Scenario(AssembleScenario("bgm 20, 255, 0\nstoppoint\n"));
    game.Write();
    const std::string dumpPath = game.PathOf("mix.wav");
    RunOptions options;
    options.inputScript = "wait 1000\nfocus off\nwait 1000\nfocus on\nwait 1000\n";
    options.muteInBackground = muteInBackground;
    options.configure = [&](platform::headless::HeadlessConfig& c) { c.audioDumpPath = dumpPath; };
    FocusRun r;
    r.run = RunHeadless(game.Path(), options);
    std::ifstream in(dumpPath, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    // Frames are read from the data chunk's start to the end of the file, without checking the
    // format. A dump that does not parse leaves the channel empty.
    if (const auto wave = ParseWave(bytes, error))
        for (size_t at = wave->dataOffset; at + 4 <= bytes.size(); at += 4)
            r.dump.left.push_back(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)));
    return r;
}

// Runs the same focus script twice. Without muteInBackground, the tone must go on while unfocused
// and no soundmute may be traced. With it, the dump must be silent between the two soundmute
// events.
TEST(SoundPlay, TheSoundPlaysOnWithoutTheFocusUnlessAskedToFallSilent) {
    const FocusRun kept = PlayWithFocusLost(false);
    ASSERT_EQ(kept.run.exitCode, 0) << kept.run.failure;
    // This window lies inside the unfocused stretch, which starts after the first 1000 ms of
    // input.
    EXPECT_NEAR(kept.dump.Peak(1200, 1900), kTonePeak, kTonePeak / 10) << "the default keeps playing";
    EXPECT_FALSE(kept.run.Has("soundmute"));

    const FocusRun muted = PlayWithFocusLost(true);
    ASSERT_EQ(muted.run.exitCode, 0) << muted.run.failure;
    const auto mutes = muted.run.Events("soundmute");
    // Exactly two soundmute events are expected: one when the focus goes and one when it returns.
    ASSERT_EQ(mutes.size(), 2u);
    const double off = mutes[0]["t"].get<double>(), on = mutes[1]["t"].get<double>();
    EXPECT_EQ(mutes[0]["muted"], true);
    EXPECT_EQ(mutes[1]["muted"], false);
    EXPECT_NEAR(muted.dump.Peak(off - 300, off - 1), kTonePeak, kTonePeak / 10);
    EXPECT_EQ(muted.dump.Peak(off + 1, on - 1), 0);
    EXPECT_NEAR(muted.dump.Peak(on + 1, on + 500), kTonePeak, kTonePeak / 10) << "back with the focus";
    // The track went on in time while unheard: both runs play the same samples after the focus is back.
    for (size_t i = Dump::Frame(on + 10); i < Dump::Frame(on + 400); ++i)
        ASSERT_EQ(muted.dump.left[i], kept.dump.left[i]) << "frame " << i;
}

}  // namespace
}  // namespace tsumugi::test

namespace tsumugi::test {
namespace {

// Describes the music state expected after a scenario: the track and loops in the state, whether
// music plays, and how many play and stop events the run traced.
struct MusicRuleCase {
    const char* name;
    const char* scenario;
    long bgm;  // the option BGM (2: music off)
    int track, loops;
    bool playing;
    int plays;  // "play" events
    int stops;  // "stop" events
};

class MusicRule : public ::testing::TestWithParam<MusicRuleCase> {};

// Tracks 20 (441 Hz) and 19 (660 Hz) exist. Each case's scenario runs under its BGM option for
// 1500 ms, and the state and music events are then compared with the case.
TEST_P(MusicRule, LeavesTheMusicStateTheRulesSay) {
    const MusicRuleCase& c = GetParam();
    GameFolder game;
    game.Setting(OptionKey::BGM, c.bgm);
    Put(game, "MUS/TM020.ogg", Tone(3.0, 441.0));
    Put(game, "MUS/TM019.ogg", Tone(3.0, 660.0));
    SoundRun r = Play(game, std::string(c.scenario) + "\nstoppoint\n", "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.state["sound"]["music"]["track"], c.track);
    EXPECT_EQ(r.state["sound"]["music"]["loops"], c.loops);
    EXPECT_EQ(r.state["sound"]["playing"]["music"], c.playing);
    int plays = 0, stops = 0;
    // Each comparison adds 1 when it is true. For example, "bgm 20" then "bgm 19" gives plays 2
    // and stops 1.
    for (const auto& e : r.run.Events("music")) {
        plays += e["what"] == "play";
        stops += e["what"] == "stop";
    }
    EXPECT_EQ(plays, c.plays);
    EXPECT_EQ(stops, c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, MusicRule,
    ::testing::Values(
        // The track already playing is not started again: only its loop count changes.
        MusicRuleCase{"SameTrackAgainKeepsPlaying", "bgm 20, 255, 0\nbgm 20, 1, 0", 1, 20, 1, true, 1, 0},
        // Music off: the track is remembered with its loops so that switching music on can start it.
        MusicRuleCase{"MusicOffRemembersTheTrack", "bgm 20, 255, 0", 2, 20, 255, false, 0, 0},
        // A fade-out of two steps is the quick one: the track stops at once.
        MusicRuleCase{"ShortFadeOutStopsAtOnce", "bgm 20, 255, 0\nbgmfadeout 1", 1, 0, 0, false, 1, 1},
        // A cross-fade with nothing playing fades the new track in.
        MusicRuleCase{"CrossFadeFromSilenceFadesIn", "bgmcross 19, 255, 0, 10, 4", 1, 19, 255, true, 1, 0},
        // A cross-fade fades the old track out, then the new one in.
        MusicRuleCase{"CrossFadeReplacesTheTrack", "bgm 20, 255, 0\nbgmcross 19, 255, 0, 4, 4", 1, 19, 255,
                      true, 2, 1},
        // Another track replaces the one playing.
        MusicRuleCase{"AnotherTrackReplacesIt", "bgm 20, 255, 0\nbgm 19, 2, 0", 1, 19, 2, true, 2, 1},
        // Track 0 stops the music.
        MusicRuleCase{"TrackZeroStops", "bgm 20, 255, 0\nbgm 0, 0, 0", 1, 0, 0, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test

// ---------------------------------------------------------------------------------------------------
// The voice extras: the per-character settings, random voices, system voices, the name plate's replay
// button, and the sound while fast-forwarding.

namespace tsumugi::test {
namespace {

// The later "charvoice 2, 3" replaces the 7, and 65535 lands at index 0. The settings therefore
// read 65535, 0, 3, 0, with the untouched entries at 0.
TEST(SoundPlay, TheFourCharacterVoiceSettingsKeepWhatTheScenarioGives) {
    GameFolder game;
    SoundRun r = Play(game, "charvoice 2, 7\ncharvoice 0, 65535\ncharvoice 2, 3\nstoppoint\n", "wait idle\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.state["sound"]["voice"]["settings"], nlohmann::json::array({65535, 0, 3, 0}));
    EXPECT_EQ(r.run.Events("voice").size(), 3u) << "each change is traced";
}

TEST(SoundPlay, BadVoiceOperandsStopTheScenarioWithAMessage) {
    // Each source runs in a fresh game folder. An operand out of range must end the scenario with
    // one "stop" event whose reason contains the message, while the run itself still exits with 0.
    for (const auto& [source, message] :
         {std::pair{"charvoice 4, 1\nstoppoint\n", "voice setting 4 is outside 0..3"},
          std::pair{"set v0, 3\nset v5, 1\nsysvoice 0, v0, v5\nstoppoint\n", "group 3 number 1 is outside"},
          std::pair{"set v5, 7\nsysvoice 1, v0, v5\nstoppoint\n", "group 0 number 7 is outside"}}) {
        GameFolder game;
        SoundRun r = Play(game, source, "wait idle\n");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
        const auto stops = r.run.Events("stop");
        ASSERT_EQ(stops.size(), 1u) << source;
        // value("reason", "") gives an empty string when the field is missing. find then fails,
        // and the event is printed.
        EXPECT_NE(stops[0].value("reason", "").find(message), std::string::npos) << stops[0].dump();
        EXPECT_FALSE(r.run.Has("sysvoice")) << "nothing was played or copied";
    }
}

// Writes four sets with one line each, set n at 441·n Hz, so the frequency heard shows which set
// was picked.
TEST(SoundPlay, ARandomVoiceOfTheKindIsHeardAndTheScenarioWaitsForIt) {
    GameFolder game;
    // Kind 1 picks one of the sets 1..4: "VoiceS\S<set>0001.wav".
    for (int set = 1; set <= 4; ++set)
        Put(game, "VoiceS/S" + std::to_string(set) + "0001.wav", WaveTone(0.5, 441.0 * set));
    SoundRun r = Play(game, "randomvoice 1\nset v1, 5\nstoppoint\n", "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto picks = r.run.Events("voice");
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0]["what"], "random");
    const std::string file = picks[0]["file"];
    // The reported name must have the length of "VoiceS\S10001.wav", 17 characters, which fixes
    // the set digit at index 8. "VoiceS" fills indexes 0–5, the backslash 6 and "S" 7.
    ASSERT_EQ(file.size(), std::string("VoiceS\\S10001.wav").size()) << file;
    const int set = file[8] - '0';
    ASSERT_GE(set, 1);
    ASSERT_LE(set, 4);
    EXPECT_EQ(file.substr(9), "0001.wav");
    const double start = picks[0]["t"].get<double>();
    // The random voice's end is traced as an se event.
    const double end = r.TimeOf("se", "end");
    EXPECT_NEAR(end - start, 500, 5) << "the line plays to its end";
    // 400 ms at 441·set Hz is measured. For example, set 2 gives 0.4 × 882 = 352.8 crossings.
    EXPECT_NEAR(r.dump.Crossings(start + 50, start + 450), 0.4 * 441 * set, 3) << "the chosen set's line";
    EXPECT_EQ(r.state["vars"][1], 5) << "the scenario went on after the line";
    EXPECT_EQ(r.state["sound"]["se"]["number"], 0);
}

TEST(SoundPlay, ARandomVoiceIsNotHeardWithVoicesOff) {
    GameFolder game;
    // With the VOICE option at 1, randomvoice 2 must still trace exactly one pick, marked as not
    // played, and the dump must stay silent.
    game.Setting(OptionKey::VOICE, 1);
    for (int set = 1; set <= 4; ++set)
        Put(game, "VoiceS/S" + std::to_string(set) + "0001.wav", WaveTone(0.5, 441.0));
    SoundRun r = Play(game, "randomvoice 2\nstoppoint\n", "wait 1000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto picks = r.run.Events("voice");
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0]["played"], false);
    EXPECT_EQ(r.dump.Peak(0, 1000), 0);
}

TEST(SoundPlay, ASystemVoiceIsPlayedAtTheVoiceVolumeAndWaitedFor) {
    GameFolder game;
    // Group 2 (in v0, the selection variable), number 1: file number 13 of set 0.
    Put(game, "TEST/SYSVOICE/S00213.wav", WaveTone(0.4, 441.0));
    // sysvoice 0 takes the group from v0 and the number from v5, plays the file and waits. The se
    // end must come 400 ms after play, and 300 ms of 441 Hz gives 132.3 crossings.
    SoundRun r =
        Play(game, "set v0, 2\nset v5, 1\nsysvoice 0, v0, v5\nset v1, 9\nstoppoint\n", "wait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto plays = r.run.Events("sysvoice");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["what"], "play");
    EXPECT_EQ(plays[0]["file"], "TEST\\SYSVOICE\\S00213.wav");
    const double start = plays[0]["t"].get<double>();
    EXPECT_NEAR(r.TimeOf("se", "end") - start, 400, 5);
    EXPECT_NEAR(r.dump.Crossings(start + 50, start + 350), 0.3 * 441, 3);
    EXPECT_EQ(r.state["vars"][1], 9);
}

TEST(SoundPlay, AMissingSystemVoiceIsAWarningAndDoesNotHoldTheGame) {
    GameFolder game;
    // No system voice files exist. sysvoice 0 (play) and sysvoice 1 (copy) must each leave a
    // warning and must not hold the script. Only play events may be traced under sysvoice.
    SoundRun r =
        Play(game, "set v5, 1\nsysvoice 0, v0, v5\nset v1, 9\nsysvoice 1, v0, v5\nset v2, 4\nstoppoint\n",
             "wait idle\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_GE(r.run.Events("warning").size(), 2u) << "the play and the copy are both told";
    EXPECT_EQ(r.state["vars"][1], 9);
    EXPECT_EQ(r.state["vars"][2], 4) << "a failed copy claims nothing and the script goes on";
    for (const auto& e : r.run.Events("sysvoice"))
        EXPECT_EQ(e["what"], "play");
}

// One row of the register table: the group and number operands, the file they name, the events it
// is recorded for, and the message shown.
struct RegisterCase {
    const char* name;
    int group;
    int number;
    const char* file;                 // the voice's own name
    std::vector<std::string> events;  // the desktop events it is recorded for
    const char* message;              // what the message window says
};
class SystemVoiceRegister : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(SystemVoiceRegister, CopiesIntoTheUserSoundFolderRecordsTheEventAndSaysSo) {
    const RegisterCase& c = GetParam();
    GameFolder game;
    const Bytes voice = WaveTone(0.3, 441.0);
    Put(game, std::string("TEST/SYSVOICE/") + c.file, voice);
    // The user sound folder is a path inside the game folder. It is passed through
    // TSUMUGI_SOUND_DIR for this run only and removed afterwards.
    const std::string sounds = game.PathOf("user-sounds");
    ::setenv("TSUMUGI_SOUND_DIR", sounds.c_str(), 1);
    // The input waits until idle, saves told.json while the message waits, clicks, then waits
    // again. Play then saves end.json after that.
    SoundRun r = Play(game,
                      "set v0, " + std::to_string(c.group) + "\nset v5, " + std::to_string(c.number) +
                          "\nsysvoice 1, v0, v5\nset v1, 9\nstoppoint\n",
                      "wait idle\nstate told.json\nclick 400 300\nwait idle\n");
    ::unsetenv("TSUMUGI_SOUND_DIR");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    std::ifstream copy(sounds + "/" + c.file, std::ios::binary);
    ASSERT_TRUE(copy) << "the copy is in the user's sound folder";
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>()), voice);
    std::vector<std::string> recorded;
    for (const auto& e : r.run.Events("sysvoice"))
        if (e["what"] == "register") recorded = e["events"].get<std::vector<std::string>>();
    EXPECT_EQ(recorded, c.events);
    std::ifstream toldIn(game.PathOf("told.json"));
    ASSERT_TRUE(toldIn);
    const auto told = nlohmann::json::parse(toldIn);
    // Compares the first line of the page text the message window showed.
    EXPECT_EQ(told["message"]["pageText"][0], c.message);
    EXPECT_EQ(told["vars"][1], 0) << "the script waits for the player's click after the message";
    EXPECT_EQ(r.state["vars"][1], 9) << "the click went on with the next instruction";
    EXPECT_EQ(r.dump.Peak(0, 2000), 0) << "registering plays nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemVoiceRegister,
    ::testing::Values(RegisterCase{"Start", 0, 1, "S00201.wav", {"SystemStart"}, "登録しました。"},
                      RegisterCase{
                          "RestoreBoth", 1, 6, "S00212.wav", {"RestoreUp", "RestoreDown"}, "登録しました。"},
                      RegisterCase{"NoEvent", 2, 4, "S00216.wav", {}, "ファイルをコピーしました。"}),
    [](const auto& info) { return std::string(info.param.name); });

// A small bar-button picture whose voice-replay cell is one opaque colour.
constexpr uint32_t kReplayCell = 0xFFC03070u;
// Fills a 440×40 picture with one colour and overwrites the cell at x 400–439, y 0–19 with
// kReplayCell. Pixels are row-major, so (x, y) sits at y·440 + x.
ArgbImage BarButtonsPicture() {
    ArgbImage image = tool::SolidArgb(440, 40, 0xFF405080u);
    for (int y = 0; y < 20; ++y)
        for (int x = 400; x < 440; ++x)
            image.pixels[static_cast<size_t>(y) * 440 + static_cast<size_t>(x)] = kReplayCell;
    return image;
}

// The button's centre on the screen: the standard definition's window stands at (0, 440) and the plate
// at (8, 8) in it.
constexpr int kReplayX = 8 + kVoiceButton.x + kVoiceButton.width / 2;
// Adds the window's 440 and the plate's 8 to the button's top, plus half its height, giving its
// vertical centre.
constexpr int kReplayY = 440 + 8 + kVoiceButton.y + kVoiceButton.height / 2;

// Writes the message-window pictures and CG/WAKUB.PNG into the folder, then assembles and runs the
// scenario through Play.
SoundRun PlayWithPlate(GameFolder& game, const std::string& scenario, const std::string& input) {
    WriteMessagePictures(game.Path());
    WritePng(std::filesystem::path(game.PathOf("CG")) / "WAKUB.PNG", BarButtonsPicture());
    return Play(game, scenario, input);
}

// A pixel of the game area in the last presented frame (which has the menu strip above the game area).
uint32_t FramePixel(const SoundRun& r, int x, int y) {
    // The frame holds the menu strip's rows above the game area, so y is shifted by MenuBarHeight
    // before the row-major index is taken.
    const auto& p = *r.run.platform;
    const auto& frame = p.LastFrame();
    const size_t at = static_cast<size_t>(y + p.MenuBarHeight()) * static_cast<size_t>(p.FrameWidth()) +
                      static_cast<size_t>(x);
    // An index past the frame gives 0, which differs from kReplayCell's opaque colour.
    return at < frame.size() ? frame[at] : 0;
}

// A 0.5 s voice plays on the "N1" page. After it ends, the state must offer a replay and the frame
// must show the button's colour at its centre. A click there must replay the clip, leave the page
// where it is, and be traced as one bar-button input.
TEST(SoundPlay, TheNamePlateOffersTheVoiceAgainAndAClickOnItReplaysIt) {
    GameFolder game;
    PutVoices(game, {Tone(0.5, 660.0, 1)});
    SoundRun r = PlayWithPlate(game, R"(
        font      0, 24, 400
        msg       "N1", "V001"(0, 0), "こんにちは", "M"
        stoppoint
    )",
                               "wait 1000\nstate before.json\nclick " + std::to_string(kReplayX) + " " +
                                   std::to_string(kReplayY) + "\nwait 1000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    std::ifstream beforeIn(game.PathOf("before.json"));
    ASSERT_TRUE(beforeIn);
    const auto before = nlohmann::json::parse(beforeIn);
    EXPECT_EQ(before["sound"]["voice"]["replay"], true);
    EXPECT_EQ(before["sound"]["voice"]["playing"], false) << "the first playing has ended";
    EXPECT_EQ(FramePixel(r, kReplayX, kReplayY), kReplayCell) << "the button is drawn in the plate";
    std::vector<std::string> steps;
    double replay = -1;
    for (const auto& e : r.run.Events("voice")) {
        steps.push_back(e["what"]);
        if (e["what"] == "replay") replay = e["t"].get<double>();
    }
    // Lists the voice events in trace order: the msg's play, the clip's start and end, then the
    // click's replay with a second start and end.
    EXPECT_EQ(steps, (std::vector<std::string>{"play", "start", "end", "replay", "start", "end"}));
    ASSERT_GT(replay, 0);
    // 400 ms of 660 Hz after the replay gives 264 crossings.
    EXPECT_NEAR(r.dump.Crossings(replay + 50, replay + 450), 0.4 * 660, 3) << "the clip is heard again";
    EXPECT_EQ(r.state["message"]["pageText"][0], "こんにちは") << "the click did not advance the page";
    int buttons = 0;
    for (const auto& e : r.run.Events("input")) {
        if (e["what"] != "bar button") continue;
        ++buttons;
        EXPECT_EQ(e["button"], 101);
    }
    EXPECT_EQ(buttons, 1);
}

// Runs two variants. With the speaker switched off, a click at the button's place after the voice
// must replay nothing. With it on, a click moves to the voiceless "N2" page first. In both, there
// must be no replay state, no button colour and no replay event.
TEST(SoundPlay, TheReplayButtonGoesWithTheNextSpeakerAndWithASpeakerSwitchedOff) {
    for (const bool switchedOff : {false, true}) {
        GameFolder game;
        if (switchedOff) game.Setting(OptionKey::VOLUMEC01, 1, 0);
        PutVoices(game, {Tone(0.3, 660.0, 1)});
        const std::string scenario = switchedOff ? R"(
            font      0, 24, 400
            msg       "N1", "V001"(0, 0), "こんにちは", "M"
            stoppoint
        )"
                                                 : R"(
            font      0, 24, 400
            msg       "N1", "V001"(0, 0), "こんにちは", "M"
            msg       "N2", "さようなら", "M"
            stoppoint
        )";
        // Both variants click at the button's centre; only the variant with the voice on first
        // clicks the middle of the screen to turn the page.
        const std::string click = "click " + std::to_string(kReplayX) + " " + std::to_string(kReplayY) + "\n";
        SoundRun r =
            PlayWithPlate(game, scenario,
                          switchedOff ? "wait 800\n" + click + "wait 800\n"
                                      : "wait 800\nclick 400 300\nwait 800\n" + click + "wait 800\n");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
        EXPECT_EQ(r.state["sound"]["voice"]["replay"], false) << switchedOff;
        EXPECT_NE(FramePixel(r, kReplayX, kReplayY), kReplayCell) << "no button in the plate";
        for (const auto& e : r.run.Events("voice"))
            EXPECT_NE(e["what"], "replay");
    }
}

// Page 2 is read on the second pass, so the skip started on page 1 runs through it; what the scenario
// asks for meanwhile is only recorded, and the unread page 3 ends the skip and brings it in.
const char kSkipSoundScenario[] = R"(
        font    0, 24, 400
        bgm     20, 255, 0
start:
        msgno   1
        msg     "N0", "一ページ目", "M"
        msgno   2
        se      1, 1, 0
        vse     1, 255, 0
        msg     "N1", "V001"(0, 0), "二ページ目", "M"
        if      v1 == 1
        jump    first_pass
        bgm     19, 255, 0
        msgno   3
        msg     "N0", "三ページ目", "M"
        stoppoint
first_pass:
        vse     0, 0, 0
        set     v1, 1
        jump    start
)";

TEST(SoundPlay, WhileSkippingSoundIsOnlyRecordedAndTheSkipsEndBringsItIn) {
    GameFolder game;
    // Applies the SPEED option at 0 for this run.
    game.Setting(OptionKey::SPEED, 0);
    Put(game, "MUS/TM020.ogg", Tone(6.0, 441.0));
    Put(game, "MUS/TM019.ogg", Tone(6.0, 660.0));
    Put(game, "SND/TW001.wav", WaveTone(0.3, 882.0));
    Put(game, "VSE/TV001.OGG", Tone(2.0, 220.0, 1));
    PutVoices(game, {Tone(0.3, 550.0, 1)});
    // The input turns the pages of the first pass, then sends the menu command and waits. The skip
    // then runs as the scenario's own comment describes.
    SoundRun r = Play(game, kSkipSoundScenario,
                      "wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nmenu 32920\nwait 1\n"
                      "wait idle\nwait 1500\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    double skipStart = -1, skipEnd = -1;
    for (const auto& e : r.run.Events("mode")) {
        // The first "skip" mode event opens the skip, and the first "normal" event after it closes
        // the skip.
        if (e["mode"] == "skip" && skipStart < 0) skipStart = e["t"].get<double>();
        if (skipStart >= 0 && e["mode"] == "normal" && skipEnd < 0) skipEnd = e["t"].get<double>();
    }
    ASSERT_GE(skipStart, 0);
    ASSERT_GE(skipEnd, skipStart);
    // During the skip: the effect, the voice effect and the new track are only recorded, the voice
    // does not start.
    int effects = 0, voices = 0;
    for (const auto& e : r.run.Events("se"))
        if (e["what"] == "play") effects += e["t"].get<double>() >= skipStart ? 100 : 1;
    EXPECT_EQ(effects, 1) << "the one-shot effect played on the first pass only";
    for (const auto& e : r.run.Events("voice"))
        if (e["what"] == "start") voices += e["t"].get<double>() >= skipStart ? 100 : 1;
    EXPECT_EQ(voices, 1) << "the voice of page 2 spoke on the first pass only";
    bool deferredMusic = false, deferredVse = false;
    for (const auto& e : r.run.Events("music"))
        deferredMusic |= e["what"] == "deferred" && e["track"] == 19;
    for (const auto& e : r.run.Events("vse"))
        deferredVse |= e["what"] == "deferred" && e["number"] == 1;
    EXPECT_TRUE(deferredMusic);
    EXPECT_TRUE(deferredVse);
    // The end of the skip starts what was asked for: track 19 and the voice effect.
    double play19 = -1, vsePlay = -1;
    // The loop keeps the last play of track 19.
    for (const auto& e : r.run.Events("music"))
        if (e["what"] == "play" && e["track"] == 19) play19 = e["t"].get<double>();
    for (const auto& e : r.run.Events("vse"))
        if (e["what"] == "play" && e["t"].get<double>() >= skipStart) vsePlay = e["t"].get<double>();
    // Both sounds held back during the skip must start within 1 ms of its end.
    EXPECT_NEAR(play19, skipEnd, 1);
    EXPECT_NEAR(vsePlay, skipEnd, 1);
    EXPECT_EQ(r.state["sound"]["music"]["track"], 19);
    EXPECT_EQ(r.state["sound"]["vse"]["number"], 1);
    EXPECT_EQ(r.state["sound"]["deferred"], false);
}

}  // namespace
}  // namespace tsumugi::test

namespace tsumugi::test {
namespace {

// Which probe files the game folder holds: the real ones, none, or the stereo one damaged.
enum class Probes { Both, None, DamagedStereo };

// One sound-mode case: the DSNOUSE value, the probe files present, whether the track and the
// effect should be heard, and the mode and music player the state should report.
struct ModeCase {
    const char* name;
    long dsnouse;
    Probes probes;
    bool musicHeard;
    bool effectHeard;
    const char* mode;
    const char* musicPlayer;  // the state's players.music; nullptr when music needs no sound buffer
};

class SoundModePlayers : public ::testing::TestWithParam<ModeCase> {};

// A stereo track of 0.5 s at 440 Hz played once, then a mono effect of 0.5 s at 882 Hz: a sound heard
// leaves all its rising zero crossings in the dump, a sound not heard none, so the count over the run
// tells which were heard.
TEST_P(SoundModePlayers, PlayWhatTheModesPlayersCanPlay) {
    const ModeCase& c = GetParam();
    GameFolder game;
    game.Setting(OptionKey::DSNOUSE, c.dsnouse, 0);
    // For DamagedStereo the two probe names are written back under VOICES/. The first is a mono
    // 16-bit WAV of 4410 frames; the second is six bytes holding only "RIFF" and two zeros.
    if (c.probes != Probes::Both) game.WithoutProbeFiles();
    if (c.probes == Probes::DamagedStereo) {
        Put(game, "VOICES/vA440201.wav", tool::MakeWaveFile(PcmFormat(44100, 16, 1), 4410));
        Put(game, "VOICES/vA440202.wav", Bytes{'R', 'I', 'F', 'F', 0, 0});
    }
    Put(game, "MUS/TM020.ogg", Tone(0.5, 440.0));
    Put(game, "SND/TW001.wav", WaveTone(0.5, 882.0));
    SoundRun r = Play(game, R"(
        bgm       20, 1, 0
        timedwait 0, 10, v0
        se        1, 1, 0
        timedwait 0, 10, v0
        set       v1, 9
        stoppoint
    )",
                      "wait 3000\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    // 0.5 s at 440 Hz gives 220 crossings and 0.5 s at 882 Hz gives 441, so a run that hears both
    // expects 661.
    const int expected = (c.musicHeard ? 220 : 0) + (c.effectHeard ? 441 : 0);
    // Rising zero crossings of a tone heard at full scale: a steep step through zero, so that the faint
    // ripple a decoder may leave around the end of a stream is not counted.
    int crossings = 0;
    // Each counted crossing needs a step of more than 300. A tone at 16384 and 440 Hz crosses zero
    // with a step of about 2π·440/44100·16384 ≈ 1027, and at 882 Hz about 2058.
    for (size_t i = 1; i < r.dump.left.size(); ++i)
        crossings +=
            r.dump.left[i - 1] < 0 && r.dump.left[i] >= 0 && r.dump.left[i] - r.dump.left[i - 1] > 300;
    EXPECT_NEAR(crossings, expected, 4);
    int refused = 0;
    for (const auto& e : r.run.Events("warning"))
        refused += e.value("sound", "") == "player";
    EXPECT_EQ(refused, int(!c.musicHeard) + int(!c.effectHeard)) << "each refused sound is told";
    int started = 0;
    for (const auto& e : r.run.Events("music"))
        started += e.value("what", "") == "play";
    EXPECT_EQ(started, int(c.musicHeard)) << "a track that was not started is not recorded";
    EXPECT_EQ(r.state["vars"][1], 9) << "the game goes on";
    EXPECT_EQ(r.state["sound"]["mode"], c.mode);
    // A null musicPlayer means the state must have no players.music entry at all.
    if (c.musicPlayer)
        EXPECT_EQ(r.state["sound"]["players"]["music"], c.musicPlayer);
    else
        EXPECT_FALSE(r.state["sound"]["players"].contains("music"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundModePlayers,
    ::testing::Values(
        ModeCase{"DirectSound", 0, Probes::Both, true, true, "directsound", "buffer"},
        ModeCase{"DirectSoundWithoutProbeFiles", 0, Probes::None, false, false, "directsound", "nobuffer"},
        // The mono effect keeps its buffer; the stereo track's buffer cannot be made.
        ModeCase{"DirectSoundWithADamagedStereoProbe", 0, Probes::DamagedStereo, false, true, "directsound",
                 "nobuffer"},
        // The waveOut players need no probe file.
        ModeCase{"ThreeWaveOutWithoutProbeFiles", 1, Probes::None, true, true, "three-waveout", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
