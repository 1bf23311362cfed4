/*
 * Keeps the message window's button bar: the strip picture, the button faces cut from the face
 * sheet, the hover and pressed numbers, and the slide offset that moves them all down. SlideBarIn
 * and SlideBarOut set g_BarShown and, unless the bar is locked, run RunSlide, which steps SetSlide
 * and redraws. Draw paints the strip, then each button in its look. BarButtonAt and LookOf share
 * BarButtonUsable, so the hit test and the greyed look agree.
 */
#include "text/ButtonBar.h"

#include <algorithm>
#include <optional>

#include "core/ScenarioState.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/BmpImage.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureSheet.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

// Set by SlideBarIn and cleared by SlideBarOut before the lock is checked, so it follows the
// request even while the bar stays locked in place.
int32_t g_BarShown = 0;

namespace {

constexpr std::string_view kStripPicture = "WAKUB_BASE";
constexpr std::string_view kBarFacePicture = "WAKUB";
constexpr int kSlideSteps = 20;
// The second face over the normal one: three quarters under the pointer, whole while pressed.
constexpr uint32_t kBarHoverColour = 0xBFFFFFFFu;
constexpr uint32_t kBarWhiteColour = 0xFFFFFFFFu;
// A button the hit test passes over is its normal face at half brightness.
constexpr uint32_t kBarGreyColour = 0xFF808080u;

int32_t ScreenHeight() {
    return g_Renderer ? g_Renderer->ScreenHeight() : 600;
}

// Moves the bar from `from` to `to` pixels below its place, one pixel per step.
void RunSlide(ButtonBarStrip& bar, int32_t from, int32_t to) {
    auto& sys = platform::Sys();
    const int32_t overlap = Option(OptionKey::OVERLAP);
    // With OVERLAP 0 or less there are no steps: the bar jumps to `to` and is redrawn once.
    if (overlap <= 0) {
        bar.SetSlide(to);
        if (g_Renderer) g_Renderer->Redraw();
        return;
    }
    const uint32_t start = sys.TimeMs();
    const int direction = to > from ? 1 : -1;
    for (int i = 0; i <= kSlideSteps; ++i) {
        // Step i is due i × OVERLAP × 5 / 20 ms after start, computed in 64 bits; e.g. OVERLAP 100
        // makes step 4 due at 100 ms and step 20 at 500 ms.
        const uint32_t due = start + static_cast<uint32_t>(int64_t{i} * overlap * 5 / kSlideSteps);
        // The signed difference keeps the late test right across a wrap of the millisecond clock.
        const bool late = static_cast<int32_t>(sys.TimeMs() - due) > 0;
        // A late step is dropped, but never the last, so the bar always ends at `to`.
        if (late && i < kSlideSteps) continue;
        if (!late) {
            TimedWait(0, due - sys.TimeMs());
            TimedWait(1, 0);
        }
        bar.SetSlide(from + direction * i);
        if (g_Renderer) g_Renderer->Redraw();
    }
}

}  // namespace

const char* BarButtonLookName(BarButtonLook look) {
    switch (look) {
        case BarButtonLook::Absent:
            return "absent";
        case BarButtonLook::Normal:
            return "normal";
        case BarButtonLook::Hover:
            return "hover";
        case BarButtonLook::Pressed:
            return "pressed";
        case BarButtonLook::Disabled:
            return "disabled";
    }
    return "absent";
}

bool BarButtonUsable(int number) {
    if (number < 1 || number > kBarButtonCount) return false;
    if (number == 1) return g_SkipAllowed != 0;
    if (number == 7 || number == 8) return g_SaveAllowed != 0;
    if (number == 6 || number == 9) return g_LoadAllowed != 0;
    return true;
}

int BarButtonAt(int x, int y) {
    for (int i = 0; i < kBarButtonCount; ++i) {
        const BarButton& b = g_BarButtons[static_cast<size_t>(i)];
        // A button with no width or height has no rectangle and is never hit.
        if (b[2] <= 0 || b[3] <= 0) continue;
        // 64-bit arithmetic: the rectangles come from the scenario.
        if (x < b[0] || y < b[1] || int64_t{x} - b[0] >= b[2] || int64_t{y} - b[1] >= b[3]) continue;
        // An unusable button is passed over and the search goes on; where rectangles overlap, the
        // lowest usable number wins.
        if (!BarButtonUsable(i + 1)) continue;
        return i + 1;
    }
    return 0;
}

void ButtonBarStrip::Create() {
    m_exists = true;
    Reload();
}

void ButtonBarStrip::Reload() {
    if (!m_exists || !g_Renderer) return;
    g_Renderer->LoadIntoSlot(m_strip, MakePicturePath(kStripPicture), true);
    m_strip.SetColour(0xFFFFFFFFu);
    SetSlide(m_slide);
    // The face sheet's cells; the faces themselves are cut when a button is first drawn at its size.
    m_cellWidth = m_cellHeight = 0;
    for (Faces& f : m_faces)
        f = Faces{};
    PictureSheet cutter(g_Renderer->Pictures());
    const WholePicture whole = cutter.LoadWholePicture(MakePicturePath(kBarFacePicture));
    const auto view = whole.bytes.empty() ? std::nullopt : PictureView::Parse(whole.bytes);
    // With a missing sheet, or one smaller than 11 × 2 pixels, the cell size stays 0 and
    // DrawButton draws no buttons.
    if (!view || view->colour.width < kBarFaceColumns || view->colour.height < kBarFaceRows) {
        platform::trace::Emit("warning", {{"what",
                                           "bar button faces missing or too small, the buttons "
                                           "are drawn without them"},
                                          {"picture", kBarFacePicture}});
        return;
    }
    // E.g. a 440 × 40 sheet gives 40 × 20 cells.
    m_cellWidth = view->colour.width / kBarFaceColumns;
    m_cellHeight = view->colour.height / kBarFaceRows;
}

void ButtonBarStrip::Destroy() {
    m_strip.Clear();
    for (Faces& f : m_faces)
        f = Faces{};
    m_cellWidth = m_cellHeight = 0;
    m_exists = false;
    m_shown = false;
    m_hover = m_pressed = 0;
}

bool ButtonBarStrip::SetHover(int number) {
    if (number < 0 || number > kBarButtonCount) number = 0;
    if (number == m_hover) return false;
    m_hover = number;
    // The new number is kept even while the bar is hidden or absent, but then no redraw is asked
    // for.
    return m_exists && m_shown;
}

bool ButtonBarStrip::SetPressed(int number) {
    if (number < 0 || number > kBarButtonCount) number = 0;
    if (number == m_pressed) return false;
    m_pressed = number;
    return m_exists && m_shown;
}

BarButtonLook ButtonBarStrip::LookOf(int number) const {
    if (number < 1 || number > kBarButtonCount) return BarButtonLook::Absent;
    const BarButton& b = g_BarButtons[static_cast<size_t>(number - 1)];
    if (b[2] <= 0 || b[3] <= 0) return BarButtonLook::Absent;
    // Disabled is decided before pressed and hover, so an unusable button stays greyed under the
    // pointer.
    if (!BarButtonUsable(number)) return BarButtonLook::Disabled;
    if (number == m_pressed) return BarButtonLook::Pressed;
    if (number == m_hover) return BarButtonLook::Hover;
    return BarButtonLook::Normal;
}

void ButtonBarStrip::CutFaces(int i) {
    Faces& f = m_faces[static_cast<size_t>(i)];
    const BarButton& b = g_BarButtons[static_cast<size_t>(i)];
    // Faces are cut at the smaller of rectangle and cell; e.g. a 60-wide button over 40-wide cells
    // gets a 40-wide face.
    const int32_t width = std::min(b[2], m_cellWidth);
    const int32_t height = std::min(b[3], m_cellHeight);
    f.width = width;
    f.height = height;
    for (int row = 0; row < kBarFaceRows; ++row) {
        LayerSlot& slot = f.face[static_cast<size_t>(row)];
        slot.Clear();
        PictureSheet cutter(g_Renderer->Pictures());
        const int built = cutter.LoadPictureRect(MakePicturePath(kBarFacePicture), i * m_cellWidth,
                                                 row * m_cellHeight, width, height);
        // A negative result leaves that face empty; 1 loads the cut picture masked, any other
        // result plain.
        if (built < 0) continue;
        if (built == 1)
            slot.LoadMasked(cutter.Result());
        else
            slot.LoadPlain(cutter.Result());
    }
}

void ButtonBarStrip::DrawButton(int i, const FrameSurface& target) {
    const BarButtonLook look = LookOf(i + 1);
    if (look == BarButtonLook::Absent || m_cellWidth <= 0 || !g_Renderer) return;
    const BarButton& b = g_BarButtons[static_cast<size_t>(i)];
    Faces& f = m_faces[static_cast<size_t>(i)];
    // The table may have changed since the faces were cut (opcodes 122–131, the window style).
    if (f.width != std::min(b[2], m_cellWidth) || f.height != std::min(b[3], m_cellHeight)) CutFaces(i);
    // The slide is added in 64 bits and clamped to int32 range, because the rectangle comes from
    // the scenario.
    const int64_t y = int64_t{b[1]} + m_slide;
    for (LayerSlot& slot : f.face)
        slot.SetPosition(b[0], static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
    LayerSlot& normal = f.face[0];
    LayerSlot& second = f.face[1];
    if (normal.HasTexture())
        normal.Draw(target, look == BarButtonLook::Disabled ? kBarGreyColour : kBarWhiteColour);
    if (!second.HasTexture()) return;
    if (look == BarButtonLook::Hover) second.Draw(target, kBarHoverColour);
    if (look == BarButtonLook::Pressed) second.Draw(target, kBarWhiteColour);
}

void ButtonBarStrip::SetSlide(int32_t pixels) {
    // Clamped to 0..20, with the strip's top at screen height − 20 + slide; e.g. 600 high and
    // slide 5 puts it at 585.
    m_slide = std::clamp(pixels, 0, kBarHeight);
    m_strip.SetPosition(0, ScreenHeight() - kBarHeight + m_slide);
}

void ButtonBarStrip::Draw(const FrameSurface& target) {
    if (!m_exists || !m_shown) return;
    m_strip.DrawIfVisible(target);
    for (int i = 0; i < kBarButtonCount; ++i)
        DrawButton(i, target);
}

bool BarLocked() {
    return Option(OptionKey::WAKUBTNLOCK) != 0;
}

void SlideBarIn() {
    MessageWindowDrawable* window = MessageWindowObject();
    if (!window) return;
    ButtonBarStrip& bar = window->Bar();
    if (!bar.Exists()) bar.Create();
    g_BarShown = 1;
    platform::trace::Emit("bar", {{"slide", "in"}});
    // While locked, the bar appears fully in at once and the window is not moved.
    if (BarLocked()) {
        bar.SetSlide(0);
        bar.Show(true);
        return;
    }
    // The window moves up before the slide starts, so the incoming bar never covers it.
    if (g_WindowShown) window->SetPosition(window->X(), WindowTopForBar(true));
    bar.SetSlide(kBarHeight);
    bar.Show(true);
    RunSlide(bar, kBarHeight, 0);
}

void SlideBarOut() {
    MessageWindowDrawable* window = MessageWindowObject();
    if (!window) return;
    ButtonBarStrip& bar = window->Bar();
    g_BarShown = 0;
    platform::trace::Emit("bar", {{"slide", "out"}});
    // While locked, or before the strip was ever created, nothing moves; only g_BarShown drops.
    if (BarLocked() || !bar.Exists()) return;
    RunSlide(bar, 0, kBarHeight);
    // The window goes back down only after the bar has fully slid out.
    if (g_WindowShown) window->SetPosition(window->X(), WindowTopForBar(false));
    bar.Show(false);
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
