/*
 * Keeps the message font and the click-wait offsets derived from its height, and gives the window
 * rectangle and frame picture in force. Turning the alternative style on copies the window numbers
 * into g_SavedLayout's six slots, and the click-wait y and bar button places into this file's
 * saved state, then narrows the text area. Turning it off, or calling RestoreWindowStyleLayout,
 * copies them back and marks the slots empty with -1.
 */
#include "text/MessageLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/Settings.h"
#include "platform/Trace.h"
#include "core/GameDefinition.h"
#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "text/FontState.h"

namespace tsumugi {

MessageFont g_MessageFont;
int32_t g_ClickWaitX = 0;
int32_t g_ClickWaitY = 0;

namespace {

constexpr int32_t kClickWaitY = 116;
// The text area narrows by this much while the alternative style is on.
constexpr int32_t kAltStyleNarrowing = 40;

// What the alternative style keeps besides the definition's six slots: the click-wait y offset, the x
// of bar buttons 2 to 10 and the y of button 6.
int32_t g_SavedClickWaitY = -1;
std::array<int32_t, kBarButtonCount> g_SavedBarX{};
int32_t g_SavedBarY6 = 0;
bool g_BarSaved = false;

// For the default height 24: 27 × 24 = 648, minus (72 + 6) / 2 = 39, plus 52, gives 661.
int32_t ClickWaitXFor(int32_t h) {
    return 27 * h - (3 * h + 6) / 2 + 52;
}

}  // namespace

void SetMessageFont(int32_t kind, int32_t height, int32_t weight) {
    // The height is clamped to 1..kMaxMessageFontHeight here as well as by the caller. The weight
    // is only capped from above, so a low weight passes unchanged.
    g_MessageFont =
        MessageFont{kind, std::clamp(height, 1, kMaxMessageFontHeight), std::min(weight, kMaxFontWeight)};
    g_ClickWaitX = ClickWaitXFor(g_MessageFont.height);
    // Every font call puts the click-wait y back to 116, whatever the alternative style had kept.
    g_ClickWaitY = kClickWaitY;
    SetFont(g_MessageFont.kind, g_MessageFont.height, g_MessageFont.weight,
            static_cast<uint32_t>(Option(OptionKey::CCOLOR, 0)),
            static_cast<uint32_t>(Option(OptionKey::CCOLOR, 1)));
    platform::trace::Emit(
        "font", {{"kind", kind}, {"height", g_MessageFont.height}, {"weight", g_MessageFont.weight}});
}

int32_t MessageLineStep() {
    // 26 at the default height of 24.
    return g_MessageFont.height + 2;
}

WindowRect MessageWindowRect() {
    return WindowRect{g_GameDef.m_msgLeft, g_GameDef.m_msgTop, g_GameDef.m_msgWidth, g_GameDef.m_msgHeight};
}

std::string WindowFramePicture() {
    if (g_WindowStyleAlt) return "WAKU20";
    char name[32];
    // With WINDWALLP 3 the name is WAKU30. The 32-byte buffer is more than any int needs.
    std::snprintf(name, sizeof name, "WAKU%d0", Option(OptionKey::WINDWALLP));
    return name;
}

void SetWindowStyle(uint16_t on) {
    g_WindowStyleAlt = static_cast<uint8_t>(on & 0xFF);
    if (on != 0) {
        // Kept at every such call; the bar buttons' places join them with the bar's layout.
        g_SavedLayout = {g_GameDef.m_msgLeft,   g_GameDef.m_msgTop,    g_GameDef.m_msgWidth,
                         g_GameDef.m_msgHeight, g_GameDef.m_textRight, g_ClickWaitX};
        g_SavedClickWaitY = g_ClickWaitY;
        // Index 0 is not kept. Entry [i][0] is a button's x, and [5][1] is button 6's y.
        for (int i = 1; i < kBarButtonCount; ++i)
            g_SavedBarX[static_cast<size_t>(i)] = g_BarButtons[static_cast<size_t>(i)][0];
        g_SavedBarY6 = g_BarButtons[5][1];
        g_BarSaved = true;
        g_GameDef.m_textRight -= kAltStyleNarrowing;
    } else {
        RestoreWindowStyleLayout();
    }
    platform::trace::Emit("windowstyle", {{"on", on}, {"textRight", g_GameDef.m_textRight}});
}

void RestoreWindowStyleLayout() {
    // Slot 0 at -1 marks an empty save, so a restore with nothing kept leaves the layout as it is.
    // The clearing below makes a second call do nothing.
    if (g_SavedLayout[0] != -1) {
        g_GameDef.m_msgLeft = g_SavedLayout[0];
        g_GameDef.m_msgTop = g_SavedLayout[1];
        g_GameDef.m_msgWidth = g_SavedLayout[2];
        g_GameDef.m_msgHeight = g_SavedLayout[3];
        g_GameDef.m_textRight = g_SavedLayout[4];
        g_ClickWaitX = g_SavedLayout[5];
        if (g_SavedClickWaitY != -1) g_ClickWaitY = g_SavedClickWaitY;
    }
    if (g_BarSaved) {
        for (int i = 1; i < kBarButtonCount; ++i)
            g_BarButtons[static_cast<size_t>(i)][0] = g_SavedBarX[static_cast<size_t>(i)];
        g_BarButtons[5][1] = g_SavedBarY6;
    }
    g_SavedLayout.fill(-1);
    g_SavedClickWaitY = -1;
    g_BarSaved = false;
}

void ResetMessageLayout() {
    // Only the click-wait y save and the bar flag are dropped here; g_SavedLayout's slots are left
    // as they stand.
    g_MessageFont = MessageFont{};
    g_ClickWaitX = ClickWaitXFor(g_MessageFont.height);
    g_ClickWaitY = kClickWaitY;
    g_SavedClickWaitY = -1;
    g_BarSaved = false;
}

}  // namespace tsumugi
