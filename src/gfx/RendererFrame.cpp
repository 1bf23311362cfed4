// Composing and presenting frames: BeginFrame, DrawScene, the overlays, EndFrame.
#include <algorithm>

#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"

namespace tsumugi {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// The plain menu strip shown until the menu bar draws itself there.
constexpr uint32_t kMenuStripColour = 0xFFF0F0F0u;

bool CoversWholeScreen(const Overlay* panel, int width, int height) {
    if (!panel) return false;
    const OverlayBounds b = panel->Bounds();
    return b.x == 0 && b.y == 0 && b.width == width && b.height == height;
}

}  // namespace

FrameSurface Renderer::OutputSurface() {
    const size_t pitch = static_cast<size_t>(m_geometry.outputWidth);
    return FrameSurface{m_frame.data() + pitch * static_cast<size_t>(m_geometry.menuStrip),
                        m_geometry.outputWidth, m_geometry.outputHeight, pitch};
}

int Renderer::BeginFrame() {
    if (!m_usable || !m_target.Valid()) return -1;
    return 0;
}

void Renderer::DrawScene() {
    DrawSceneAndEvent(false);
}

void Renderer::DrawSceneAndEvent(bool withEvent) {
    m_sceneSprites.clear();
    if (auto sprite = m_layers[0]->VisibleSprite()) m_sceneSprites.push_back(*sprite);
    for (int layer : CharacterOrder(false)) {
        if (auto sprite = CharacterLayer(layer).VisibleSprite()) m_sceneSprites.push_back(*sprite);
    }
    if (withEvent) {
        if (auto sprite = m_eventSlot.VisibleSprite()) m_sceneSprites.push_back(*sprite);
    }
    DrawSprites(m_target, m_sceneSprites);
}

void Renderer::DrawQuad(const Quad& quad, const Texture* texture) const {
    tsumugi::DrawQuad(m_target, quad, texture);
}

void Renderer::DrawOverlays(bool wholeScreenPanel, Overlay* focused, int item, int state) {
    auto draw = [&](Overlay* overlay) {
        if (!overlay) return;
        if (overlay == focused)
            overlay->Draw(item, state);
        else
            overlay->Draw(-1, 0);
    };
    if (wholeScreenPanel) {
        draw(m_raisedPanel);
        draw(g_InfoTextBox);
        draw(m_secondPanel);
        draw(g_PopupPanel);
        return;
    }
    DrawSceneAndEvent(true);
    // A message panel draws the message window over itself; otherwise the window is drawn here (it
    // writes a pending speaker name into its plate first, as its own Draw decides).
    if (!g_MessagePanel && m_messageWindow) draw(m_messageWindow);
    draw(m_raisedPanel);
    draw(g_InfoTextBox);
    draw(m_secondPanel);
    draw(g_PopupPanel);
    draw(g_StatusObject);
    if (g_TimerStep == STEP_REDRAW && m_messageWindow) m_messageWindow->AdvanceClickWait();
}

void Renderer::Redraw() {
    RedrawFocused(nullptr, -1, 0);
}

void Renderer::RedrawFocused(Overlay* panel, int item, int state) {
    if (BeginFrame() < 0) return;
    DrawOverlays(CoversWholeScreen(m_raisedPanel, m_width, m_height), panel, item, state);
    EndFrame();
}

void Renderer::RedrawIf(int value) {
    if (value == -1) Redraw();
}

void Renderer::Repaint() {
    if (m_usable) Present();
}

void Renderer::StretchIntoOutput() {
    const FrameSurface out = OutputSurface();
    for (int y = 0; y < out.height; ++y)
        std::fill_n(out.Row(y), out.width, kOpaqueBlack);
    const int gw = m_geometry.gameWidth;
    const int gh = m_geometry.gameHeight;
    if (gw <= 0 || gh <= 0) return;
    // Nearest neighbour: output column i of the game area shows game column floor(i × W / width).
    std::vector<int32_t> columns(static_cast<size_t>(gw));
    for (int i = 0; i < gw; ++i) {
        columns[static_cast<size_t>(i)] =
            static_cast<int32_t>(std::min<int64_t>(int64_t{i} * m_width / gw, m_width - 1));
    }
    for (int j = 0; j < gh; ++j) {
        const int sy = static_cast<int>(std::min<int64_t>(int64_t{j} * m_height / gh, m_height - 1));
        const uint32_t* src = m_target.Row(sy);
        uint32_t* dst = out.Row(m_geometry.gameY + j) + m_geometry.gameX;
        for (int i = 0; i < gw; ++i)
            dst[i] = src[columns[static_cast<size_t>(i)]];
    }
}

void Renderer::EndFrame() {
    if (!m_usable || !m_target.Valid()) return;
    if (m_geometry.borders) {
        // The borders are placed in output coordinates, so they are drawn without the display offsets.
        const int32_t savedX = g_DisplayOffsetX, savedY = g_DisplayOffsetY;
        g_DisplayOffsetX = g_DisplayOffsetY = 0;
        for (auto& border : m_borderSlots)
            border.Draw(m_target, 0xFFFFFFFFu);
        g_DisplayOffsetX = savedX;
        g_DisplayOffsetY = savedY;
    }
    if (m_geometry.stretched) StretchIntoOutput();
    Present();
    // Full-screen frames are presented twice in a row, as the full-screen presentation expects.
    if (m_geometry.fullScreen) Present();
}

platform::FrameView Renderer::PresentedFrame() const {
    return platform::FrameView{m_frame.data(), m_geometry.outputWidth,
                               m_geometry.menuStrip + m_geometry.outputHeight, m_geometry.outputWidth};
}

void Renderer::Present() {
    const size_t pitch = static_cast<size_t>(std::max(m_geometry.outputWidth, 0));
    const size_t stripPixels = pitch * static_cast<size_t>(std::max(m_geometry.menuStrip, 0));
    const size_t outputPixels = pitch * static_cast<size_t>(std::max(m_geometry.outputHeight, 0));
    if (m_frame.empty() || m_frame.size() < stripPixels + outputPixels) return;
    // The menu strip's rows belong to the menu bar alone, so they are painted at every presentation
    // (a repaint shows the menu bar's current state without composing the frame again).
    if (m_geometry.menuStrip > 0) {
        const FrameSurface strip{m_frame.data(), m_geometry.outputWidth, m_geometry.menuStrip,
                                 static_cast<size_t>(m_geometry.outputWidth)};
        if (m_menuStripPainter) {
            m_menuStripPainter(strip);
        } else {
            for (int y = 0; y < strip.height; ++y)
                std::fill_n(strip.Row(y), strip.width, kMenuStripColour);
        }
    }
    if (m_menuPopupActive && m_menuPopupActive()) {
        // An open pop-up of the menu bar is painted over a copy: the composed frame stays as it is, so
        // closing the pop-up needs no new composition.
        m_presentCopy = m_frame;
        m_menuPopupPainter(FrameSurface{m_presentCopy.data() + stripPixels, m_geometry.outputWidth,
                                        m_geometry.outputHeight, pitch});
        platform::Sys().Present(platform::FrameView{m_presentCopy.data(), m_geometry.outputWidth,
                                                    m_geometry.menuStrip + m_geometry.outputHeight,
                                                    m_geometry.outputWidth});
    } else {
        platform::Sys().Present(PresentedFrame());
    }
    ++m_framesPresented;
}

void Renderer::ClearOutput() {
    std::fill(m_frame.begin(), m_frame.end(), kOpaqueBlack);
    std::fill(m_scratch.begin(), m_scratch.end(), kOpaqueBlack);
}

}  // namespace tsumugi
