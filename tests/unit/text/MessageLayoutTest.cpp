// The message layout: the font instruction's click-wait offsets, and the alternative window style that
// keeps the window numbers, narrows the text area and puts everything back when it is switched off.
#include "text/MessageLayout.h"

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

// Clean runs both before and after each test, so the definition, layout tables, settings and the
// alternative-style flag changed by one test never reach the next. g_WindowStyleAlt is set to 0
// directly as well as through the resets.
class Layout : public ::testing::Test {
  protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        ResetGameDefinition();
        ResetMessageLayout();
        ResetLayoutTables();
        ResetSettings();
        g_WindowStyleAlt = 0;
    }
};

// For height h, clickX is 27h − (3h + 6) / 2 + 52 with integer division: h = 24 gives 648 − 39 +
// 52 = 661, and h = 17 gives 459 − 28 + 52 = 483. weightSet is the weight expected to be stored,
// so a request of 1000 is kept as 900.
struct FontCase {
    int32_t height;
    int32_t weight;
    int32_t clickX;
    int32_t weightSet;
};
class FontInstruction : public Layout, public ::testing::WithParamInterface<FontCase> {};

// The two CCOLOR values at indexes 0 and 1 become the font state's colour pair. The vertical
// click-wait offset is 116 for every height in the table.
TEST_P(FontInstruction, SetsTheClickWaitOffsetsAndCapsTheWeight) {
    const FontCase& c = GetParam();
    SetOptionValue(OptionKey::CCOLOR, 0x123456, 0);
    SetOptionValue(OptionKey::CCOLOR, 0x010101, 1);
    SetMessageFont(1, c.height, c.weight);
    EXPECT_EQ(g_ClickWaitX, c.clickX);
    EXPECT_EQ(g_ClickWaitY, 116);
    EXPECT_EQ(g_MessageFont.weight, c.weightSet);
    EXPECT_EQ(g_FontState, (FontState{1, c.height, c.weightSet, 0x123456, 0x010101}));
}

// A = 27h − (3h + 6) / 2 + 52.
INSTANTIATE_TEST_SUITE_P(Table, FontInstruction,
                         ::testing::Values(FontCase{24, 400, 661, 400}, FontCase{20, 900, 559, 900},
                                           FontCase{17, 1000, 483, 900}));

// Style 1 narrows the text area by 40 (780 to 740) and chooses WAKU20. Values the scenario changes
// while it is on are overwritten by switching it off, which puts back what was in force at
// switch-on. Afterwards every saved slot reads −1, and with WINDWALLP 1 the plain style chooses
// WAKU10.
TEST_F(Layout, TheAlternativeStyleKeepsTheLayoutAndPutsItBack) {
    g_GameDef.m_msgLeft = 0;
    g_GameDef.m_msgTop = 440;
    g_GameDef.m_msgWidth = 800;
    g_GameDef.m_msgHeight = 160;
    g_GameDef.m_textRight = 780;
    g_BarButtons[2][0] = 696;
    g_BarButtons[5][1] = 550;
    SetWindowStyle(1);
    EXPECT_EQ(g_WindowStyleAlt, 1);
    EXPECT_EQ(g_GameDef.m_textRight, 740);
    EXPECT_EQ(WindowFramePicture(), "WAKU20");
    g_GameDef.m_msgTop = 300;  // the scenario moves things meanwhile
    g_BarButtons[2][0] = 10;
    g_BarButtons[5][1] = 20;
    SetWindowStyle(0);
    EXPECT_EQ(g_GameDef.m_textRight, 780);
    EXPECT_EQ(g_GameDef.m_msgTop, 440);
    EXPECT_EQ(g_BarButtons[2][0], 696);
    EXPECT_EQ(g_BarButtons[5][1], 550);
    for (int32_t slot : g_SavedLayout)
        EXPECT_EQ(slot, -1);
    SetOptionValue(OptionKey::WINDWALLP, 1);
    EXPECT_EQ(WindowFramePicture(), "WAKU10");
}

}  // namespace
}  // namespace tsumugi
