// The message window's button bar on the headless back-end, with the buttons' faces from a small
// original sheet (support/MessagePictures.h): the bar locked in place over an assembled scenario that
// allows loading but neither saving nor skipping.  The pointer over a button shows its second face at
// three quarters, the left button held on it shows the second face whole, the buttons the scenario does
// not allow are greyed, and the release on the button runs it (button 4 toggles BACKLOGTYPE, written at
// once).  The pressed frame is also compared with a stored reference.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "gfx/Blend.h"
#include "gfx/PngPicture.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

using Json = nlohmann::json;

// Ten 40 × 20 buttons side by side on the bar's strip, from x = 400.
const char kBarScenario[] = R"(
        font        0, 24, 400
        skipallow   0
        saveallow   0
        loadallow   1
        barbutton1  400, 580, 40, 20, 0, 0
        barbutton2  440, 580, 40, 20, 0, 0
        barbutton3  480, 580, 40, 20, 0, 0
        barbutton4  520, 580, 40, 20, 0, 0
        barbutton5  560, 580, 40, 20, 0, 0
        barbutton6  600, 580, 40, 20, 0, 0
        barbutton7  640, 580, 40, 20, 0, 0
        barbutton8  680, 580, 40, 20, 0, 0
        barbutton9  720, 580, 40, 20, 0, 0
        barbutton10 760, 580, 40, 20, 0, 0
        msg         "N0", "一ページ目", "M"
        msg         "N0", "二ページ目", "M"
        stoppoint
)";

struct BarRun {
    GameFolder game;
    RunResult run;

    Json State(const std::string& name) const {
        std::ifstream in(game.PathOf(name));
        return in ? Json::parse(in) : Json();
    }
    std::optional<ArgbImage> Frame(const std::string& name) const {
        const std::string bytes = ReadWholeFile(game.PathOf(name));
        return DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 4096);
    }
};

std::unique_ptr<BarRun> RunBar(const std::string& input) {
    auto r = std::make_unique<BarRun>();
    r->game.Setting(OptionKey::SPEED, 0);
    r->game.Setting(OptionKey::OVERLAP, 0);
    r->game.Setting(OptionKey::WAKUBTNLOCK, 1);
    r->game.Setting(OptionKey::BACKLOGTYPE, 1);
    r->game.Scenario(AssembleScenario(kBarScenario));
    r->game.Write();
    WriteMessagePictures(r->game.Path());
    WriteBarFacesPicture(r->game.Path());
    RunOptions options;
    options.inputScript = input;
    r->run = RunHeadless(r->game.Path(), options);
    return r;
}

// The centre of button n's rectangle.
int CentreX(int n) {
    return 400 + 40 * (n - 1) + 20;
}
constexpr int kCentreY = 590;

TEST(BarButtons, PointerAndButtonShowOnTheFacesAndTheReleaseRunsTheButton) {
    const std::string at = std::to_string(CentreX(4)) + " " + std::to_string(kCentreY);
    auto r = RunBar("wait idle\nframe plain.png\nstate plain.json\nmove " + at +
                    "\nwait 20\nframe hover.png\nstate hover.json\npress " + at +
                    " left\nwait 20\nframe pressed.png\nstate pressed.json\nrelease " + at +
                    " left\nwait 20\nwait idle\nstate after.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;

    const Json plain = r->State("plain.json"), hover = r->State("hover.json"),
               pressed = r->State("pressed.json");
    const Json expectedPlain = {"disabled", "normal",   "normal",   "normal", "normal",
                                "normal",   "disabled", "disabled", "normal", "normal"};
    EXPECT_EQ(plain["message"]["barButtons"], expectedPlain);
    EXPECT_EQ(hover["message"]["barButtons"][3], "hover");
    EXPECT_EQ(pressed["message"]["barButtons"][3], "pressed");

    const auto plainFrame = r->Frame("plain.png"), hoverFrame = r->Frame("hover.png"),
               pressedFrame = r->Frame("pressed.png");
    ASSERT_TRUE(plainFrame && hoverFrame && pressedFrame);
    // Untouched buttons show their normal faces; skip (1), save (7) and quick save (8) are greyed: the
    // normal face at half brightness.
    EXPECT_EQ(GameAreaPixel(*plainFrame, CentreX(4), kCentreY), BarNormalFace(3));
    EXPECT_EQ(GameAreaPixel(*plainFrame, CentreX(6), kCentreY), BarNormalFace(5));
    EXPECT_EQ(GameAreaPixel(*plainFrame, CentreX(1), kCentreY),
              blend::Modulate(BarNormalFace(0), 0xFF808080u));
    EXPECT_EQ(GameAreaPixel(*plainFrame, CentreX(7), kCentreY),
              blend::Modulate(BarNormalFace(6), 0xFF808080u));
    // Under the pointer: the second face with alpha 191 over the normal one.
    EXPECT_EQ(GameAreaPixel(*hoverFrame, CentreX(4), kCentreY),
              blend::Over(blend::Modulate(BarSecondFace(3), 0xBFFFFFFFu), BarNormalFace(3)));
    EXPECT_EQ(GameAreaPixel(*hoverFrame, CentreX(5), kCentreY), BarNormalFace(4))
        << "only the button under it";
    // Held down: the second face whole.
    EXPECT_EQ(GameAreaPixel(*pressedFrame, CentreX(4), kCentreY), BarSecondFace(3));
    EXPECT_EQ(CheckFrame("bar-button-pressed", pressedFrame->pixels, pressedFrame->width,
                         pressedFrame->height, "a5d38a85e3f0f12b"),
              "");

    // The release on the same button ran it, and the page did not advance.
    const auto options = r->run.Events("option");
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back()["key"], "BACKLOGTYPE");
    EXPECT_EQ(options.back()["written"], true) << options.back().dump();
    const Json after = r->State("after.json");
    EXPECT_EQ(after["message"]["pageText"][0], "一ページ目");
    EXPECT_EQ(after["message"]["barButtons"][3], "hover") << "released, the pointer still on it";
}

TEST(BarButtons, AReleaseAwayFromThePressedButtonRunsNothingAndLeavesItNormal) {
    const std::string from = std::to_string(CentreX(4)) + " " + std::to_string(kCentreY);
    auto r =
        RunBar("wait idle\nmove " + from + "\npress " + from +
               " left\nwait 20\nmove 400 300\nrelease 400 300 left\nwait 20\nwait idle\nstate after.json\n");
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    for (const auto& e : r->run.Events("input"))
        EXPECT_NE(e.value("what", ""), "bar button") << e.dump();
    const Json after = r->State("after.json");
    EXPECT_EQ(after["message"]["barButtons"][3], "normal");
}

}  // namespace
}  // namespace tsumugi::test
