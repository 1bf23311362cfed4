// The drawn menu bar on a windowed headless engine: opening pop-ups with the mouse and the keyboard,
// choosing items, grey items, closing, what reaches the game meanwhile, and what the strip looks like.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/DisplayMode.h"
#include "app/Input.h"
#include "app/Accelerators.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "core/ScenarioState.h"
#include "support/FrameCheck.h"
#include "text/FontLocator.h"
#include "unit/app/WindowedEngine.h"

namespace tsumugi::test {
namespace {

namespace msg = platform::msg;
namespace vk = platform::vk;

constexpr int kSettingsMenu = 3;  // 設定: settings screens and full screen

class MenuBarTest : public WindowedEngine {
  protected:
    void SetUp() override {
        WindowedEngine::SetUp();
        ASSERT_TRUE(LocateMessageFont(MessageFace::Gothic)) << "install fonts-ipafont-gothic";
        // A started game in which everything may be saved and loaded: every top menu can open.
        g_GameStarted = 1;
        g_SaveAllowed = g_LoadAllowed = g_HideAllowed = 1;
        SetAppState(APPSTATE_IDLE);
        UpdateMenus();
        ASSERT_TRUE(MenuBarShown());
        ClearTrace();
    }

    static intptr_t Centre(const MenuBarRect& r) {
        return platform::MakePointParam(r.x + r.width / 2, r.y + r.height / 2);
    }
    void Click(const MenuBarRect& r) {
        MainWndProc(msg::LButtonDown, platform::MouseKeyLeft, Centre(r));
        MainWndProc(msg::LButtonUp, 0, Centre(r));
    }
    void Key(int key) {
        MainWndProc(msg::KeyDown, static_cast<uintptr_t>(key), 1);
        MainWndProc(msg::KeyUp, static_cast<uintptr_t>(key), 1 | platform::KeyFlagWasDown);
    }
    int ItemIndex(int menu, uint16_t command) {
        const auto& items = g_MainMenu[menu].items;
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const MenuItem& i) { return i.command == command; });
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    uint32_t Shown(int x, int y) const {
        return m_platform->LastFrame().at(static_cast<size_t>(y + kMenuBarHeight) * 800 + x);
    }
};

TEST_F(MenuBarTest, ClickingATitleOpensItsPopUpOverTheGameArea) {
    const MenuBarRect popup = MenuPopupRect(kSettingsMenu);
    const uint32_t before = Shown(popup.x + 1, popup.y + 1);
    Click(MenuTitleRect(kSettingsMenu));
    EXPECT_EQ(OpenMenuIndex(), kSettingsMenu);
    EXPECT_EQ(g_MenuOpen, 1);
    EXPECT_EQ(g_PopupOpen, 1);
    EXPECT_NE(Shown(popup.x + 1, popup.y + 1), before) << "the pop-up is presented at once";
    const auto opened = Events("menubar");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["action"], "open");
    EXPECT_EQ(opened[0]["menu"], kSettingsMenu);

    // The composed frame is untouched: closing shows the game area again without composing.
    const uint64_t composed = g_Renderer->FramesPresented();
    Click(MenuTitleRect(kSettingsMenu));
    EXPECT_EQ(OpenMenuIndex(), -1);
    EXPECT_EQ(g_MenuOpen, 0);
    EXPECT_EQ(g_PopupOpen, 0);
    EXPECT_EQ(Shown(popup.x + 1, popup.y + 1), before);
    EXPECT_EQ(g_Renderer->FramesPresented(), composed + 1);
}

TEST_F(MenuBarTest, ChoosingAnItemClosesTheMenuAndPostsItsCommand) {
    Click(MenuTitleRect(kSettingsMenu));
    Click(MenuItemRect(kSettingsMenu, ItemIndex(kSettingsMenu, CMD_FULLSCREEN)));
    EXPECT_EQ(OpenMenuIndex(), -1);
    EXPECT_EQ(g_MenuOpen, 0);
    EXPECT_EQ(DrainCommands(), (std::vector<int>{CMD_FULLSCREEN}));
    EXPECT_FALSE(m_platform->FullScreen()) << "the command runs when its message is dispatched";
}

TEST_F(MenuBarTest, PressOnATitleDragAndReleaseOnAnItemChooses) {
    const MenuBarRect item = MenuItemRect(kSettingsMenu, ItemIndex(kSettingsMenu, CMD_SETTINGS_2));
    MainWndProc(msg::LButtonDown, platform::MouseKeyLeft, Centre(MenuTitleRect(kSettingsMenu)));
    MainWndProc(msg::MouseMove, platform::MouseKeyLeft, Centre(item));
    EXPECT_EQ(HighlightedMenuItem(), ItemIndex(kSettingsMenu, CMD_SETTINGS_2));
    MainWndProc(msg::LButtonUp, 0, Centre(item));
    EXPECT_EQ(DrainCommands(), (std::vector<int>{CMD_SETTINGS_2}));
}

TEST_F(MenuBarTest, GreyItemsAndSeparatorsDoNothing) {
    SetMenuItemGrey(CMD_SETTINGS_1, true);
    Click(MenuTitleRect(kSettingsMenu));
    Click(MenuItemRect(kSettingsMenu, ItemIndex(kSettingsMenu, CMD_SETTINGS_1)));
    Click(MenuItemRect(kSettingsMenu, ItemIndex(kSettingsMenu, 0)));  // the separator
    EXPECT_EQ(OpenMenuIndex(), kSettingsMenu);
    EXPECT_TRUE(DrainCommands().empty());
    const auto chosen = Events("menubar");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1]["action"], "choose");
    EXPECT_EQ(chosen[1]["accepted"], false);
}

TEST_F(MenuBarTest, AGreyTopMenuDoesNotOpen) {
    g_GameStarted = 0;  // the first top menu is grey before the game has started
    UpdateMenus();
    Click(MenuTitleRect(0));
    EXPECT_EQ(OpenMenuIndex(), -1);
    EXPECT_EQ(g_MenuOpen, 0);
}

TEST_F(MenuBarTest, EscapeClosesAndItsReleaseDoesNotReachTheGame) {
    Click(MenuTitleRect(kSettingsMenu));
    Key(vk::Escape);
    EXPECT_EQ(OpenMenuIndex(), -1);
    // Released outside a menu, Esc would ask to end the game.
    EXPECT_TRUE(DrainCommands().empty());
    Key(vk::Escape);
    EXPECT_EQ(DrainCommands(), (std::vector<int>{CMD_EXIT}));
}

TEST_F(MenuBarTest, AltAloneOpensTheFirstMenuAndTheArrowsAndEnterChoose) {
    g_GameStarted = 0;  // menu 0 is grey: the first one that opens is menu 1
    UpdateMenus();
    MainWndProc(msg::SysKeyDown, vk::Menu, 1 | platform::KeyFlagAltDown);
    MainWndProc(msg::KeyUp, vk::Menu, 1 | platform::KeyFlagWasDown);
    EXPECT_EQ(OpenMenuIndex(), 1);
    EXPECT_EQ(HighlightedMenuItem(), 0);
    Key(vk::Right);
    Key(vk::Right);
    EXPECT_EQ(OpenMenuIndex(), kSettingsMenu);
    Key(vk::Down);
    Key(vk::Down);  // over the separator to the full-screen item
    EXPECT_EQ(HighlightedMenuItem(), ItemIndex(kSettingsMenu, CMD_FULLSCREEN));
    Key(vk::Return);
    EXPECT_EQ(OpenMenuIndex(), -1);
    EXPECT_EQ(DrainCommands(), (std::vector<int>{CMD_FULLSCREEN}));
}

TEST_F(MenuBarTest, AltWithAnotherKeyIsNoTapAndTheAcceleratorsAreOffWhileOpen) {
    MainWndProc(msg::SysKeyDown, vk::Menu, 1 | platform::KeyFlagAltDown);
    const platform::Message altEnter{msg::SysKeyDown, vk::Return, 1 | platform::KeyFlagAltDown, 0};
    EXPECT_TRUE(TranslateAccelerator(altEnter));
    MainWndProc(msg::KeyUp, vk::Menu, 1 | platform::KeyFlagWasDown);
    EXPECT_EQ(OpenMenuIndex(), -1) << "Alt+Enter toggled full screen, it opened no menu";
    EXPECT_TRUE(m_platform->FullScreen());
    ASSERT_TRUE(ToggleFullScreen());
    UpdateMenus();

    Click(MenuTitleRect(kSettingsMenu));
    const platform::Message f8{msg::KeyDown, vk::F1 + 7, 1, 0};
    EXPECT_FALSE(TranslateAccelerator(f8)) << "the open menu takes the key";
    EXPECT_EQ(OnCloseRequest(), -1) << "no close while the menu is open";
}

TEST_F(MenuBarTest, StripPointsAndClicksOutsideAnOpenPopUpNeverReachTheGame) {
    // A press in the strip beside the titles is the menu bar's: nothing else happens.
    EXPECT_TRUE(
        MenuBarTakesMessage(msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(790, -10)));
    EXPECT_EQ(OpenMenuIndex(), -1);
    // The click the program makes lies outside the window and stays the game's.
    EXPECT_FALSE(MenuBarTakesMessage(msg::LButtonUp, 0, platform::MakePointParam(-1, -1)));
    EXPECT_FALSE(
        MenuBarTakesMessage(msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(400, 300)));
    // A press over the game area stays the game's even when the pointer is released over the strip.
    EXPECT_FALSE(
        MenuBarTakesMessage(msg::MouseMove, platform::MouseKeyLeft, platform::MakePointParam(20, -10)));
    EXPECT_FALSE(MenuBarTakesMessage(msg::LButtonUp, 0, platform::MakePointParam(20, -10)));
    EXPECT_EQ(OpenMenuIndex(), -1);

    Click(MenuTitleRect(kSettingsMenu));
    EXPECT_FALSE(MenuBarTakesMessage(msg::LButtonUp, 0, platform::MakePointParam(-1, -1)))
        << "the made-up click reaches the game while a pop-up is open too";
    EXPECT_EQ(OpenMenuIndex(), kSettingsMenu);
    EXPECT_TRUE(
        MenuBarTakesMessage(msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(700, 500)));
    EXPECT_EQ(OpenMenuIndex(), -1) << "a click elsewhere closes the menu and is used up";
    EXPECT_TRUE(MenuBarTakesMessage(msg::LButtonUp, 0, platform::MakePointParam(700, 500)))
        << "nor its release";
    EXPECT_FALSE(
        MenuBarTakesMessage(msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(700, 500)));
}

TEST_F(MenuBarTest, LosingTheFocusClosesTheMenu) {
    Click(MenuTitleRect(kSettingsMenu));
    MainWndProc(msg::Activate, platform::ActivateInactive, 0);
    EXPECT_EQ(OpenMenuIndex(), -1);
    EXPECT_EQ(g_MenuOpen, 0);
}

TEST_F(MenuBarTest, HiddenInFullScreen) {
    ASSERT_TRUE(ToggleFullScreen());
    g_Renderer->Redraw();
    EXPECT_FALSE(MenuBarShown());
    EXPECT_EQ(m_platform->FrameHeight(), 768) << "no strip above the frame";
    EXPECT_FALSE(
        MenuBarTakesMessage(msg::LButtonDown, platform::MouseKeyLeft, platform::MakePointParam(20, -10)));
    MainWndProc(msg::SysKeyDown, vk::Menu, 1 | platform::KeyFlagAltDown);
    MainWndProc(msg::KeyUp, vk::Menu, 1 | platform::KeyFlagWasDown);
    EXPECT_EQ(OpenMenuIndex(), -1);
}

TEST_F(MenuBarTest, AnOpenMenuClosesWhenItTurnsGrey) {
    Click(MenuTitleRect(0));
    ASSERT_EQ(OpenMenuIndex(), 0);
    SetAppState(APPSTATE_BACKLOG);  // every top menu grey
    UpdateMenus();
    EXPECT_EQ(OpenMenuIndex(), -1);
}

// The strip and an open pop-up as drawn (the text comes from the installed IPA gothic face: a changed
// font package changes these hashes; the failure writes the frame as a picture to look at).
TEST_F(MenuBarTest, StripAndPopUpLookAsDrawn) {
    SetMenuItemGrey(CMD_SETTINGS_2, true);
    SetMenuItemChecked(CMD_FULLSCREEN, true);
    g_Renderer->Redraw();
    const auto& frame = m_platform->LastFrame();
    const std::vector<uint32_t> strip(frame.begin(), frame.begin() + 800 * kMenuBarHeight);
    EXPECT_EQ(CheckFrame("menubar-strip", strip, 800, kMenuBarHeight, "a224f5d374a4509d"), "");

    Click(MenuTitleRect(kSettingsMenu));
    MainWndProc(msg::MouseMove, 0,
                Centre(MenuItemRect(kSettingsMenu, ItemIndex(kSettingsMenu, CMD_SETTINGS_1))));
    EXPECT_EQ(
        CheckFrame("menubar-popup", m_platform->LastFrame(), 800, 600 + kMenuBarHeight, "e6f951456303912a"),
        "");
}

}  // namespace
}  // namespace tsumugi::test
