// The coloured fade-in of a menu's faces: the title menu's items and the extras menu's cells appear
// through a fixed table of colours, one table entry per step of OVERLAP × 3 / 5 ms, each step drawn
// with every face (and its label) modulated by that colour; the table ends in opaque white, the faces
// as the sheet draws them.  With OVERLAP 0, the main window inactive, or a click during the fade
// (g_WaitState 11 → 12), the fade ends and the faces are drawn in the final colour.  The steps are
// deadline waits on the platform's clock, so a headless run shows the same frames at the same times.
#pragma once

#include <array>
#include <cstdint>

namespace tsumugi {

class WidgetScreen;

// Eight steps from a dim, see-through blue to opaque white: alpha and each colour channel rise
// linearly (alpha 32 → 255, red and green 64 → 255, blue 160 → 255), so the faces come up out of the
// backing slightly tinted and end untinted.
constexpr int kFaceFadeSteps = 8;
constexpr uint32_t FaceFadeColourAt(int step) {
    const int k = step < 0 ? 0 : (step >= kFaceFadeSteps ? kFaceFadeSteps - 1 : step);
    const int last = kFaceFadeSteps - 1;
    const auto ramp = [&](int from) { return static_cast<uint32_t>(from + (255 - from) * k / last); };
    return (ramp(32) << 24) | (ramp(64) << 16) | (ramp(64) << 8) | ramp(160);
}
constexpr std::array<uint32_t, kFaceFadeSteps> kFaceFadeColours = {
    FaceFadeColourAt(0), FaceFadeColourAt(1), FaceFadeColourAt(2), FaceFadeColourAt(3),
    FaceFadeColourAt(4), FaceFadeColourAt(5), FaceFadeColourAt(6), FaceFadeColourAt(7)};
static_assert(kFaceFadeColours.back() == 0xFFFFFFFFu, "the fade ends in the faces' own colours");

// The time of one step for a transition speed: OVERLAP × 3 / 5 ms (integer division).
constexpr uint32_t FaceFadeStepMs(int32_t overlap) {
    return overlap > 0 ? static_cast<uint32_t>(int64_t{overlap} * 3 / 5) : 0;
}

// Puts the screen's faces in the first colour, before the screen is first shown.
void PrepareFaceFadeIn(WidgetScreen& screen);
// Runs the fade on a screen that is raised.  The screen may be torn down by input handled during the
// waits; the fade then ends without touching it.
void RunFaceFadeIn(WidgetScreen& screen);

}  // namespace tsumugi
