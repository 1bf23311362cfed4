// Restore: rebuilding the output and every texture from the names the slots keep.  It runs at start-up
// (mode 0), after the presentation was re-created or the window re-activated (mode 1) and after a
// switch between window and full screen (mode 2).
#include <algorithm>

#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "platform/Trace.h"

namespace tsumugi {

void Renderer::InitScene() {
    Restore(0);
    for (auto& slot : m_backgroundSlots)
        slot.Clear();
    for (auto& slot : m_characterSlots)
        slot.Clear();
    m_eventSlot.Clear();
    // The message window's own reset and the background rectangle belong to their subsystems, which
    // start hidden and full-screen-sized after their own reset.
}

void Renderer::ReleaseDeviceResources() {
    // Only what Restore rebuilds from names is released.  Incoming slots and overlap pictures keep their
    // textures: they live in our memory and nothing could rebuild them (a prepared scene survives a
    // switch to full screen).
    m_layers[0]->ReleaseTextures();
    for (int layer = 1; layer <= 3; ++layer)
        m_layers[layer]->ReleaseTextures();
    m_eventSlot.ReleaseTextures();
    for (auto& border : m_borderSlots)
        border.Clear();
}

void Renderer::AllocateOutput() {
    const size_t width = static_cast<size_t>(m_geometry.outputWidth);
    m_frame.assign(width * static_cast<size_t>(m_geometry.menuStrip + m_geometry.outputHeight), 0xFF000000u);
    if (m_geometry.stretched) {
        m_scratch.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0xFF000000u);
        m_target = FrameSurface{m_scratch.data(), m_width, m_height, static_cast<size_t>(m_width)};
    } else {
        m_scratch.clear();
        m_scratch.shrink_to_fit();
        m_target = OutputSurface();
    }
    g_OutputWidth = m_geometry.outputWidth;
    g_OutputHeight = m_geometry.outputHeight;
    g_DisplayOffsetX = m_geometry.offsetX;
    g_DisplayOffsetY = m_geometry.offsetY;
    // The platform maps pointer positions back through where the game area lies in the presented frame.
    platform::FrameLayout layout;
    layout.frameWidth = m_geometry.outputWidth;
    layout.frameHeight = m_geometry.menuStrip + m_geometry.outputHeight;
    layout.menuStrip = m_geometry.menuStrip;
    layout.gameX = m_geometry.gameX;
    layout.gameY = m_geometry.menuStrip + m_geometry.gameY;
    layout.gameWidth = m_geometry.gameWidth;
    layout.gameHeight = m_geometry.gameHeight;
    layout.areaWidth = m_width;
    layout.areaHeight = m_height;
    platform::Sys().SetFrameLayout(layout);
}

void Renderer::BuildBorders() {
    if (!m_geometry.borders) return;
    const int offsetX = m_geometry.offsetX;
    const int offsetY = m_geometry.offsetY;
    // Border positions are output coordinates: the slots are drawn with the display offsets at 0.
    LayerSlot& lower = m_borderSlots[0];
    lower.LoadSolid(m_width, m_geometry.outputHeight - m_height - offsetY);
    lower.SetPosition(offsetX, m_height + offsetY);
    LayerSlot& outer = m_borderSlots[1];
    outer.LoadFrame(m_geometry.outputWidth, m_geometry.outputHeight, offsetX, offsetY, m_width, m_height);
    outer.SetPosition(0, 0);
}

void Renderer::ReloadScene() {
    auto reload = [&](LayerSlot& slot, int record, bool masked) {
        if (slot.Name().empty()) return;
        const PictureLoad load = LoadPicture(slot.Name());
        if (load.IsEmpty()) return;
        if (m_reloadFilter) m_reloadFilter(record);
        const auto bytes = m_pictures->DecodedPicture();
        if (masked)
            slot.LoadMasked(bytes);
        else
            slot.LoadPlain(bytes);
    };
    reload(*m_layers[0], 3, false);
    // The background stands where the background rectangle says, also when a pan or a movement left it
    // elsewhere.
    if (!m_layers[0]->Name().empty()) m_layers[0]->SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    for (int layer = 1; layer <= 3; ++layer)
        reload(*m_layers[layer], layer - 1, true);
    // The event picture is shown again at once, with its mask when its data carries one.
    if (!m_eventSlot.Name().empty()) {
        const PictureLoad load = LoadPicture(m_eventSlot.Name());
        if (!load.IsEmpty()) {
            const auto bytes = m_pictures->DecodedPicture();
            if (load.numbers.maskMarker == kMaskMarker)
                m_eventSlot.LoadMasked(bytes);
            else
                m_eventSlot.LoadPlain(bytes);
        }
    }
}

void Renderer::ReloadOverlays() {
    // Each existing overlay once, the message window first (it owns the button bar the others may sit
    // on).
    std::array<Overlay*, 7> overlays = {m_messageWindow, m_raisedPanel, g_MessagePanel, g_InfoTextBox,
                                        m_secondPanel,   g_PopupPanel,  g_StatusObject};
    for (size_t i = 0; i < overlays.size(); ++i) {
        Overlay* overlay = overlays[i];
        if (!overlay || std::find(overlays.begin(), overlays.begin() + static_cast<ptrdiff_t>(i), overlay) !=
                            overlays.begin() + static_cast<ptrdiff_t>(i)) {
            continue;
        }
        overlay->Reload();
    }
}

int Renderer::Restore(int mode) {
    if (mode == 2 && !m_frame.empty()) {
        // The window is painted black before it changes shape.
        ClearOutput();
        Present();
    } else if (mode == 1 && BeginFrame() == 0) {
        EndFrame();
    }
    const bool wasRestoring = m_restoring;
    m_restoring = true;
    ReleaseDeviceResources();

    DisplayRequest request = CurrentDisplayRequest();
    request.screenWidth = m_width;
    request.screenHeight = m_height;
    m_geometry = ComputeDisplayGeometry(request);
    if (m_presentation == platform::Presentation::None) {
        m_usable = false;
        m_restoring = wasRestoring;
        return -1;
    }
    AllocateOutput();
    m_usable = true;
    BuildBorders();
    ReloadScene();
    ReloadOverlays();
    platform::trace::Emit("restore", {{"mode", mode},
                                      {"output", {m_geometry.outputWidth, m_geometry.outputHeight}},
                                      {"displayOffset", {g_DisplayOffsetX, g_DisplayOffsetY}},
                                      {"stretched", m_geometry.stretched}});
    m_restoring = wasRestoring;
    return 0;
}

}  // namespace tsumugi
