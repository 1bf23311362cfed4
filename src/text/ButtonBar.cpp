#include "text/ButtonBar.h"

#include <algorithm>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

int32_t g_BarShown = 0;

namespace {

constexpr std::string_view kStripPicture = "WAKUB_BASE";
constexpr int kSlideSteps = 20;

int32_t ScreenHeight() {
    return g_Renderer ? g_Renderer->ScreenHeight() : 600;
}

// Moves the bar from `from` to `to` pixels below its place, one pixel per step.
void RunSlide(ButtonBarStrip& bar, int32_t from, int32_t to) {
    auto& sys = platform::Sys();
    const int32_t overlap = Option(OptionKey::OVERLAP);
    if (overlap <= 0) {
        bar.SetSlide(to);
        if (g_Renderer) g_Renderer->Redraw();
        return;
    }
    const uint32_t start = sys.TimeMs();
    const int direction = to > from ? 1 : -1;
    for (int i = 0; i <= kSlideSteps; ++i) {
        const uint32_t due = start + static_cast<uint32_t>(int64_t{i} * overlap * 5 / kSlideSteps);
        const bool late = static_cast<int32_t>(sys.TimeMs() - due) > 0;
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

void ButtonBarStrip::Create() {
    m_exists = true;
    Reload();
}

void ButtonBarStrip::Reload() {
    if (!m_exists || !g_Renderer) return;
    g_Renderer->LoadIntoSlot(m_strip, MakePicturePath(kStripPicture), true);
    m_strip.SetColour(0xFFFFFFFFu);
    SetSlide(m_slide);
}

void ButtonBarStrip::Destroy() {
    m_strip.Clear();
    m_exists = false;
    m_shown = false;
}

void ButtonBarStrip::SetSlide(int32_t pixels) {
    m_slide = std::clamp(pixels, 0, kBarHeight);
    m_strip.SetPosition(0, ScreenHeight() - kBarHeight + m_slide);
}

void ButtonBarStrip::Draw(const FrameSurface& target) {
    if (m_exists && m_shown) m_strip.DrawIfVisible(target);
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
    if (BarLocked()) {
        bar.SetSlide(0);
        bar.Show(true);
        return;
    }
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
    if (BarLocked() || !bar.Exists()) return;
    RunSlide(bar, 0, kBarHeight);
    if (g_WindowShown) window->SetPosition(window->X(), WindowTopForBar(false));
    bar.Show(false);
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
