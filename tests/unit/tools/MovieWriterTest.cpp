// The movie writer: what it makes is read back by the engine's own movie decoder (size, frame count,
// timestamps, the pictures in order, the sound), and a recipe it cannot honour is refused with its
// reason and leaves no file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/MovieWriter.h"
#include "lib/OggSample.h"
#include "movie/MovieDecoder.h"
#include "support/TempDir.h"

namespace tsumugi::test {
namespace {

// The colour fills every pixel. The default size is smaller than the 64 by 48 movies below.
ArgbImage Solid(uint32_t colour, int width = 40, int height = 30) {
    return ArgbImage{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), colour)};
}

// In the ARGB word, shift 16 selects red, 8 green and 0 blue.
int Channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The tone is written to a file first, because OpenSoundFile takes a path.
TEST(MovieWriter, TheMovieDecodesToItsPicturesInOrderAtItsFrameRate) {
    TempDir dir;
    std::string error;
    const auto ogg = tool::MakeOggTone({44100, 1, 1.0, 440.0}, error);
    ASSERT_TRUE(ogg) << error;
    const std::string oggPath = dir.PathOf("tone.ogg");
    {
        FILE* f = std::fopen(oggPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(ogg->data(), 1, ogg->size(), f);
        std::fclose(f);
    }
    auto sound = OpenSoundFile(oggPath, error);
    ASSERT_TRUE(sound) << error;
    tool::MovieRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.fps = 25;
    // The picture times add to 1.0 second, which at 25 fps gives 25 frames. Green starts at frame
    // 10 (0.4 × 25), at 400 ms, and blue at frame 20, at 800 ms.
    recipe.shots = {{Solid(0xFFE02020u), 0.4}, {Solid(0xFF20E020u), 0.4}, {Solid(0xFF2020E0u), 0.2}};
    // The recipe holds a raw pointer, so sound must stay alive until WriteMovie returns.
    recipe.sound = sound.get();
    const std::string path = dir.PathOf("m.mpg");
    ASSERT_TRUE(tool::WriteMovie(path, recipe, error)) << error;

    auto decoder = MovieDecoder::Open(path, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->Info().videoCodec, "mpeg1video");
    EXPECT_EQ(decoder->Info().audioCodec, "mp2");
    EXPECT_EQ(decoder->Info().width, 64);
    EXPECT_EQ(decoder->Info().height, 48);
    std::vector<MovieFrame> frames;
    for (MovieFrame f; decoder->NextFrame(64, 48, f);)
        frames.push_back(f);
    ASSERT_EQ(frames.size(), 25u);
    struct Check {
        size_t frame;
        int64_t ptsMs;
        int dominant;  // the shift of the colour that leads: 16 red, 8 green, 0 blue
    } const checks[] = {{0, 0, 16}, {9, 360, 16}, {10, 400, 8}, {19, 760, 8}, {20, 800, 0}, {24, 960, 0}};
    for (const Check& c : checks) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(frames[c.frame].ptsMs, c.ptsMs);
        // The pixel is row 24, column 32 of the 64-wide frame: the centre of 64 by 48.
        const uint32_t centre = frames[c.frame].pixels[24 * 64 + 32];
        for (int shift : {16, 8, 0}) {
            if (shift != c.dominant) {
                // The leading channel must beat each other channel by more than 100, so a blend or
                // a wrong picture fails.
                EXPECT_GT(Channel(centre, c.dominant), Channel(centre, shift) + 100);
            }
        }
    }
    auto pcm = OpenMovieSound(path, error);
    ASSERT_TRUE(pcm) << error;
    // The buffer holds 4096 frames of two interleaved samples; the loop ends when ReadFrames
    // returns 0.
    std::vector<int16_t> block(2 * 4096);
    size_t total = 0;
    for (size_t got; (got = pcm->ReadFrames(block.data(), 4096)) > 0;)
        total += got;
    // One second of frames, cut to whole sound frames of 1152 samples.
    EXPECT_NEAR(static_cast<double>(total), 44100.0, 1152.0);
}

TEST(MovieWriter, ARecipeItCannotHonourIsRefusedAndLeavesNoFile) {
    struct Case {
        const char* name;
        int width, height, fps;
        double fade;
        std::vector<tool::MovieShot> shots;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"odd width", 63, 48, 25, 0, {{Solid(0xFF000000u), 1}}, "even"},
        {"too small", 8, 8, 25, 0, {{Solid(0xFF000000u), 1}}, "16 to 4095"},
        {"a rate MPEG-1 cannot carry", 64, 48, 15, 0, {{Solid(0xFF000000u), 1}}, "frame rate"},
        {"no pictures", 64, 48, 25, 0, {}, "at least one picture"},
        {"an empty picture", 64, 48, 25, 0, {{ArgbImage{}, 1}}, "empty"},
        {"no time", 64, 48, 25, 0, {{Solid(0xFF000000u), 0}}, "above 0"},
        {"a fade longer than a picture", 64, 48, 25, 2, {{Solid(0xFF000000u), 1}}, "cross-fade"},
    };
    // Each case uses its own TempDir, so a file left by one case cannot hide or cause a failure in
    // another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        tool::MovieRecipe recipe;
        recipe.width = c.width;
        recipe.height = c.height;
        recipe.fps = c.fps;
        recipe.fadeSeconds = c.fade;
        recipe.shots = c.shots;
        std::string error;
        const std::string path = dir.PathOf("m.mpg");
        EXPECT_FALSE(tool::WriteMovie(path, recipe, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace tsumugi::test
