// The demo's settings and extras through its e2e input scripts: demo-settings.txt changes a setting on
// each settings screen and the settings file "DDEMO" holds both afterwards; demo-extras.txt, after a
// play-through to the end (demo-normal.txt), opens the extras menu from the title, the picture gallery
// with the night's event pictures and the scene gallery with the replayable hill scene; demo-bar.txt
// lights the message window's bar buttons and keeps the bar shown with its last one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DemoScripts.h"
#include "support/DemoCopy.h"
#include "support/HeadlessRun.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

#ifdef TSUMUGI_DEMO_DIR

nlohmann::json ReadJson(const DemoCopy& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

TEST(DemoMenus, BothSettingsScreensChangeTheSettingsFile) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-settings.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const std::string settings = ReadWholeFile(game.PathOf("DDEMO"));
    EXPECT_NE(settings.find("\r\nSPEED=0\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\r\nVOLUMEMUS=-3000\r\n"), std::string::npos) << settings;
    EXPECT_EQ(ReadJson(game, "demo-settings1.json")["screen"]["name"], "settings1");
    // While the transparency slider (group 6, WINDWPNTR = 255 − slider) is dragged the message window
    // behind the screen is already made with the new value.
    const auto drag = ReadJson(game, "demo-settings1-drag.json");
    const int slider = drag["screen"]["groups"][6].get<int>();
    EXPECT_EQ(drag["message"]["frameTransparency"], 255 - slider);
    EXPECT_NE(ReadJson(game, "demo-settings1.json")["message"]["frameTransparency"], 255 - slider);
    EXPECT_NE(settings.find("\r\nWINDWPNTR=" + std::to_string(255 - slider) + "\r\n"), std::string::npos);
    EXPECT_EQ(ReadJson(game, "demo-settings2.json")["screen"]["name"], "settings2");
    std::vector<std::string> keys;
    for (const auto& e : run.Events("option"))
        keys.push_back(e["key"].get<std::string>());
    // The start-up's own write of the window choice comes first; then the keys of each screen.
    EXPECT_EQ(keys, (std::vector<std::string>{"FULLSCREEN", "SPEED", "WINDWPNTR", "VOLUMEMUS"}));
}

TEST(DemoMenus, TheBarButtonsLightUpUnderThePointerAndTheLastKeepsTheBarShown) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-bar.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto hover = ReadJson(game, "demo-bar-hover.json")["message"];
    EXPECT_EQ(hover["barShown"], true);
    // The first page has not been read before, so it may not be skipped: the skip button is greyed.
    const nlohmann::json lit = {"disabled", "normal", "normal", "normal", "normal",
                                "hover",    "normal", "normal", "normal", "normal"};
    EXPECT_EQ(hover["barButtons"], lit);
    EXPECT_EQ(ReadJson(game, "demo-bar-pressed.json")["message"]["barButtons"][9], "pressed");
    const auto locked = ReadJson(game, "demo-bar-locked.json")["message"];
    EXPECT_EQ(locked["barButtons"][9], "normal") << "the pointer has left it";
    EXPECT_EQ(locked["pageText"][0], ReadJson(game, "demo-bar-hover.json")["message"]["pageText"][0])
        << "the buttons did not advance the page";
    bool lockWritten = false;
    for (const auto& e : run.Events("option"))
        lockWritten = lockWritten || e["key"] == "WAKUBTNLOCK";
    EXPECT_TRUE(lockWritten);
    const std::string settings = ReadWholeFile(game.PathOf("DDEMO"));
    EXPECT_NE(settings.find("\r\nWAKUBTNLOCK=1\r\n"), std::string::npos) << settings;
    const auto bars = run.Events("bar");
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back()["slide"], "in") << "the locked bar never slid out";
}

TEST(DemoMenus, AfterTheEndingTheTitleOpensTheExtrasAndTheirGalleries) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions play;
    play.inputScript = DemoScript("demo-normal.txt");
    ASSERT_EQ(RunHeadless(game.Path(), play).exitCode, 0);
    RunOptions options;
    options.inputScript = DemoScript("demo-extras.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;

    const auto menu = ReadJson(game, "demo-extras-menu.json")["screen"];
    ASSERT_EQ(menu["name"], "extras");
    ASSERT_EQ(menu["widgets"].size(), 2u);
    EXPECT_EQ(menu["widgets"][0]["text"], "CG鑑賞");
    EXPECT_EQ(menu["widgets"][1]["text"], "回想");

    const auto pictures = ReadJson(game, "demo-picture-gallery.json")["screen"];
    ASSERT_EQ(pictures["name"], "picturegallery");
    ASSERT_EQ(pictures["cells"].size(), 1u) << "only the night's group has been seen";
    EXPECT_EQ(pictures["cells"][0]["text"], " 2/ 3");

    const auto scenes = ReadJson(game, "demo-scene-gallery.json")["screen"];
    ASSERT_EQ(scenes["name"], "scenegallery");
    ASSERT_EQ(scenes["cells"].size(), 1u);

    // The gallery's thumbnail showed both seen pictures before the gallery came back, and the scene's
    // line was shown.
    int galleries = 0;
    for (const auto& e : run.Events("screen"))
        galleries += e["what"] == "open" && e["screen"] == "picturegallery" ? 1 : 0;
    EXPECT_EQ(galleries, 2);
    EXPECT_FALSE(run.Has("unhandled"));
}

#endif

}  // namespace
}  // namespace tsumugi::test
