/*
 * Prepares each message-text test in order: the base engine fixture comes first, then the message
 * pictures and a default settings file are written into the temporary game folder. The settings
 * and options are loaded before the 800 × 600 renderer is made, and the message window is created
 * last, made active and given font 0 at height 24, weight 400.
 */
#include "unit/text/MessageTextFixture.h"

#include "core/Menu.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "core/GameDefinition.h"
#include "support/MessagePictures.h"
#include "support/TempDir.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"

namespace tsumugi::test {

std::string Sjis(const char* utf8) {
    return platform::Utf8ToSjis(utf8);
}

void MessageTextTest::SetUp() {
    EngineFixture::SetUp();
    WriteMessagePictures(m_dir->Path());
    g_GameDef.m_settingsName = "TEST";
    g_GameDef.m_msgLeft = 0;
    g_GameDef.m_msgTop = 440;
    g_GameDef.m_msgWidth = 800;
    g_GameDef.m_msgHeight = 160;
    g_GameDef.m_textRight = 780;
    g_GameDef.m_textBottom = 580;
    // The speaker names are stored in Shift-JIS, with index 1 being the speaker that the tests
    // select.
    g_DefTables.items[static_cast<int>(DefinitionSection::Name)] = {Sjis("語り手"), Sjis("葵")};
    ASSERT_TRUE(m_dir->WriteFile("DTEST", DefaultSettingsText()));
    // A failed ASSERT here ends SetUp early, so no renderer or window is built on bad settings.
    ASSERT_TRUE(LoadSettings());
    ParseEngineDefaultOptions();
    ASSERT_TRUE(CreateRenderer(800, 600));
    g_Renderer->InitScene();
    // An opaque black background, so that every frame is composed from scratch.
    LayerSlot& background = *g_Renderer->m_layers[0];
    background.LoadSolid(800, 600);
    background.SetColour(0xFFFFFFFFu);
    CreateMessageWindow();
    g_WindowActive = 1;
    SetMessageFont(0, 24, 400);
}

void MessageTextTest::Set(OptionKey key, int32_t value1, int32_t value2) {
    SetOption(key, value1, value2);
}

uint32_t MessageTextTest::Shown(int x, int y) const {
    const auto& frame = m_platform->LastFrame();
    // In windowed mode the presented frame has the menu bar's rows above the game area, so y is
    // moved down by kMenuBarHeight. at() throws on a pixel outside the frame.
    const int row = y + (g_FullScreen ? 0 : kMenuBarHeight);
    return frame.at(static_cast<size_t>(row) * static_cast<size_t>(m_platform->FrameWidth()) + x);
}

void MessageTextTest::Present() {
    g_Renderer->Redraw();
}

}  // namespace tsumugi::test
