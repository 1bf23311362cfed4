// Movies played through the whole engine on the headless back-end: movies are made in the test with the
// toolkit's movie writer, the scenario plays them with the movie instruction, and what the run shows
// and plays is compared with the file decoded on its own: the frame at a chosen virtual time, the click
// that ends a movie (or does not), the movie's sound in the audio dump, a missing or damaged file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/MovieWriter.h"
#include "lib/OggSample.h"
#include "lib/PngCodec.h"
#include "movie/MovieDecoder.h"
#include "sound/ProbeWave.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The game area's size. The frame dumps are cut down to it and the decoder is asked for frames at
// it.
constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

// A picture that differs from its neighbours everywhere: a gradient tinted by `hue`.
ArgbImage Picture(int hue) {
    // 160 × 120, the movie's own size set in MakeMovie.
    ArgbImage image{160, 120, {}};
    // Each colour component is computed from hue and x or y, and the cast to uint8_t wraps values
    // past 255. For example, hue 3 at x = 40 gives 240 + 20 = 260, stored as 4.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(MakeArgb(255, static_cast<uint8_t>(hue * 80 + x / 2),
                                            static_cast<uint8_t>(255 - y * 2),
                                            static_cast<uint8_t>(hue * 60 + y)));
    return image;
}

// Writes "MOVIE/OP.MPG" into the game folder: `shots` pictures of 0.4 s, with a 440 Hz tone when asked.
std::string MakeMovie(GameFolder& game, int shots, bool withSound, double soundSeconds = 0) {
    // The MOVIE folder must exist before WriteMovie creates the file inside it.
    std::filesystem::create_directories(game.PathOf("MOVIE"));
    tool::MovieRecipe recipe;
    recipe.width = 160;
    recipe.height = 120;
    // The movie lasts shots × 0.4 s, e.g. 4 shots are 1.6 s.
    for (int i = 0; i < shots; ++i)
        recipe.shots.push_back({Picture(i), 0.4});
    // `sound` is declared outside the if because recipe.sound keeps only its raw pointer. The
    // source must outlive the WriteMovie call below.
    std::unique_ptr<PcmSource> sound;
    if (withSound) {
        std::string error;
        // The tone is written to tone.ogg and opened again as a PcmSource, which is what the
        // recipe takes.
        const auto ogg = tool::MakeOggTone({44100, 2, soundSeconds, 440.0}, error);
        EXPECT_TRUE(ogg.has_value()) << error;
        EXPECT_TRUE(game.WriteFile("tone.ogg", ogg.value_or(Bytes{})));
        sound = OpenSoundFile(game.PathOf("tone.ogg"), error);
        EXPECT_TRUE(sound) << error;
        recipe.sound = sound.get();
    }
    std::string error;
    const std::string path = game.PathOf("MOVIE/OP.MPG");
    EXPECT_TRUE(tool::WriteMovie(path, recipe, error)) << error;
    return path;
}

// An empty `audioDump` is passed on unchanged as the headless back-end's audio dump path.
RunResult Play(GameFolder& game, const std::string& scenario, const std::string& input,
               const std::string& audioDump = "") {
    game.Scenario(AssembleScenario(scenario));
    game.Write();
    RunOptions options;
    options.inputScript = input;
    // The lambda captures `game` and `audioDump` by reference. That holds because RunHeadless uses
    // it before Play returns.
    options.configure = [&](platform::headless::HeadlessConfig& c) {
        // Frame dumps named in the input script land in the game folder, where GameArea reads
        // them.
        c.dumpDir = game.Path();
        c.audioDumpPath = audioDump;
    };
    return RunHeadless(game.Path(), options);
}

// Returns the first movie event whose "what" matches. If there is none, it records a test failure
// and returns an empty object.
nlohmann::json MovieEvent(const RunResult& run, const std::string& what) {
    for (const auto& e : run.Events("movie"))
        if (e.value("what", "") == what) return e;
    ADD_FAILURE() << "no movie event " << what;
    return nlohmann::json::object();
}

// The game area of a frame dump (the menu strip above it in a window).
std::vector<uint32_t> GameArea(const std::string& pngPath) {
    std::ifstream in(pngPath, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto image = tool::ReadPng(bytes, error);
    EXPECT_TRUE(image.has_value()) << pngPath << ": " << error;
    // A failed read or an image of the wrong size gives an empty vector. The callers' size
    // comparison then fails.
    if (!image || image->width != kGameWidth || image->height < kGameHeight) return {};
    // The rows above the last 600 are the menu strip, so the game area starts `top` rows down.
    const int top = image->height - kGameHeight;
    return std::vector<uint32_t>(image->pixels.begin() + static_cast<std::ptrdiff_t>(top) * kGameWidth,
                                 image->pixels.end());
}

// The movie has 4 shots, 1.6 s in all, and frames are dumped at 700 and 1150 ms of run time.
TEST(MoviePlay, TheFrameShownAtAVirtualTimeIsTheFileDecodedAtThatTime) {
    GameFolder game;
    const std::string path = MakeMovie(game, 4, false);
    // Frames dumped at 700 and 1150 ms of the run: in the second and third picture of the movie.
    RunResult run = Play(game, R"(
        movie     "MOVIE\\OP.MPG", 0, 0, 0
        set       v1, 7
        stoppoint
    )",
                         "wait 700\nframe a.png\nwait 450\nframe b.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const nlohmann::json open = MovieEvent(run, "open");
    EXPECT_EQ(open["video"], "mpeg1video");
    EXPECT_EQ(open["width"], 160);
    EXPECT_EQ(open["height"], 120);
    const double start = open["t"].get<double>();
    ASSERT_LT(start, 300) << "the dumps below must fall inside the movie";

    std::vector<std::vector<uint32_t>> seen;
    // Each dump time is turned into time within the movie by subtracting the open event's time.
    for (const auto& [file, at] : {std::pair{"a.png", 700.0}, std::pair{"b.png", 1150.0}}) {
        SCOPED_TRACE(file);
        const double elapsed = at - start;
        // Frames are 40 ms apart; the end event's 40 frames over 1600 ms agree.
        const double intoFrame = std::fmod(elapsed, 40.0);
        // If the dump fell within 3 ms of a frame change, a small timing difference could pick the
        // neighbouring frame.
        ASSERT_TRUE(intoFrame > 3 && intoFrame < 37) << "a dump time on a frame boundary proves nothing";
        std::string error;
        // Each dump gets a fresh decoder. It keeps the last frame whose presentation time is at or
        // before the elapsed time, decoded at the game area's size so it can be compared pixel by
        // pixel.
        auto decoder = MovieDecoder::Open(path, error);
        ASSERT_TRUE(decoder) << error;
        MovieFrame frame, expected;
        while (decoder->NextFrame(kGameWidth, kGameHeight, frame) && frame.ptsMs <= elapsed)
            expected = frame;
        ASSERT_FALSE(expected.pixels.empty());
        const std::vector<uint32_t> shown = GameArea(game.PathOf(file));
        ASSERT_EQ(shown.size(), expected.pixels.size());
        EXPECT_TRUE(shown == expected.pixels)
            << "the frame of " << expected.ptsMs << " ms is not what was shown";
        seen.push_back(shown);
    }
    ASSERT_EQ(seen.size(), 2u);
    // The two dumps fall in different pictures, so equal frames would mean the movie did not
    // advance.
    EXPECT_NE(seen[0], seen[1]) << "two pictures of the movie look alike";
    const nlohmann::json end = MovieEvent(run, "end");
    EXPECT_EQ(end["cutShort"], false);
    // 1600 ms / 40 ms = 40 frames, played to the end.
    EXPECT_EQ(end["frames"], 40);
    EXPECT_NEAR(end["ms"].get<double>(), 1600, 45);
}

// One case of the click test. Each time in `clicksAt` is followed by `action`, and the expected
// end time is -1 when the movie plays to its end.
struct SkipCase {
    const char* name;
    int skip;                   // the instruction's skip operand
    std::vector<int> clicksAt;  // virtual times of the run
    bool cutShort;
    double endsAt;                         // virtual time of the movie's end
    const char* action = "click 400 300";  // what happens at those times
};

TEST(MoviePlay, AClickEndsAMovieOnlyWhereTheSkipOperandAllows) {
    // A 3.2 s movie starting within the first 300 ms of the run.
    const SkipCase cases[] = {
        {"never with 0", 0, {800, 2000}, false, -1},
        {"at once with 255", 255, {800}, true, 800},
        {"from 1 s on with 10: the early click is discarded", 10, {800, 2000}, true, 2000},
        {"a change of focus past the deadline", 10, {800, 2000}, true, 2000, "focus off\nwait 1\nfocus on"},
        {"no change of focus with 0", 0, {2000}, false, -1, "focus off\nwait 1\nfocus on"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        MakeMovie(game, 8, false);
        std::string input;
        int now = 0;
        // Absolute times become relative waits. For example, {800, 2000} gives wait 800, the
        // action, wait 1200, the action.
        for (int at : c.clicksAt) {
            input += "wait " + std::to_string(at - now) + "\n" + c.action + "\n";
            now = at;
        }
        RunResult run = Play(
            game, "movie \"MOVIE\\\\OP.MPG\", 0, 0, " + std::to_string(c.skip) + "\nset v1, 7\nstoppoint\n",
            input + "wait idle\nstate end.json\n");
        ASSERT_EQ(run.exitCode, 0) << run.failure;
        const double start = MovieEvent(run, "open")["t"].get<double>();
        ASSERT_LT(start, 300);
        const nlohmann::json end = MovieEvent(run, "end");
        EXPECT_EQ(end["cutShort"], c.cutShort);
        // A movie that is not cut short ends at its open time plus its full 3.2 s.
        const double endsAt = c.endsAt < 0 ? start + 3200 : c.endsAt;
        EXPECT_NEAR(end["t"].get<double>(), endsAt, 45);
        std::ifstream state(game.PathOf("end.json"));
        ASSERT_TRUE(state.good());
        // v1 = 7 is set only by the instruction after movie, so it proves the scenario continued.
        EXPECT_EQ(nlohmann::json::parse(state)["vars"][1], 7) << "the scenario goes on after the movie";
    }
}

// With NOMOVIE on and the window active the movie is passed over. Once focus is lost it is played
// anyway; either way the scenario goes on.
TEST(MoviePlay, TheNoMovieOptionHoldsOnlyWhileTheWindowIsActive) {
    struct Case {
        const char* name;
        long noMovie;
        const char* input;
        bool played;
    } const cases[] = {
        {"movies on", 0, "", true},
        {"movies off", 1, "", false},
        {"movies off, the window inactive", 1, "focus off\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        game.Setting(OptionKey::NOMOVIE, c.noMovie);
        MakeMovie(game, 2, false);
        RunResult run = Play(game, "movie \"MOVIE\\\\OP.MPG\", 0, 0, 0\nset v1, 7\nstoppoint\n",
                             std::string(c.input) + "wait 3000\nstate end.json\n");
        ASSERT_EQ(run.exitCode, 0) << run.failure;
        // Has("movie") tells whether any movie event was written, i.e. whether the movie was
        // opened at all.
        EXPECT_EQ(run.Has("movie"), c.played);
        std::ifstream state(game.PathOf("end.json"));
        ASSERT_TRUE(state.good());
        EXPECT_EQ(nlohmann::json::parse(state)["vars"][1], 7);
    }
}

// The left channel of a WAV audio dump.
std::vector<int16_t> LeftChannel(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto wave = ParseWave(bytes, error);
    EXPECT_TRUE(wave.has_value()) << error;
    std::vector<int16_t> left;
    if (!wave) return left;
    // Stereo 16-bit samples take 4 bytes per frame. The loop stops at the end of the declared data
    // or of the file, whichever comes first.
    for (size_t at = wave->dataOffset; at + 4 <= wave->dataOffset + wave->dataBytes && at + 4 <= bytes.size();
         at += 4)
        left.push_back(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)));
    return left;
}

TEST(MoviePlay, TheMoviesSoundIsHeardAtTheMusicVolume) {
    struct VolumeCase {
        long volumeMusic;  // VOLUMEMUS, hundredths of a decibel
        double gain;       // of the tone's half of full scale
    } const cases[] = {{0, 1.0}, {-2000, 0.1}};
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.volumeMusic);
        GameFolder game;
        game.Setting(OptionKey::VOLUMEMUS, c.volumeMusic);
        // Five shots make a 2 s movie carrying a 2 s tone.
        MakeMovie(game, 5, true, 2.0);
        const std::string dump = game.PathOf("mix.wav");
        RunResult run = Play(game, "movie \"MOVIE\\\\OP.MPG\", 0, 0, 0\nstoppoint\n", "wait idle\n", dump);
        ASSERT_EQ(run.exitCode, 0) << run.failure;
        const double start = MovieEvent(run, "open")["t"].get<double>();
        const std::vector<int16_t> left = LeftChannel(dump);
        // Turns milliseconds into a sample index at 44.1 samples per millisecond.
        const auto frame = [](double ms) { return static_cast<size_t>(ms * 44.1); };
        // The dump must reach 1800 ms past the movie's start for the windows below to exist.
        ASSERT_GT(left.size(), frame(start + 1800));
        int crossings = 0, peak = 0, before = 0;
        // Everything before the movie opens must be silent.
        for (size_t i = 1; i < frame(start); ++i)
            before = std::max(before, std::abs(static_cast<int>(left[i])));
        // The window from 400 to 1400 ms after the start is one second, so a 440 Hz tone gives
        // about 440 upward zero crossings.
        for (size_t i = frame(start + 400); i < frame(start + 1400); ++i) {
            crossings += left[i - 1] < 0 && left[i] >= 0;
            peak = std::max(peak, std::abs(static_cast<int>(left[i])));
        }
        EXPECT_EQ(before, 0) << "nothing is heard before the movie";
        EXPECT_NEAR(crossings, 440, 4) << "the tone of the movie's sound";
        // The peak should be half of full scale times the gain, 16384 or about 1638, within 15%.
        EXPECT_NEAR(peak, 16384 * c.gain, 16384 * c.gain * 0.15);
        EXPECT_EQ(MovieEvent(run, "end")["cutShort"], false);
    }
}

TEST(MoviePlay, AMissingOrUndecodableMovieIsAWarningAndTheGameGoesOn) {
    struct BadCase {
        const char* name;
        Bytes bytes;  // written as MOVIE/OP.MPG unless empty
    };
    GameFolder source;
    // A valid 2-shot movie with sound supplies the truncated case.
    const std::string path = MakeMovie(source, 2, true, 0.8);
    std::ifstream in(path, std::ios::binary);
    Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 4096u);
    // The first 64 bytes of the good file.
    Bytes header(good.begin(), good.begin() + 64);
    Bytes noise(20000);
    // The noise comes from a multiplicative hash of the index, so the bytes are the same on every
    // run.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const BadCase cases[] = {{"missing", {}}, {"noise", noise}, {"only its first bytes", header}};
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        // The missing case writes no file at all.
        if (!c.bytes.empty()) {
            std::filesystem::create_directories(game.PathOf("MOVIE"));
            ASSERT_TRUE(game.WriteFile("MOVIE/OP.MPG", c.bytes));
        }
        // Skip operand 255 is used in every bad case.
        RunResult run = Play(game, "movie \"MOVIE\\\\OP.MPG\", 0, 0, 255\nset v1, 7\nstoppoint\n",
                             "wait idle\nstate end.json\n");
        ASSERT_EQ(run.exitCode, 0) << run.failure;
        bool warned = false;
        // At least one warning event must name the movie.
        for (const auto& e : run.Events("warning"))
            warned = warned || e.value("what", "") == "movie";
        EXPECT_TRUE(warned);
        // No movie event at all means the file never got as far as being opened for playback.
        EXPECT_FALSE(run.Has("movie"));
        std::ifstream state(game.PathOf("end.json"));
        ASSERT_TRUE(state.good());
        EXPECT_EQ(nlohmann::json::parse(state)["vars"][1], 7);
    }
}

}  // namespace
}  // namespace tsumugi::test
