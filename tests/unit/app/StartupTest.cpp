// Start-up and shutdown of the whole engine on the headless back-end, on small game folders built here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Menu.h"
#include "app/Shell.h"
#include "platform/InstanceLock.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"

namespace tsumugi::test {
namespace {

const char kGameDefinitionMessage[] = "メニュー用ファイルのオープンに失敗しました！";
const char kNotInstalledMessage[] =
    "テストゲームはインストールされていません。\nDiscから Setup.exe を起動してインストールしてください。";
const char kDamagedSettingsPrefix[] = "テストゲームの初期化ファイルが破壊されています。";
const char kScenarioMessage[] = "シナリオファイルのオープンに失敗しました！";
const char kFontMessage[] = "表示に必要なフォントデータが見つかりません。\nFont data required for a display is not found. \n";

std::vector<std::string> MessageBoxTexts(const RunResult& r) {
    std::vector<std::string> texts;
    for (const auto& e : r.Events("msgbox")) texts.push_back(e.value("text", ""));
    return texts;
}

TEST(Startup, RunsTheScenarioAndEndsWhenTheEngineWaitsForThePlayer) {
    GameFolder game;
    game.Write();
    RunResult r = RunHeadless(game.Path());
    EXPECT_EQ(r.exitCode, 0) << r.failure;
    EXPECT_TRUE(MessageBoxTexts(r).empty());
    EXPECT_TRUE(r.platform->WindowShown());
    EXPECT_EQ(r.platform->WindowTitle(), "テストゲーム");

    // Step 0 starts at 100 ms, step 1 enters the machine 100 ms later.
    auto steps = r.Events("timerstep");
    ASSERT_GE(steps.size(), 3u);
    std::vector<int> started;
    for (const auto& s : steps) {
        if (s.contains("interval")) started.push_back(s["step"].get<int>());
    }
    ASSERT_GE(started.size(), 3u);
    EXPECT_EQ(started[0], STEP_REDRAW);  // the window's first activation
    EXPECT_EQ(started[1], STEP_STARTUP);
    EXPECT_EQ(started[2], STEP_RUN_SCRIPT);
    auto resumes = r.Events("resume");
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0]["t"].get<int>(), 200);
    EXPECT_EQ(r.ExitReason(), "the engine waits for the player");
}

TEST(Startup, TwoRunsGiveIdenticalTraces) {
    GameFolder game;
    game.Write();
    const std::string script = "wait idle\nwait 1000\nkey Escape\nanswer no\nwait idle\n";
    RunResult a = RunHeadless(game.Path(), {.inputScript = script});
    RunResult b = RunHeadless(game.Path(), {.inputScript = script});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.traceLines, b.traceLines);
    EXPECT_GT(a.traceLines.size(), 10u);
}

struct StartFailureCase {
    const char* name;
    std::function<void(GameFolder&)> damage;
    const char* message;  // the first message box's text (prefix)
};

class StartFailure : public ::testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailure, ShowsItsMessageAndEndsWithAReason) {
    const auto& c = GetParam();
    GameFolder game;
    game.Write();
    c.damage(game);
    RunResult r = RunHeadless(game.Path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.failure.empty());
    auto texts = MessageBoxTexts(r);
    ASSERT_EQ(texts.size(), 1u) << "one message, then the end";
    EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
    EXPECT_FALSE(r.Has("resume")) << "no instruction may run";
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    ::testing::Values(
        StartFailureCase{"MissingDefinition", [](GameFolder& g) { std::remove(g.PathOf("ms.mhu").c_str()); },
                         kGameDefinitionMessage},
        StartFailureCase{"DefinitionShorterThanItsSizeWord",
                         [](GameFolder& g) { g.WriteFile("ms.mhu", Bytes({0x10, 0x00})); }, kGameDefinitionMessage},
        StartFailureCase{"DefinitionTruncated",
                         [](GameFolder& g) {
                             std::string bytes = g.ReadFile("ms.mhu");
                             bytes.resize(bytes.size() / 2);
                             g.WriteFile("ms.mhu", bytes);
                         },
                         kGameDefinitionMessage},
        StartFailureCase{"DefinitionHugeSizeWord",
                         [](GameFolder& g) { g.WriteFile("ms.mhu", Bytes({0xFF, 0xFF, 0xFF, 0x3F, 1, 2, 3, 4})); },
                         kGameDefinitionMessage},
        StartFailureCase{"SettingsMissing", [](GameFolder& g) { std::remove(g.PathOf("DTEST").c_str()); },
                         kNotInstalledMessage},
        StartFailureCase{"SettingsWithLongLine",
                         [](GameFolder& g) {
                             std::string text = g.SettingsText();
                             const size_t at = text.find("SIZE=");
                             text.insert(at + 5, std::string(300, '8'));
                             g.WriteFile("DTEST", text);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"SettingsWithBinaryBytes",
                         [](GameFolder& g) {
                             std::string text = g.SettingsText();
                             text.replace(text.find("SPEED="), 3, std::string("\x00\xFF\x01", 3));
                             g.WriteFile("DTEST", text);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"SettingsWithLfLineEnds",
                         [](GameFolder& g) {
                             std::string text = g.SettingsText();
                             std::string lf;
                             for (char c : text) {
                                 if (c != '\r') lf += c;
                             }
                             g.WriteFile("DTEST", lf);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"ScenarioMissing", [](GameFolder& g) { std::remove(g.PathOf("scenario.bin").c_str()); },
                         kScenarioMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, GarbageDefinitionEndsCleanly) {
    // Random bytes decode as LZSS into nonsense text or run out: either way no crash, and without a
    // usable definition nothing runs.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        GameFolder game;
        game.Write();
        std::vector<uint8_t> garbage(64 + seed * 13);
        uint32_t x = seed * 2654435761u;
        for (auto& b : garbage) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        garbage[3] &= 0x0F;  // a size word of at most a few MB
        game.WriteFile("ms.mhu", garbage);
        RunResult r = RunHeadless(game.Path());
        EXPECT_FALSE(r.Has("resume"));
        EXPECT_NE(r.exitCode, 0);
    }
}

TEST(Startup, SecondInstanceIsRefusedWithoutAWindow) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "first mutex" : "second mutex");
        GameFolder game;
        game.Write();
        platform::InstanceLock other;
        ASSERT_TRUE(other.Acquire(which == 0 ? game.MutexName() : game.OtherMutexName()));
        RunResult r = RunHeadless(game.Path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.platform->HasWindow());
        EXPECT_TRUE(MessageBoxTexts(r).empty());
        EXPECT_FALSE(r.Has("resume"));
    }
}

TEST(Startup, TooFewFontsEndsWithTheFontMessage) {
    GameFolder game;
    game.Write();
    ::setenv("TSUMUGI_FONT_MINCHO", "/nonexistent/font.ttf", 1);
    RunResult r = RunHeadless(game.Path());
    ::unsetenv("TSUMUGI_FONT_MINCHO");
    EXPECT_NE(r.exitCode, 0);
    auto texts = MessageBoxTexts(r);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], kFontMessage);
    EXPECT_EQ(r.Events("msgbox")[0].value("caption", "x"), "");
}

TEST(Startup, ANarrowDesktopForcesFullScreenAndGreysTheCommand) {
    GameFolder game;
    game.Write();
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& c) {
                                                c.desktopWidth = 800;
                                                c.desktopHeight = 600;
                                            }});
    EXPECT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_TRUE(display[0]["fullScreen"].get<bool>());
    EXPECT_TRUE(r.platform->FullScreen());
    EXPECT_TRUE(MenuItemGrey(CMD_FULLSCREEN));
}

struct ScaleCase {
    int fullWidth, fullHeight;
    int numerator, denominator;
};

class FullScreenScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FullScreenScale, FollowsTheModeNamedByFullsz) {
    const auto& c = GetParam();
    GameFolder game;
    game.Setting(OptionKey::FULLSZ, c.fullWidth, c.fullHeight);
    game.Write();
    RunResult r = RunHeadless(game.Path(), {"", [&](platform::headless::HeadlessConfig& config) {
                                                config.displayModes.push_back({c.fullWidth, c.fullHeight, 32, 60});
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]["scale"][0].get<int>(), c.numerator);
    EXPECT_EQ(display[0]["scale"][1].get<int>(), c.denominator);
}

INSTANTIATE_TEST_SUITE_P(Modes, FullScreenScale,
                         ::testing::Values(ScaleCase{1920, 1080, 9, 5}, ScaleCase{1280, 1024, 16, 10},
                                           ScaleCase{800, 600, 1, 1}));

TEST(Startup, FullszNamesAModeByWidthAndHeightNotByArea) {
    GameFolder game;
    game.Setting(OptionKey::FULLSZ, 1920, 1080);
    game.Write();
    // A portrait mode of the same area comes later in the sorted list and must not take the place.
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& config) {
                                                config.displayModes.push_back({1920, 1080, 32, 60});
                                                config.displayModes.push_back({1080, 1920, 32, 60});
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]["scale"][0].get<int>(), 9);
    EXPECT_EQ(display[0]["scale"][1].get<int>(), 5);
    EXPECT_EQ(g_FullScreenMode.width, 1920);
    EXPECT_EQ(g_FullScreenMode.height, 1080);
}

TEST(Startup, OnlyTheFirst26UsableModesEnterTheListSortedLargestFirst) {
    GameFolder game;
    game.Write();
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& c) {
                                                c.displayModes.clear();
                                                for (int i = 0; i < 40; ++i) c.displayModes.push_back({800 + i * 8, 600 + (i % 5) * 10, 32, 60});
                                                c.displayModes.push_back({640, 480, 32, 60});  // too small
                                                c.displayModes.push_back({1024, 768, 16, 60});  // other depth
                                                c.displayModes.push_back({1024, 768, 32, 75});  // other refresh
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]["modes"].get<int>(), 26);
    EXPECT_EQ(g_DisplayModeCount, 26);
    EXPECT_EQ(g_DisplayModes[0].width, 800 + 25 * 8);
    for (int i = 1; i < g_DisplayModeCount; ++i) {
        EXPECT_GE(g_DisplayModes[i - 1].width, g_DisplayModes[i].width);
    }
}

}  // namespace
}  // namespace tsumugi::test
