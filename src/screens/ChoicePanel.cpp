/*
 * Shows the script's choices as a panel of text buttons and turns pointer or digit-key input into
 * an answer. RaiseChoicePanel builds the one panel kept in g_Panel from g_ChoiceCount and the
 * choice texts, then hands it to the screen registry and the renderer. It then runs Appear, which
 * blocks in its own frame loop until the animation ends or a press cuts it short. Each input
 * handler does nothing without a panel; a pick writes the item number + 1 to g_ScreenResult,
 * traces it and, while the backlog records, stores it there. TakeDownChoicePanel clears the
 * registry's and the renderer's pointers to the panel before freeing it.
 */
#include "screens/ChoicePanel.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"
#include "text/BacklogRing.h"
#include "text/ChoiceTexts.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

constexpr const char* kBackingPicture = "SelBase";
constexpr const char* kSheetPicture = "WAKU_S";
constexpr int kGrowFrames = 16;

std::unique_ptr<ChoicePanel> g_Panel;

// Each text is a fixed buffer; the string ends at its first NUL, or takes the whole buffer when
// there is none.
std::string ChoiceText(int i) {
    const auto& text = g_ChoiceTexts[static_cast<size_t>(i)];
    return std::string(text.data(), std::find(text.begin(), text.end(), '\0'));
}

}  // namespace

// Item i sits at layout[0] across and layout[1] + i × layout[4] down, and is layout[2] ×
// layout[3]; e.g. top 50, step 40 and count 3 give tops 50, 90 and 130. A count below 0 gives no
// rectangles, and one above ten gives ten.
std::vector<WidgetRect> ChoiceItemRects(int count, const std::array<int32_t, 8>& layout) {
    std::vector<WidgetRect> rects;
    const int n = std::clamp(count, 0, kMaxChoiceItems);
    for (int i = 0; i < n; ++i) {
        // 64-bit arithmetic: a layout from a damaged save cannot overflow into a wrong place.
        const int64_t y = static_cast<int64_t>(layout[1]) + static_cast<int64_t>(i) * layout[4];
        rects.push_back({layout[0], static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                         layout[2], layout[3]});
    }
    return rects;
}

// Maps the key to a 1-based rank n among the enabled items, then walks the ten flags and counts n
// down on each enabled one. E.g. key 51 gives n = 3; with flags 1, 0, 1, 1 the walk passes items 0
// and 2 and returns 3.
int ChoiceItemForKey(int virtualKey, const std::array<uint8_t, kMaxChoiceItems>& enabled) {
    int n = 0;
    if (virtualKey >= 49 && virtualKey <= 57)
        n = virtualKey - 48;
    else if (virtualKey >= 97 && virtualKey <= 105)
        n = virtualKey - 96;
    else if (virtualKey == 48 || virtualKey == 58 || virtualKey == 96 || virtualKey == 106)
        n = 10;
    if (n == 0) return -1;
    for (int i = 0; i < kMaxChoiceItems; ++i) {
        // The decrement runs only for enabled items, because && stops at a zero flag.
        if (enabled[static_cast<size_t>(i)] != 0 && --n == 0) return i;
    }
    return -1;
}

// The count is clamped to 0..10 in the initializer, so callers may pass g_ChoiceCount unchecked.
ChoicePanel::ChoicePanel(int count, bool digitKeys, int gameWidth, int gameHeight)
    : WidgetScreen("choice"), m_count(std::clamp(count, 0, kMaxChoiceItems)), m_digitKeys(digitKeys) {
    FontState font;
    GetFont(font);
    // The backing starts one pixel left of and above the game area and reaches past its right and
    // bottom edges, so it covers the whole area.
    SetBacking(kBackingPicture, -1, -1, gameWidth + 8, gameHeight + 2, 0, 0);
    // Ten descriptor rows; only the first `count` get rectangles, the others are never hit.
    std::vector<WidgetRect> rects = ChoiceItemRects(m_count, g_ChoiceLayout);
    // After the padding, the rectangle, kind and group lists all hold ten entries, while the
    // source list holds only m_count.
    rects.resize(kMaxChoiceItems);
    std::vector<WidgetSource> sources;
    for (int i = 0; i < m_count; ++i) {
        // Both faces of every item use the same width × height rectangle at the sheet's top-left
        // corner.
        const WidgetRect face{0, 0, g_ChoiceLayout[2], g_ChoiceLayout[3]};
        sources.push_back({face, face});
    }
    const std::vector<int32_t> kinds(kMaxChoiceItems, static_cast<int32_t>(WidgetKind::TextButton));
    std::vector<WidgetGroup> groups;
    for (int i = 0; i < kMaxChoiceItems; ++i)
        groups.push_back({1, i});
    BuildItems(kSheetPicture, rects, sources, kinds, groups);
    // Texts are set after BuildItems, once the items exist.
    for (int i = 0; i < m_count; ++i)
        SetItemText(i, ChoiceText(i), font);
}

void ChoicePanel::Appear(int variant) {
    if (!g_Renderer) return;
    // 11 lets the loop run; 12, set when the window is inactive, skips the loop entirely.
    g_WaitState = g_WindowActive != 0 ? 11 : 12;
    Show(true);
    // Out-of-range variants, 0 and negatives included, become a random one.
    if (variant < 1 || variant > 4) variant = Random(4) + 1;
    const int32_t overlap = Option(OptionKey::OVERLAP);
    int current = 0;
    int frame = 0;
    // The loop also never starts with OVERLAP at or below 0 or with no items, but Show above and
    // the closing redraw still happen.
    while (variant != 0 && g_WaitState != 12 && overlap > 0 && m_count > 0) {
        // Kind 0 waits out the frame's time: e.g. OVERLAP 400 gives 100 ms per frame.
        TimedWait(0, static_cast<uint32_t>(overlap / 4));
        // A negative BeginFrame skips this frame's drawing, but the counters still advance, so the
        // animation keeps its length.
        const bool drawing = g_Renderer->BeginFrame() >= 0;
        const FrameSurface& target = g_Renderer->Target();
        if (drawing) {
            g_Renderer->DrawScene();
            DrawBacking(target);
        }
        if (variant == 1 || variant == 2) {
            for (int i = 0; drawing && i < current; ++i)
                DrawItem(i, target);
            ++frame;
            // f runs 1/16, 2/16 … 1; variant 2 also uses it for the height, while variant 1 keeps
            // the full height.
            const float f = static_cast<float>(frame) / kGrowFrames;
            if (drawing) DrawItemGrown(current, target, f, variant == 2 ? f : 1.0f);
            // After 16 frames the next item starts growing, so with three items variant 1 or 2
            // takes 48 frames.
            if (frame == kGrowFrames) {
                frame = 0;
                if (++current == m_count) variant = 0;
            }
        } else if (variant == 3) {
            for (int i = 0; drawing && i < m_count; ++i)
                DrawItemGrown(i, target, 1.0f / kGrowFrames, 1.0f / kGrowFrames);
            variant = 0;
        } else {
            variant = 0;
        }
        if (drawing) g_Renderer->EndFrame();
        // A press ends the wait of the frame (kind 1), and with it the animation; transitions, which
        // share g_WaitState, keep their own rule for presses.
        if (TimedWait(1, 1) != 0) g_WaitState = 12;
    }
    // However the loop ended, one full redraw leaves the whole panel drawn, and the wait state is
    // released.
    g_Renderer->Redraw();
    g_WaitState = 0;
}

ChoicePanel* ActiveChoicePanel() {
    return g_Panel.get();
}

bool RaiseChoicePanel(bool digitKeys) {
    // Any panel still up is taken down first, so even a failed raise leaves no panel.
    TakeDownChoicePanel();
    const int32_t count = g_ChoiceCount;
    if (count <= 0) {
        platform::trace::Emit(
            "warning", {{"what", "a choice without items: no panel, nothing chosen"}, {"count", count}});
        return false;
    }
    if (count > kMaxChoiceItems) {
        platform::trace::Emit("warning",
                              {{"what", "more than ten choices: the first ten are shown"}, {"count", count}});
    }
    // count is passed unclamped; the constructor holds it to ten.
    g_Panel = std::make_unique<ChoicePanel>(count, digitKeys, GameWidth(), GameHeight());
    SetOpenScreen(g_Panel.get());
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    // The traces carry the texts in UTF-8, while the buffers hold Shift-JIS.
    for (int i = 0; i < g_Panel->ItemCount(); ++i)
        items.push_back(platform::SjisToUtf8(ChoiceText(i)));
    platform::trace::Emit("screen", {{"what", "open"}, {"screen", g_Panel->Name()}});
    platform::trace::Emit("choice", {{"what", "shown"}, {"items", items}, {"digitKeys", digitKeys}});
    if (g_Renderer) {
        // The renderer keeps a plain pointer to the panel; TakeDownChoicePanel clears it before
        // the panel is freed.
        g_Renderer->m_raisedPanel = g_Panel.get();
        g_Panel->Appear(Random(2) + 1);
    }
    return true;
}

void TakeDownChoicePanel() {
    if (!g_Panel) return;
    // Each pointer is cleared only when it still names this panel, and the close trace reads Name
    // before reset frees the panel.
    if (g_Renderer && g_Renderer->m_raisedPanel == g_Panel.get()) g_Renderer->m_raisedPanel = nullptr;
    if (OpenScreen() == g_Panel.get()) SetOpenScreen(nullptr);
    platform::trace::Emit("screen", {{"what", "close"}, {"screen", g_Panel->Name()}});
    g_Panel.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

bool ChoiceClick(int x, int y) {
    if (!g_Panel) return false;
    const int picked = g_Panel->Click(x, y);
    // Hits on rows beyond the item count are ignored; a hit on item 0 stores 1.
    if (picked >= 0 && picked < g_Panel->ItemCount()) g_ScreenResult = static_cast<uint8_t>(picked + 1);
    if (g_Renderer) g_Renderer->Redraw();
    // The answer is read back from g_ScreenResult, so this returns false only while it holds 0;
    // the redraw above runs even on a miss.
    if (g_ScreenResult == 0) return false;
    platform::trace::Emit("choice", {{"what", "picked"}, {"item", g_ScreenResult}, {"by", "pointer"}});
    if (BacklogRecordingActive()) RecordChoice(g_ScreenResult);
    return true;
}

void ChoiceHover(int x, int y) {
    // Only panels that take digit keys react to pointer moves, and a redraw follows only when
    // Hover reports an item.
    if (!g_Panel || !g_Panel->DigitKeys()) return;
    if (g_Panel->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void ChoicePress(int x, int y) {
    if (!g_Panel) return;
    if (g_Panel->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

bool ChoiceKey(int virtualKey) {
    if (!g_Panel || !g_Panel->DigitKeys()) return false;
    // The pick comes from g_ChoiceEnabled, not from the panel's items: with every item enabled,
    // key 50 picks item 1 and stores 2.
    const int item = ChoiceItemForKey(virtualKey, g_ChoiceEnabled);
    if (item < 0) return false;
    g_ScreenResult = static_cast<uint8_t>(item + 1);
    platform::trace::Emit("choice", {{"what", "picked"}, {"item", g_ScreenResult}, {"by", "key"}});
    if (BacklogRecordingActive()) RecordChoice(g_ScreenResult);
    return true;
}

bool ChoiceItemCentre(int n, int& x, int& y) {
    if (!g_Panel || n < 1 || n > g_Panel->ItemCount()) return false;
    // n is 1-based; e.g. a rect at (100, 90) of 200 × 30 gives the centre (200, 105).
    const WidgetRect& r = g_Panel->Item(n - 1).rect;
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    return true;
}

}  // namespace tsumugi
