// Screenshots and thumbnails: the scene composed from the layer state (characters by priority, at the
// scene positions), the file name, the BMP an independent image reader opens, the messages, and the
// two reductions of the thumbnail.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "gfx/Screenshot.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "support/EngineFixture.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// The background grey. The readers below compare it as 0x808080 because they drop alpha.
constexpr uint32_t kSceneGrey = 0xFF808080;

std::string Run(const std::string& command) {
    // Collects the command's standard output line by line in 256-byte chunks. If popen fails, the
    // result is empty.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// An image reader that is not ours: Debian's Python with PIL, or ImageMagick.
struct ImageReader {
    enum Kind { None, Pil, Magick } kind = None;
    static ImageReader Find() {
        // system returns 0 only when the command succeeds. PIL is tried first, and ImageMagick
        // needs both identify and convert.
        if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) return {Pil};
        if (std::system("identify -version >/dev/null 2>&1") == 0 &&
            std::system("convert -version >/dev/null 2>&1") == 0)
            return {Magick};
        return {None};
    }
    // "W H" of the picture.
    std::string Size(const std::string& path) const {
        // Both readers end with a newline, which the test includes in its comparison.
        if (kind == Pil)
            return Run(
                "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                "print(im.size[0], im.size[1])' '" +
                path + "'");
        return Run("identify -format '%w %h\\n' '" + path + "'");
    }
    // 0xRRGGBB of the pixel at (x, y) from the top-left.
    uint32_t Pixel(const std::string& path, int x, int y) const {
        std::string text;
        // PIL converts to RGB and prints the colour as six hex digits.
        if (kind == Pil) {
            text =
                Run("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                    "r, g, b = Image.open(sys.argv[1]).convert(\"RGB\").getpixel((int(sys.argv[2]), "
                    "int(sys.argv[3]))); "
                    "print(\"%02X%02X%02X\" % (r, g, b))' '" +
                    path + "' " + std::to_string(x) + " " + std::to_string(y));
        } else {
            // ImageMagick's txt output is cut to one pixel, and the six hex digits after its first
            // '#' are the colour.
            const std::string txt = Run("convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" +
                                        std::to_string(y) + " -depth 8 txt:-");
            const auto hash = txt.find('#');
            if (hash != std::string::npos) text = txt.substr(hash + 1, 6);
        }
        // If nothing could be read, the text is empty and strtoul gives 0, which no expected
        // colour equals.
        return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    }
};

class ScreenshotTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The global renderer is built for every test, and screenshots are composed from it.
        ASSERT_TRUE(CreateRenderer(800, 600));
        g_Renderer->InitScene();
        // The pictures are written into CG under the test folder.
        std::filesystem::create_directories(m_dir->PathOf("CG"));
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_dir->PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Background BG01 (grey, `width` wide), ST01A (red, 100 × 100) and ST02B (blue), placed so that at
    // the scene positions of records 1 and 2 they overlap at 150..199 × 150..199.
    SceneLayout TwoCharacters(int width = 800) {
        Write("CG/BG01.IAF", IafOf(Solid(width, 600, kSceneGrey), {0, 0, 0, 0}, true));
        // Each character picture carries its own numbers after the pixels. Together with the scene
        // positions, these decide where it lands.
        Write("CG/ST01A.IAF", IafOf(Solid(100, 100, 0xFFFF0000), {300, 100, kMaskMarker, 0}));
        Write("CG/ST02B.IAF", IafOf(Solid(100, 100, 0xFF0000FF), {-30, 150, kMaskMarker, 0}));
        SceneLayout layout;
        layout.backgroundTag = "BG01";
        // Record 0 stays empty, and only records 1 and 2 carry a character.
        layout.characters[1] = {"ST01A", 1};
        layout.characters[2] = {"ST02B", 2};
        return layout;
    }
    std::vector<nlohmann::json> MessageBoxes() const {
        std::vector<nlohmann::json> boxes;
        for (const auto& line : platform::trace::Lines()) {
            // Every trace line has to be JSON, otherwise parse throws. Only lines whose "ev" is
            // "msgbox" are kept.
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == "msgbox") boxes.push_back(j);
        }
        return boxes;
    }
};

struct PositionsCase {
    std::array<const char*, 3> tags;
    // The expected scene x for each of the three records.
    std::array<int32_t, 3> sceneX;
};
class ScenePositions : public ::testing::TestWithParam<PositionsCase> {};
// When exactly two records are shown, they take 200 and 580 in record order, and the empty one
// keeps its own position. For example, NULL, A, B gives 136, 200, 580. Zero, one or three shown
// characters all leave 136, 400, 632.
TEST_P(ScenePositions, FollowTheNumberOfCharactersShown) {
    SceneLayout layout;
    for (int k = 0; k < 3; ++k)
        layout.characters[k].tag = GetParam().tags[k];
    // No background: only the positions and the map are worked out.
    Renderer renderer(800, 600);
    EXPECT_EQ(ComposeScene(renderer, layout).sceneX, GetParam().sceneX);
}
INSTANTIATE_TEST_SUITE_P(Screenshot, ScenePositions,
                         ::testing::Values(PositionsCase{{"NULL", "A", "B"}, {136, 200, 580}},
                                           PositionsCase{{"A", "NULL", "B"}, {200, 400, 580}},
                                           PositionsCase{{"A", "B", "NULL"}, {200, 580, 632}},
                                           PositionsCase{{"A", "NULL", "NULL"}, {136, 400, 632}},
                                           PositionsCase{{"A", "B", "C"}, {136, 400, 632}},
                                           PositionsCase{{"NULL", "NULL", "NULL"}, {136, 400, 632}}));

class ScreenshotFile : public ScreenshotTest, public ::testing::WithParamInterface<int> {};
TEST_P(ScreenshotFile, IsTheComposedSceneAndOpensInAnIndependentReader) {
    const int width = GetParam();
    SceneLayout layout = TwoCharacters(width);
    // Saving has to create the BMP folder itself.
    ASSERT_FALSE(std::filesystem::exists(m_dir->PathOf("BMP")));
    const uint32_t written = SaveScreenshot(*g_Renderer, layout);
    // The file name is the background tag followed by the character tags in record order.
    const std::string path = m_dir->PathOf("BMP/BG01ST01AST02B.BMP");
    ASSERT_TRUE(std::filesystem::exists(path));
    // The returned value is the number of bytes written.
    EXPECT_EQ(written, std::filesystem::file_size(path));
    EXPECT_EQ(layout.priorityMap[1], 1);
    EXPECT_EQ(layout.priorityMap[2], 2);

    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message gives the path with a backslash.
    EXPECT_EQ(boxes[0]["text"], "BMP\\BG01ST01AST02B.BMPを作成しました。");
    EXPECT_EQ(boxes[0]["caption"], "BMPファイルの作成");

    const ImageReader reader = ImageReader::Find();
    if (reader.kind == ImageReader::None)
        GTEST_SKIP() << "neither python3 with PIL nor ImageMagick is installed";
    EXPECT_EQ(reader.Size(path), std::to_string(width) + " 600\n");
    // (5, 5) is background only, (175, 175) lies in the overlap, and (249, 249) is covered by blue
    // alone.
    EXPECT_EQ(reader.Pixel(path, 5, 5), 0x808080u);
    EXPECT_EQ(reader.Pixel(path, 120, 120), 0xFF0000u);  // priority 1
    EXPECT_EQ(reader.Pixel(path, 175, 175), 0x0000FFu);  // priority 2 lies on top
    EXPECT_EQ(reader.Pixel(path, 249, 249), 0x0000FFu);
    EXPECT_EQ(reader.Pixel(path, width - 1, 599), 0x808080u);
}
// 797 pixels make rows that a BMP file must pad to four bytes.
INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotFile, ::testing::Values(800, 797));

TEST_F(ScreenshotTest, IsRefusedWhenTheGameRunsFromADisc) {
    SceneLayout layout = TwoCharacters();
    g_StartedFromDisc = 1;
    // Nothing is written, the result is 0, and one box with the caption below is the only message.
    EXPECT_EQ(SaveScreenshot(*g_Renderer, layout), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_dir->PathOf("BMP")));
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"], "保存");
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReported) {
    SceneLayout layout = TwoCharacters();
    // A plain file where the folder should be: nothing can be created under it.
    Write("BMP", {1, 2, 3});
    EXPECT_EQ(SaveScreenshot(*g_Renderer, layout), 0u);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The write failure is reported with the same message used for a lack of free space.
    EXPECT_EQ(boxes[0]["text"], "ドライブの空き容量が足りません。\nBMPファイルの保存を中止します。");
}

TEST_F(ScreenshotTest, ThumbnailHoldsTheSceneTwiceReduced) {
    ArgbImage halves = Solid(800, 600, 0xFFFF0000);
    for (int y = 0; y < 600; ++y) {
        for (int x = 400; x < 800; ++x)
            halves.pixels[static_cast<size_t>(y) * 800 + x] = 0xFF0000FF;
    }
    Write("CG/BG02.IAF", IafOf(halves, {0, 0, 0, 0}, true));
    SceneLayout layout;
    layout.backgroundTag = "BG02";
    const auto thumbnail = MakeThumbnail(*g_Renderer, layout);
    // The thumbnail is 120 pixels wide and 144 rows tall, at 4 bytes each.
    ASSERT_EQ(thumbnail.size(), kThumbnailBytes);
    // Pixel (x, y) from the top: rows are stored bottom-up, 4 bytes blue, green, red, alpha.
    auto at = [&](int x, int y) {
        // Stored rows run bottom-up, so top row y is stored row 143 − y.
        const uint8_t* p = thumbnail.data() + (static_cast<size_t>(143 - y) * 120 + x) * 4;
        return static_cast<uint32_t>(p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    };
    // The first reduction fills the top 120 × 90: red up to x 59 and blue from x 60, matching the
    // halves at 400.
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(59, 89), 0xFFFF0000u);
    EXPECT_EQ(at(60, 0), 0xFF0000FFu);
    EXPECT_EQ(at(119, 89), 0xFF0000FFu);
    // A second, smaller 72 × 54 copy sits in rows 90–143, split at x 36. The rest of those rows is
    // black from x 72.
    EXPECT_EQ(at(35, 90), 0xFFFF0000u);
    EXPECT_EQ(at(36, 143), 0xFF0000FFu);
    EXPECT_EQ(at(71, 100), 0xFF0000FFu);
    EXPECT_EQ(at(72, 100), 0xFF000000u);
    EXPECT_EQ(at(119, 143), 0xFF000000u);
}

struct FreeCase {
    uint64_t bytes;
    uint32_t reported;
};
class FreeSpaceClamp : public ::testing::TestWithParam<FreeCase> {};
TEST_P(FreeSpaceClamp, MoreThanFourGibibytesCountsAsUnlimited) {
    // Up to 0xFFFFFFFF the count passes unchanged, and anything larger, up to 10 TiB in the last
    // case, is reported as 0xFFFFFFFF.
    EXPECT_EQ(ClampFreeSpace(GetParam().bytes), GetParam().reported);
}
INSTANTIATE_TEST_SUITE_P(Screenshot, FreeSpaceClamp,
                         ::testing::Values(FreeCase{0, 0}, FreeCase{123456, 123456},
                                           FreeCase{0xFFFFFFFFull, 0xFFFFFFFFu},
                                           FreeCase{0x100000000ull, 0xFFFFFFFFu},
                                           FreeCase{10ull << 40, 0xFFFFFFFFu}));

}  // namespace
}  // namespace tsumugi::test
