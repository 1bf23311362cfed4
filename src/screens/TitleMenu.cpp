/*
 * Builds the title menu as a widget screen from the global title layout and keeps a single
 * instance in g_Menu, which the free functions raise, take down and feed with clicks, hovers,
 * presses and digit keys. Items are buttons stacked downward from the game area's vertical middle,
 * each cut from its own row of the button sheet. A pick stores the item's 1-based number in
 * g_ScreenResult. The item at kExtrasItem stays disabled until the ending-seen flag is set, and
 * the one at kContinueItem when no save data exists.
 */
#include "screens/TitleMenu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/GameDefinition.h"
#include "core/ScenarioState.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/GlobalFlags.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"
#include "screens/FaceFadeIn.h"
#include "screens/ScreenRegistry.h"

namespace tsumugi {
namespace {

constexpr int kExtrasItem = 2;
constexpr int kContinueItem = 1;

std::unique_ptr<TitleMenu> g_Menu;

std::string NameText(const std::array<char, kTitleNameBytes>& text) {
    return std::string(text.data(), std::find(text.begin(), text.end(), '\0'));
}

int HeldItemCount(int32_t count) {
    // Counts outside 1..kMaxTitleItems are held to that range with a warning; e.g. 0 or -3 becomes
    // 1.
    const int held = std::clamp<int32_t>(count, 1, kMaxTitleItems);
    if (held != count) {
        platform::trace::Emit("warning",
                              {{"what", "title menu item count outside 1..5, held to it"}, {"count", count}});
    }
    return held;
}

// The digit a key names (top row or numpad 1..9), 0 for another key.
int DigitOf(int virtualKey) {
    // E.g. 53 gives 5, and so does 101.
    if (virtualKey >= 49 && virtualKey <= 57) return virtualKey - 48;
    if (virtualKey >= 97 && virtualKey <= 105) return virtualKey - 96;
    return 0;
}

}  // namespace

std::vector<WidgetRect> TitleItemRects(const TitleLayout& layout, int gameWidth, int gameHeight) {
    const int count = std::clamp<int32_t>(layout.itemCount, 1, kMaxTitleItems);
    // Width and height are clamped to the game area so the centring never starts left of zero;
    // e.g. in 640 × 480, items of 200 × 40 sit at x 220 and the third at y 240 + 2·40 = 320.
    const int width = std::clamp<int32_t>(layout.itemWidth, 0, std::max(0, gameWidth));
    const int height = std::clamp<int32_t>(layout.itemHeight, 0, std::max(0, gameHeight));
    std::vector<WidgetRect> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back({(gameWidth - width) / 2, gameHeight / 2 + i * height, width, height});
    return rects;
}

bool SaveDataExists() {
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    // Any quick-save record counts as data; a slot record counts only when some byte in it is
    // nonzero.
    if (ReadSaveFile(shape, SaveFileKind::QuickSaves).records > 0) return true;
    const SaveFileRead slots = ReadSaveFile(shape, SaveFileKind::Slots);
    for (size_t i = 0; i < slots.records; ++i) {
        const auto record = RecordOf(slots, shape, i);
        if (std::any_of(record.begin(), record.end(), [](uint8_t b) { return b != 0; })) return true;
    }
    return false;
}

TitleMenu::TitleMenu(bool saveExists, int gameWidth, int gameHeight)
    : WidgetScreen("title"), m_count(HeldItemCount(g_TitleLayout.itemCount)) {
    const std::string backing = NameText(g_TitleLayout.backing);
    const std::string sheet = NameText(g_TitleLayout.sheet);
    if (backing.empty() || sheet.empty()) {
        platform::trace::Emit("warning", {{"what", "the title layout names no backing or no button sheet"},
                                          {"backing", platform::SjisToUtf8(backing)},
                                          {"sheet", platform::SjisToUtf8(sheet)}});
    }
    if (!backing.empty()) SetBacking(backing, 0, 0, gameWidth, gameHeight, 0, 0);
    const std::vector<WidgetRect> rects = TitleItemRects(g_TitleLayout, gameWidth, gameHeight);
    std::vector<WidgetSource> sources;
    std::vector<int32_t> kinds;
    std::vector<WidgetGroup> groups;
    for (int i = 0; i < m_count; ++i) {
        const int32_t w = rects[static_cast<size_t>(i)].width;
        const int32_t h = rects[static_cast<size_t>(i)].height;
        // Each item takes two source rectangles from sheet row i·h: one at the sheet's left edge
        // and one an item's width to the right.
        sources.push_back({{0, i * h, w, h}, {w, i * h, w, h}});
        kinds.push_back(static_cast<int32_t>(WidgetKind::Button));
        groups.push_back({1, i});
    }
    // With no sheet named, an empty name and an empty source list are passed together.
    BuildItems(sheet.empty() ? std::string_view() : std::string_view(sheet), rects,
               sheet.empty() ? std::span<const WidgetSource>() : std::span<const WidgetSource>(sources),
               kinds, groups);
    // The extras open once the story's ending has been seen.
    if (!IsGlobalFlagSet(kGlobalFlagEndingSeen)) EnableItem(kExtrasItem, false);
    if (!saveExists) EnableItem(kContinueItem, false);
}

TitleMenu* ActiveTitleMenu() {
    return g_Menu.get();
}

void RaiseTitleMenu() {
    // Any earlier menu is taken down first so g_Menu holds one screen at a time.
    TakeDownTitleMenu();
    g_Menu = std::make_unique<TitleMenu>(SaveDataExists(), GameWidth(), GameHeight());
    // The fade-in is prepared before the screen is shown and run after it.
    PrepareFaceFadeIn(*g_Menu);
    ShowScreen(g_Menu.get());
    RunFaceFadeIn(*g_Menu);
}

void TakeDownTitleMenu() {
    if (!g_Menu) return;
    // Hidden before it is destroyed, so the screen is no longer shown when freed.
    HideScreen(g_Menu.get());
    g_Menu.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

bool TitleClick(int x, int y) {
    if (!g_Menu) return false;
    const int picked = g_Menu->Click(x, y);
    // Redraws whether or not an item was picked; only an index within the item count becomes a
    // result, stored as index + 1.
    if (g_Renderer) g_Renderer->Redraw();
    if (picked < 0 || picked >= g_Menu->ItemCount()) return false;
    g_ScreenResult = static_cast<uint8_t>(picked + 1);
    return true;
}

void TitleHover(int x, int y) {
    if (g_Menu && g_Menu->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void TitlePress(int x, int y) {
    if (g_Menu && g_Menu->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

bool TitleKey(int virtualKey) {
    if (!g_Menu) return false;
    const int digit = DigitOf(virtualKey);
    if (digit == 0) return false;
    const int index = digit - 1;
    // Digit n names item n - 1; digits past the count or naming a disabled item are refused, and
    // both outcomes are traced.
    const bool usable = index < g_Menu->ItemCount() && g_Menu->StateOf(index) != WidgetState::Disabled;
    platform::trace::Emit("widget", {{"what", usable ? "pick" : "refused"},
                                     {"screen", g_Menu->Name()},
                                     {"widget", index},
                                     {"by", "key"}});
    if (!usable) return false;
    // The digit already equals the 1-based number TitleClick would store.
    g_ScreenResult = static_cast<uint8_t>(digit);
    return true;
}

// n counts from 1; the centre rounds down, e.g. x 220 with width 201 gives 320.
bool TitleItemCentre(int n, int& x, int& y) {
    if (!g_Menu || n < 1 || n > g_Menu->ItemCount()) return false;
    const WidgetRect& r = g_Menu->Item(n - 1).rect;
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    return true;
}

}  // namespace tsumugi
