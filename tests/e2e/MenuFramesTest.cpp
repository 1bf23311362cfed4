// Frames of the settings screens, the extras menu and the two galleries on the headless back-end,
// compared with stored reference hashes, each with the pointer over an item, from small original
// pictures (support/MenuPictures.h).  The highlighted frame must differ from the one without the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Menu.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MenuPictures.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

constexpr const char* kSections = "//OmakeMenuStr,絵,思い出,//END,//ChkNameStr,A1,A2,A3,//END,";

std::vector<uint32_t> LastFrame(const std::string& source, const std::string& input, int& height) {
    GameFolder game;
    game.Definition(game.StandardDefinition() + kSections);
    game.Setting(OptionKey::SPEED, 0);
    game.Scenario(AssembleScenario(source));
    game.Write();
    WriteMenuPictures(game.Path());
    RunOptions options;
    options.inputScript = input;
    const RunResult run = RunHeadless(game.Path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.failure;
    if (!run.platform) return {};
    height = run.platform->FrameHeight();
    const auto& shown = run.platform->LastFrame();
    return std::vector<uint32_t>(shown.begin(), shown.end());
}

struct FrameCase {
    const char* name;
    const char* source;
    const char* open;     // input that opens the screen
    const char* pointer;  // where the pointer rests over an item
    const char* hash;
};

class MenuFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MenuFrame, WithThePointerOverAnItemMatchesItsReference) {
    const FrameCase& c = GetParam();
    const std::string open = std::string("wait idle\n") + c.open + "wait idle\n";
    int plainHeight = 0;
    int height = 0;
    const auto plain = LastFrame(c.source, open, plainHeight);
    const auto hovered = LastFrame(c.source, open + "move " + c.pointer + "\nwait idle\n", height);
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    ASSERT_EQ(hovered.size(), static_cast<size_t>(800 * height));
    EXPECT_NE(FrameHash(plain, 800, plainHeight), FrameHash(hovered, 800, height))
        << "the item under the pointer is highlighted";
    EXPECT_EQ(CheckFrame(c.name, hovered, 800, height, c.hash), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuFrame,
    ::testing::Values(
        FrameCase{"settings1-hover", "menu 1\nstoppoint\n", "key F2\n", "672 28", "2d33aad22a92bee4"},
        FrameCase{"settings2-hover", "menu 1\nstoppoint\n", "key F3\n", "250 462", "cf8f2600b0263614"},
        FrameCase{"extras-hover", "extrasgrid 100, 100, 200, 50, 250, 80, 0, 0\nextras v43\n", "", "200 125",
                  "b08719a8c89be853"},
        FrameCase{"picture-gallery-hover",
                  "bgfade \"A2\", 0, 0, v1\ngalleryrows 1, 3, 0, 0, 0\ngallery v44, v45\n", "", "110 90",
                  "4e0756706b5ef760"},
        FrameCase{"scene-gallery-hover", "setflag 1\ngalleryrows 1, 2, 0, 0, 0\nscenes v47, v48\n", "",
                  "600 546", "619f27d4ac35d331"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
}  // namespace tsumugi::test
