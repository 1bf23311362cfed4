// The backlog view (AppState 25): the last 200 pages of the ring, eight at a time, each with its
// speaker's name and text lines read back from the scenario image, over the backing "BLBASE" with the
// scroll strip "BLOGWB" at the right edge.  Its widgets are cut from "BLOGWP": the close control, the
// two step buttons, the slider track (whose knob the view draws itself) and one row per visible page;
// a row whose page was voiced is enabled, highlights under the pointer and replays the voice on a click.
//
// Scrolling: the wheel (kBacklogRows / step divisor rows a notch), the keys (Page Up/Down a page,
// Left/Right half a page, Up/Down a row, Home the oldest, End the newest), the slider knob dragged
// or the track clicked (a page towards the click).  The wheel turned towards the player on the newest
// page, the close control, the right and the middle button close the view; the caller (the shell) puts
// the game back then.  Every change is a `backlog` trace event.
#pragma once

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "gfx/LayerSlot.h"
#include "screens/BacklogPage.h"
#include "screens/BacklogScroll.h"
#include "screens/TextLabel.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

// Widgets of the view, by index.
enum BacklogWidget : int {
    kBacklogClose = 0,
    kBacklogStepHalve = 1,
    kBacklogStepDouble = 2,
    kBacklogTrack = 3,
    kBacklogFirstRow = 4,  // 4..11, one per visible row
    kBacklogWidgetCount = kBacklogFirstRow + kBacklogRows,
};

// Layout of the view in game coordinates (W the game width).
constexpr int kBacklogRowTop = 6;
constexpr int kBacklogRowHeight = 73;  // 3 × 22 + 22 / 3
constexpr int kBacklogTextWidth = 384;
constexpr int kBacklogStripWidth = 40;
constexpr int kBacklogTrackTop = 50;
constexpr int kBacklogTrackHeight = 500;
constexpr int kBacklogKnobHeight = 24;

// What an input did to the view.
enum class BacklogOutcome { None, Close };

class BacklogView final : public WidgetScreen {
  public:
    BacklogView(int gameWidth, int gameHeight);

    const BacklogScroll& Scroll() const { return m_scroll; }
    // The ring slot shown in visible row `row` (0..7), -1 for none.
    int SlotOfRow(int row) const;
    const BacklogPage& PageOfRow(int row) const { return m_pages[static_cast<size_t>(row)]; }

    // Moves the first row by `rows` and redraws; `why` goes to the trace ("wheel", "key", ...).
    void ScrollBy(int64_t rows, const char* why);
    void ScrollTo(int top, const char* why);
    BacklogOutcome Wheel(int notches);
    BacklogOutcome Key(int virtualKey);
    void Press(int x, int y);
    void Move(int x, int y);
    BacklogOutcome Release(int x, int y);

    // The view for the state dump: pages, top row and its slot, step divisor and the visible rows.
    nlohmann::ordered_json DescribeBacklog() const;

    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    void Fill();
    void LoadPictures();
    void ReplayRow(int row);
    bool OnKnob(int x, int y) const;

    int m_width;
    int m_height;
    BacklogScroll m_scroll;
    std::array<BacklogPage, kBacklogRows> m_pages;
    std::array<int, kBacklogRows> m_slots{};
    std::vector<TextLabel> m_labels;  // per row: the name, then kBacklogPageLines lines
    LayerSlot m_strip;
    LayerSlot m_knob;
    bool m_dragging = false;
};

// The open view, nullptr when none.
BacklogView* ActiveBacklogView();
// Builds the view over the ring and raises it; false (nothing raised) when the ring holds no page.
bool RaiseBacklogView();
void TakeDownBacklogView();

}  // namespace tsumugi
