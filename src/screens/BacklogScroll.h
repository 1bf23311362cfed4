// The arithmetic of the backlog view: which ring slot holds the k-th oldest page, how far the view can
// scroll, where its slider stands and how many rows a wheel notch moves.  Pure values, no engine state,
// so that the view and its tests share one definition.
//
// The view lists the ring from the oldest page to the newest, eight rows at a time; `top` is the index
// (0 = oldest) of the first row shown.  Before the ring wraps it holds `writeIndex` pages in slots
// 0..writeIndex−1; once wrapped it lists all 200 slots from the write index on (the slot at the write
// index, cleared for the next page, shows empty).  The slider runs 0..500, 500 at the newest page, and
// moves 500 / (pages − 7) units per row (2 with the ring wrapped: 193 positions).
#pragma once

#include <algorithm>
#include <cstdint>

namespace tsumugi {

constexpr int kBacklogRows = 8;
constexpr int kBacklogSliderRange = 500;
constexpr int kBacklogRingSize = 200;

// Pages listed by the view for a ring in this state (a write index outside the ring counts as 0).
constexpr int BacklogPageCount(int32_t writeIndex, bool wrapped) {
    if (wrapped) return kBacklogRingSize;
    return writeIndex > 0 && writeIndex < kBacklogRingSize ? writeIndex : 0;
}

// The ring slot of the k-th oldest page (0 <= k < BacklogPageCount); -1 for k outside the list.
constexpr int BacklogRingSlot(int k, int32_t writeIndex, bool wrapped) {
    if (k < 0 || k >= BacklogPageCount(writeIndex, wrapped)) return -1;
    if (!wrapped) return k;
    const int start = writeIndex >= 0 && writeIndex < kBacklogRingSize ? writeIndex : 0;
    return (start + k) % kBacklogRingSize;
}

struct BacklogScroll {
    int pages = 0;        // pages listed
    int top = 0;          // first row shown, 0 = the oldest page
    int stepDivisor = 2;  // a wheel notch moves kBacklogRows / stepDivisor rows (1, 2, 4 or 8)

    // Opens on the newest page in the bottom row.
    static BacklogScroll AtNewest(int pages) {
        BacklogScroll s;
        s.pages = std::max(0, pages);
        s.top = s.MaxTop();
        return s;
    }

    int MaxTop() const { return std::max(0, pages - kBacklogRows); }
    int Positions() const { return MaxTop() + 1; }
    bool AtNewestPage() const { return top >= MaxTop(); }
    // Slider units per row; 0 when everything fits in the view.
    int SliderStep() const {
        return pages > kBacklogRows ? kBacklogSliderRange / (pages - (kBacklogRows - 1)) : 0;
    }
    int SliderValue() const { return kBacklogSliderRange - (MaxTop() - top) * SliderStep(); }

    // Moves the first row by `rows` (negative towards the oldest), held to the list; the rows moved.
    int ScrollBy(int64_t rows) {
        const int before = top;
        top = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(top) + rows, 0, MaxTop()));
        return top - before;
    }
    int WheelRows() const { return kBacklogRows / std::clamp(stepDivisor, 1, kBacklogRows); }
    void HalveStepDivisor() { stepDivisor = std::max(1, stepDivisor / 2); }
    void DoubleStepDivisor() { stepDivisor = std::min(kBacklogRows, stepDivisor * 2); }

    // The first row for a slider knob dragged to `y` on a track from trackTop of trackHeight pixels
    // (the top end is the oldest page, the bottom end the newest).
    int TopForTrack(int y, int trackTop, int trackHeight) const {
        if (trackHeight <= 1 || MaxTop() == 0) return 0;
        const int64_t along = std::clamp<int64_t>(static_cast<int64_t>(y) - trackTop, 0, trackHeight - 1);
        return static_cast<int>((along * MaxTop() + (trackHeight - 1) / 2) / (trackHeight - 1));
    }
    // Where the knob's top stands on that track for a knob `knobHeight` pixels high.
    int KnobY(int trackTop, int trackHeight, int knobHeight) const {
        const int span = std::max(0, trackHeight - knobHeight);
        if (MaxTop() == 0) return trackTop + span;
        return trackTop + static_cast<int>(static_cast<int64_t>(top) * span / MaxTop());
    }
};

}  // namespace tsumugi
