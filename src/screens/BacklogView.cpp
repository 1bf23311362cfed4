/*
 * Runs the backlog screen. The constructor sizes a scroll state from the ring's write index and
 * wrap flag, builds the widgets and a grid of text labels, and then Fill reads each visible row's
 * ring entry through ReadBacklogPage into m_pages, m_slots and the labels. Every scroll path
 * (wheel, keys, knob drag, track click) ends in ScrollBy, which clamps, refills, traces and
 * redraws. RaiseBacklogView and TakeDownBacklogView own the single view in g_View and keep the
 * renderer's raised panel and the open-screen registration in step with it.
 */
#include "screens/BacklogView.h"

#include <algorithm>

#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"
#include "sound/VoiceEntry.h"
#include "text/BacklogRing.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

constexpr char kBacklogBacking[] = "BLBASE";
constexpr char kStrip[] = "BLOGWB";
constexpr char kBacklogSheet[] = "BLOGWP";

// Faces in "BLOGWP" (384 × 113): the close control and the two step buttons, normal and highlighted,
// the slider knob, and the highlight laid over a voiced row under the pointer.
constexpr WidgetRect kCloseFace{0, 0, 36, 38};
constexpr WidgetRect kCloseHover{36, 0, 36, 38};
constexpr WidgetRect kHalveFace{72, 0, 24, 20};
constexpr WidgetRect kHalveHover{96, 0, 24, 20};
constexpr WidgetRect kDoubleFace{72, 20, 24, 20};
constexpr WidgetRect kDoubleHover{96, 20, 24, 20};
constexpr WidgetRect kKnobFace{120, 0, 32, 24};
constexpr WidgetRect kRowHover{0, 40, 384, 73};

// Text: gothic, height 20, 0x00BBGGRR colours as the font takes them.
constexpr int kBacklogTextHeight = 20;
constexpr uint32_t kBacklogTextColour = 0xFFFF00;
constexpr uint32_t kShadowColour = 0x010101;
constexpr int kNameX = 8;
constexpr int kNameWidth = 120;
constexpr int kLineX = 136;
constexpr int kBacklogLineStep = 18;
constexpr int kBacklogLineHeight = 22;
// Five labels per row, the name first and then one per page line, stored row by row so that row
// r's labels start at r × 5 in m_labels.
constexpr int kLabelsPerRow = 1 + static_cast<int>(kBacklogPageLines);
constexpr uint32_t kOpaque = 0xFFFFFFFFu;

std::unique_ptr<BacklogView> g_View;

FontState ViewFont() {
    FontState font;
    font.kind = 0;
    font.height = kBacklogTextHeight;
    font.weight = 400;
    font.textColour = kBacklogTextColour;
    font.shadowColour = kShadowColour;
    return font;
}

// Top edge of visible row `row`: row 3 starts at 6 + 73 × 3 = 225.
int RowTop(int row) {
    return kBacklogRowTop + kBacklogRowHeight * row;
}

void RedrawBacklog() {
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace

// The scroll state opens on the newest page, so a wrapped ring of 200 pages shows row 192 first.
BacklogView::BacklogView(int gameWidth, int gameHeight)
    : WidgetScreen("backlog"),
      m_width(gameWidth),
      m_height(gameHeight),
      m_scroll(BacklogScroll::AtNewest(BacklogPageCount(g_BacklogWriteIndex, g_BacklogWrapped != 0))) {
    SetBacking(kBacklogBacking, -4, -4, gameWidth + 8, gameHeight + 8, 0, 0);
    std::vector<WidgetRect> rects(kBacklogWidgetCount);
    std::vector<WidgetSource> sources(kBacklogWidgetCount);
    std::vector<int32_t> kinds(kBacklogWidgetCount, static_cast<int32_t>(WidgetKind::TextButton));
    rects[kBacklogClose] = {761, 4, 36, 38};
    sources[kBacklogClose] = {kCloseFace, kCloseHover};
    rects[kBacklogStepHalve] = {761, 555, 24, 20};
    sources[kBacklogStepHalve] = {kHalveFace, kHalveHover};
    rects[kBacklogStepDouble] = {761, 575, 24, 20};
    sources[kBacklogStepDouble] = {kDoubleFace, kDoubleHover};
    rects[kBacklogTrack] = {gameWidth - 36, kBacklogTrackTop, 32, kBacklogTrackHeight};
    kinds[kBacklogTrack] = static_cast<int32_t>(WidgetKind::Inert);
    // Row widgets have an empty normal face and show only the highlight; Release sends clicks on
    // them to ReplayRow.
    for (int row = 0; row < kBacklogRows; ++row) {
        rects[static_cast<size_t>(kBacklogFirstRow + row)] = {0, RowTop(row), kBacklogTextWidth,
                                                              kBacklogRowHeight};
        sources[static_cast<size_t>(kBacklogFirstRow + row)] = {WidgetRect{}, kRowHover};
    }
    BuildItems(kBacklogSheet, rects, sources, kinds, {});
    m_labels.resize(static_cast<size_t>(kBacklogRows * kLabelsPerRow));
    for (int row = 0; row < kBacklogRows; ++row) {
        for (int i = 0; i < kLabelsPerRow; ++i) {
            TextLabel& label = m_labels[static_cast<size_t>(row * kLabelsPerRow + i)];
            if (i == 0) {
                label.Create(kNameWidth, kBacklogLineHeight);
                label.SetPosition(kNameX, RowTop(row));
            } else {
                // Line labels run from x 136 to the strip: in a game 800 wide each is 800 − 40 −
                // 136 = 624 pixels, and line i sits 18 × (i − 1) below the row top.
                label.Create(gameWidth - kBacklogStripWidth - kLineX, kBacklogLineHeight);
                label.SetPosition(kLineX, RowTop(row) + kBacklogLineStep * (i - 1));
            }
        }
    }
    // Fill must come after the labels are created, since it indexes m_labels for every row.
    LoadPictures();
    Fill();
}

void BacklogView::LoadPictures() {
    if (!g_Renderer) return;
    if (LoadSheetPart(m_strip, kStrip, {0, 0, kBacklogStripWidth, m_height})) {
        m_strip.SetPosition(m_width - kBacklogStripWidth, 0);
        m_strip.SetColour(kOpaque);
    }
    if (LoadSheetPart(m_knob, kBacklogSheet, kKnobFace)) m_knob.SetColour(kOpaque);
}

// Rows count from m_scroll.top; BacklogRingSlot turns the listed position into a ring slot, or -1
// past the last page, which Fill then shows empty.
int BacklogView::SlotOfRow(int row) const {
    if (row < 0 || row >= kBacklogRows) return -1;
    return BacklogRingSlot(m_scroll.top + row, g_BacklogWriteIndex, g_BacklogWrapped != 0);
}

void BacklogView::Fill() {
    const FontState font = ViewFont();
    for (int row = 0; row < kBacklogRows; ++row) {
        const int slot = SlotOfRow(row);
        m_slots[static_cast<size_t>(row)] = slot;
        BacklogPage page;
        // A negative slot keeps the default empty page, so the row's labels are cleared and its
        // widget disabled.
        if (slot >= 0) page = ReadBacklogPage(g_BacklogRing[static_cast<size_t>(slot)]);
        if (!page.problem.empty()) {
            platform::trace::Emit(
                "warning",
                {{"what", "backlog entry refused, shown empty"}, {"slot", slot}, {"why", page.problem}});
        }
        TextLabel* labels = &m_labels[static_cast<size_t>(row * kLabelsPerRow)];
        labels[0].SetText(page.speaker, font);
        for (size_t i = 0; i < kBacklogPageLines; ++i)
            labels[i + 1].SetText(i < page.lines.size() ? page.lines[i] : std::string(), font);
        // Only voiced rows are enabled, so unvoiced rows neither highlight nor replay.
        EnableItem(kBacklogFirstRow + row, page.voice.has_value());
        m_pages[static_cast<size_t>(row)] = std::move(page);
    }
}

// Turns an absolute first row into a relative move, e.g. top 10 from top 3 becomes ScrollBy(7), so
// clamping, refill and trace stay in ScrollBy.
void BacklogView::ScrollTo(int top, const char* why) {
    ScrollBy(static_cast<int64_t>(top) - m_scroll.top, why);
}

void BacklogView::ScrollBy(int64_t rows, const char* why) {
    const int moved = m_scroll.ScrollBy(rows);
    // A move clamped to nothing, such as Down on the newest page, skips the refill, trace and
    // redraw.
    if (moved == 0) return;
    Fill();
    platform::trace::Emit("backlog", {{"what", "scroll"},
                                      {"by", why},
                                      {"rows", moved},
                                      {"top", m_scroll.top},
                                      {"slider", m_scroll.SliderValue()}});
    RedrawBacklog();
}

BacklogOutcome BacklogView::Wheel(int notches) {
    // Negative notches on the newest page close the view instead of scrolling. Otherwise one notch
    // with the default divisor 2 moves 8 / 2 = 4 rows, and positive notches move towards the
    // oldest page.
    if (notches < 0 && m_scroll.AtNewestPage()) return BacklogOutcome::Close;
    ScrollBy(-static_cast<int64_t>(notches) * m_scroll.WheelRows(), "wheel");
    return BacklogOutcome::None;
}

BacklogOutcome BacklogView::Key(int virtualKey) {
    namespace vk = platform::vk;
    switch (virtualKey) {
        case vk::Prior:
            ScrollBy(-kBacklogRows, "key");
            break;
        case vk::Next:
            ScrollBy(kBacklogRows, "key");
            break;
        case vk::Left:
            ScrollBy(-kBacklogRows / 2, "key");
            break;
        case vk::Right:
            ScrollBy(kBacklogRows / 2, "key");
            break;
        case vk::Up:
            ScrollBy(-1, "key");
            break;
        case vk::Down:
            ScrollBy(1, "key");
            break;
        case vk::Home:
            ScrollTo(0, "key");
            break;
        case vk::End:
            ScrollTo(m_scroll.MaxTop(), "key");
            break;
        case vk::Escape:
            return BacklogOutcome::Close;
        default:
            break;
    }
    return BacklogOutcome::None;
}

// A point counts as on the knob only inside the track widget and within the 24 pixels below the
// knob top that KnobY gives for the current scroll.
bool BacklogView::OnKnob(int x, int y) const {
    const int knobY = m_scroll.KnobY(kBacklogTrackTop, kBacklogTrackHeight, kBacklogKnobHeight);
    return Item(kBacklogTrack).rect.Contains(x, y) && y >= knobY && y < knobY + kBacklogKnobHeight;
}

void BacklogView::Press(int x, int y) {
    // A press on the knob starts a drag and is kept from the widgets, so the matching Release ends
    // the drag instead of clicking.
    if (OnKnob(x, y)) {
        m_dragging = true;
        return;
    }
    WidgetScreen::Press(x, y);
}

void BacklogView::Move(int x, int y) {
    if (m_dragging) {
        // The pointer holds the knob's middle: y is shifted up 12 pixels and mapped onto the 476
        // pixels the knob's top can travel. With 200 pages (MaxTop 192), y 300 gives along 238 and
        // top (238 × 192 + 237) / 475 = 96.
        ScrollTo(m_scroll.TopForTrack(y - kBacklogKnobHeight / 2, kBacklogTrackTop,
                                      kBacklogTrackHeight - kBacklogKnobHeight),
                 "drag");
        return;
    }
    if (Hover(x, y) >= 0) RedrawBacklog();
}

BacklogOutcome BacklogView::Release(int x, int y) {
    if (m_dragging) {
        m_dragging = false;
        return BacklogOutcome::None;
    }
    if (Item(kBacklogTrack).rect.Contains(x, y)) {
        // A click on the track beside the knob moves a page towards the click.
        const int knobY = m_scroll.KnobY(kBacklogTrackTop, kBacklogTrackHeight, kBacklogKnobHeight);
        // A click above the knob's top pages towards the oldest; anywhere else on the track pages
        // towards the newest.
        ScrollBy(y < knobY ? -kBacklogRows : kBacklogRows, "track");
        return BacklogOutcome::None;
    }
    const int item = Click(x, y);
    if (item == kBacklogClose) return BacklogOutcome::Close;
    if (item == kBacklogStepHalve || item == kBacklogStepDouble) {
        if (item == kBacklogStepHalve)
            m_scroll.HalveStepDivisor();
        else
            m_scroll.DoubleStepDivisor();
        platform::trace::Emit("backlog", {{"what", "step"}, {"wheelRows", m_scroll.WheelRows()}});
        RedrawBacklog();
        return BacklogOutcome::None;
    }
    // Row widgets map back to their visible row, e.g. item 6 replays row 2.
    if (item >= kBacklogFirstRow && item < kBacklogWidgetCount) ReplayRow(item - kBacklogFirstRow);
    return BacklogOutcome::None;
}

void BacklogView::ReplayRow(int row) {
    const BacklogPage& page = m_pages[static_cast<size_t>(row)];
    if (!page.voice) return;
    // The replay plays at the volume of the page's speaker; the current voice stays the page's own.
    const std::string current = g_VoiceCharacter;
    // The page's voice item text supplies the character code, which holds only for the StopVoice
    // and PlayVoice calls.
    g_VoiceCharacter = VoiceCharacterCode(page.voice->item);
    StopVoice();
    const bool started = PlayVoice(page.voice->archive, page.voice->clipOffset);
    g_VoiceCharacter = current;
    // The slot traced is the one Fill recorded for this row.
    platform::trace::Emit("backlog", {{"what", "replay"},
                                      {"slot", m_slots[static_cast<size_t>(row)]},
                                      {"archive", page.voice->archive},
                                      {"clipOffset", page.voice->clipOffset},
                                      {"started", started}});
}

// The Shift-JIS speaker and lines are converted to UTF-8; a row's voice shows only as present or
// not.
nlohmann::ordered_json BacklogView::DescribeBacklog() const {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int row = 0; row < kBacklogRows; ++row) {
        const BacklogPage& page = m_pages[static_cast<size_t>(row)];
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (const std::string& line : page.lines)
            lines.push_back(platform::SjisToUtf8(line));
        rows.push_back({{"slot", m_slots[static_cast<size_t>(row)]},
                        {"speaker", platform::SjisToUtf8(page.speaker)},
                        {"lines", lines},
                        {"voice", page.voice.has_value()}});
    }
    return {{"pages", m_scroll.pages},
            {"top", m_scroll.top},
            {"topSlot", SlotOfRow(0)},
            {"positions", m_scroll.Positions()},
            {"slider", m_scroll.SliderValue()},
            {"wheelRows", m_scroll.WheelRows()},
            {"rows", rows}};
}

void BacklogView::Draw(int /*focusItem*/, int /*state*/) {
    if (!Shown() || !g_Renderer) return;
    // The strip lies under the close control and the step buttons: it is drawn before the widgets.
    const FrameSurface& target = g_Renderer->Target();
    DrawBacking(target);
    m_strip.DrawIfVisible(target);
    for (int i = 0; i < Count(); ++i)
        DrawItem(i, target);
    for (TextLabel& label : m_labels)
        label.Draw(target);
    // The knob is drawn only when the pages overflow the eight rows. Its top follows KnobY, e.g.
    // top 96 of 192 gives 50 + 96 × 476 / 192 = 288.
    if (m_scroll.pages > kBacklogRows) {
        m_knob.SetPosition(m_width - 36,
                           m_scroll.KnobY(kBacklogTrackTop, kBacklogTrackHeight, kBacklogKnobHeight));
        m_knob.DrawIfVisible(target);
    }
}

void BacklogView::Reload() {
    WidgetScreen::Reload();
    for (TextLabel& label : m_labels)
        label.Reload();
    LoadPictures();
}

BacklogView* ActiveBacklogView() {
    return g_View.get();
}

bool RaiseBacklogView() {
    // Any earlier view is taken down first, so g_View holds at most one view.
    TakeDownBacklogView();
    if (BacklogPageCount(g_BacklogWriteIndex, g_BacklogWrapped != 0) == 0) return false;
    g_View = std::make_unique<BacklogView>(GameWidth(), GameHeight());
    SetOpenScreen(g_View.get());
    platform::trace::Emit("backlog", {{"what", "open"},
                                      {"pages", g_View->Scroll().pages},
                                      {"top", g_View->Scroll().top},
                                      {"positions", g_View->Scroll().Positions()}});
    if (g_Renderer) {
        g_Renderer->m_raisedPanel = g_View.get();
        g_Renderer->Redraw();
    }
    return true;
}

void TakeDownBacklogView() {
    if (!g_View) return;
    // The panel pointer is cleared only while it still names this view, and before the reset, so
    // the renderer is not left pointing at freed memory.
    if (g_Renderer && g_Renderer->m_raisedPanel == g_View.get()) g_Renderer->m_raisedPanel = nullptr;
    ForgetOpenScreen(g_View.get());
    platform::trace::Emit("backlog", {{"what", "close"}, {"top", g_View->Scroll().top}});
    g_View.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
