// Frames of the widget screens on the headless back-end, compared with stored reference hashes: the
// choice panel and the title menu, each with the pointer over an item, from small original pictures
// (support/ScreenPictures.h).  The highlighted frame must differ from the one without the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Menu.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"
#include "support/ScreenPictures.h"

namespace tsumugi::test {
namespace {

// Pixels and row count of the last frame a headless run presented; no width is kept, since every
// check below takes the width as 800.
struct Frame {
    std::vector<uint32_t> pixels;
    int height = 0;
};

// Builds a new game folder holding the scenario and the screen pictures, runs it headless with the
// given input, and copies the platform's last frame. When the run left no platform, an empty Frame
// (no pixels, height 0) is returned, so the size assertions in the test fail rather than read
// nothing.
Frame LastFrame(const std::string& source, const std::string& input) {
    GameFolder game;
    game.Setting(OptionKey::SPEED, 0);
    game.Scenario(AssembleScenario(source));
    game.Write();
    WriteScreenPictures(game.Path());
    RunOptions options;
    options.inputScript = input;
    const RunResult run = RunHeadless(game.Path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.failure;
    Frame frame;
    if (!run.platform) return frame;
    frame.pixels.assign(run.platform->LastFrame().begin(), run.platform->LastFrame().end());
    frame.height = run.platform->FrameHeight();
    return frame;
}

// One table row: the name used for the test and for CheckFrame, the scenario source, the pointer
// position as "x y" text pasted into a move command, and the expected frame hash.
struct FrameCase {
    const char* name;
    std::string source;
    const char* pointer;  // where the pointer rests over an item
    const char* hash;
};

class ScreenFrame : public ::testing::TestWithParam<FrameCase> {};

// Runs the scenario twice from scratch, once left idle and once with the pointer moved over an
// item. The hovered frame must be 800 pixels wide and 600 plus the menu bar high, must hash
// differently from the idle frame, and must match the stored reference.
TEST_P(ScreenFrame, WithThePointerOverAnItemMatchesItsReference) {
    const FrameCase& c = GetParam();
    const Frame plain = LastFrame(c.source, "wait idle\n");
    const Frame hovered = LastFrame(c.source, std::string("wait idle\nmove ") + c.pointer + "\nwait idle\n");
    ASSERT_EQ(hovered.height, 600 + kMenuBarHeight);
    ASSERT_EQ(hovered.pixels.size(), static_cast<size_t>(800 * hovered.height));
    EXPECT_NE(FrameHash(plain.pixels, 800, plain.height), FrameHash(hovered.pixels, 800, hovered.height))
        << "the item under the pointer is highlighted";
    // CheckFrame returns an empty string on a match, so any text it returns is the failure
    // message.
    EXPECT_EQ(CheckFrame(c.name, hovered.pixels, 800, hovered.height, c.hash), "");
}

// The lambda turns each case's name into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Table, ScreenFrame,
                         ::testing::Values(FrameCase{"choice-panel-hover", R"(
                                                 font        0, 24, 400
                                                 choices     "北の丘へ行く", "南の川へ行く", "家に帰る"
                                                 choosekeys  1, 1, 1, 0, 0, 0, v40
                                                 stoppoint
                                             )",
                                                     "400 272", "30fd24c54f3f2f6b"},
                                           FrameCase{"title-menu-hover", std::string(kTitleLayoutSource) + R"(
                                                 title       v40
                                                 stoppoint
                                             )",
                                                     "400 330", "faaf71ba9020b791"}),
                         [](const auto& info) {
                             // Parameter names in gtest may hold only letters, digits and
                             // underscores, so "choice-panel-hover" becomes choice_panel_hover.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace tsumugi::test
