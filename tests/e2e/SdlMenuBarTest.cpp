// The drawn menu bar on the SDL back-end under the whole engine: a click on a title of the strip above
// the game area opens its pop-up and a click on an item runs its command, with SDL mouse events pushed as
// the window system would deliver them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "SdlPlayer.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "platform/Trace.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/GameFolder.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {
namespace {

using namespace std::chrono_literals;

TEST(SdlMenuBar, AClickOnTheStripOpensAPopUpAndAClickOnAnItemRunsItsCommand) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameFolder game;
    game.Write();
    TempDir out;
    const std::string tracePath = out.PathOf("trace.jsonl");

    // Where the settings menu and its full-screen item lie, in window points: the 800 x 600 game area at
    // its own size under the 20-pixel strip.
    SetOptionValue(OptionKey::SIZE, 800, 0);
    SetOptionValue(OptionKey::SIZE, 600, 1);
    BuildMainMenu();
    constexpr int kSettingsMenu = 3;
    const MenuBarRect title = MenuTitleRect(kSettingsMenu);
    const MenuBarRect item = MenuItemRect(kSettingsMenu, 3);
    ASSERT_EQ(g_MainMenu[kSettingsMenu].items[3].command, CMD_FULLSCREEN);
    const int titleX = title.x + title.width / 2, titleY = title.y + title.height / 2 + kMenuBarHeight;
    const int itemX = item.x + item.width / 2, itemY = item.y + item.height / 2 + kMenuBarHeight;

    std::string error;
    platform::SdlPlatformOptions sdlOptions;
    sdlOptions.acceleratedPresentation = false;
    auto sdl = platform::CreateSdlPlatform(sdlOptions, &error);
    if (!sdl) GTEST_SKIP() << "no SDL video under the offscreen driver: " << error;
    ASSERT_TRUE(platform::trace::Open(tracePath));

    std::atomic<bool> rested{false}, toggled{false};
    const int code = RunEngineWithPlayer(*sdl, game.Path(), [&](const std::atomic<bool>& done) {
        // Once the scenario rests, click the title and then the item, until the command has run.
        const auto traced = [&](const char* needle) {
            return ReadWholeFile(tracePath).find(needle) != std::string::npos;
        };
        rested = WaitUntil([&] { return traced("\"ev\":\"suspend\""); }, done);
        for (int attempt = 0; rested && attempt < 20 && !done && !toggled; ++attempt) {
            PushClick(titleX, titleY);
            std::this_thread::sleep_for(300ms);
            PushClick(itemX, itemY);
            for (int i = 0; i < 20 && !toggled; ++i) {
                std::this_thread::sleep_for(100ms);
                toggled = traced("\"ev\":\"fullscreen\",\"on\":true,\"refused\":false");
            }
        }
        // Then close the window, answered through the message box fallback.
        CloseUntilDone(done);
    });
    platform::trace::Close();
    sdl.reset();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(rested);
    EXPECT_TRUE(toggled);
    bool opened = false, chosen = false, command = false, fullScreen = false;
    for (std::istringstream lines(ReadWholeFile(tracePath)); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        if (line.empty()) continue;
        const auto e = nlohmann::json::parse(line);
        if (e["ev"] == "menubar" && e["action"] == "open") opened = opened || e["menu"] == kSettingsMenu;
        if (e["ev"] == "menubar" && e["action"] == "choose")
            chosen = chosen || e["command"] == CMD_FULLSCREEN;
        if (e["ev"] == "menu") command = command || (e["command"] == CMD_FULLSCREEN && e["accepted"] == true);
        if (e["ev"] == "fullscreen" && e["on"] == true) fullScreen = fullScreen || e["refused"] == false;
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(command);
    EXPECT_TRUE(fullScreen);
}

}  // namespace
}  // namespace tsumugi::test
