/*
 * Draws the battle's hit-point gauge as an overlay and keeps the single live instance. The
 * file-level g_Gauge owns that gauge. CreateGauge, ShowGauge, UpdateGauge and DestroyGauge change
 * it and redraw. CreateGauge also registers it as the renderer's status object, and DestroyGauge
 * clears that. Draw paints the frame, then only the part of the bar past the hidden pixel count
 * that GaugeHiddenPixels derives from the hit points.
 */
#include "battle/HitPointGauge.h"

#include <algorithm>
#include <memory>

#include "gfx/PicturePath.h"
#include "gfx/QuadDraw.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

constexpr const char* kBaseName = "QDB_HPBASE";
constexpr const char* kBarName = "QDB_HPBAR";
constexpr int32_t kBaseX = 16;
constexpr int32_t kBaseY = 44;
constexpr int32_t kBarX = 28;
constexpr int32_t kBarY = 52;

std::unique_ptr<HitPointGauge> g_Gauge;

void LoadPicture(LayerSlot& slot, const char* name, int32_t x, int32_t y) {
    if (!g_Renderer) return;
    // On a failed load the slot keeps no position or colour; Draw later skips the bar when it has
    // no usable texture.
    if (!g_Renderer->LoadIntoSlot(slot, MakePicturePath(name), true)) {
        platform::trace::Emit("warning", {{"what", "gauge picture missing or unusable"}, {"name", name}});
        return;
    }
    slot.SetPosition(x, y);
    slot.SetColour(kOpaqueWhite);
}

void Redraw() {
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace

int32_t GaugeHiddenPixels(int32_t hitPoints, int32_t maxHitPoints) {
    if (maxHitPoints <= 0) return 0;
    // int64 keeps max − hp from overflowing for far negative hit points. Example: max 100, hp 40 →
    // lost 60 → 60 × 380 ÷ 100 = 228 pixels; hp 120 → lost clamped to 0; hp −50 → lost clamped to
    // 100 → 380.
    const int64_t lost = std::clamp<int64_t>(static_cast<int64_t>(maxHitPoints) - hitPoints, 0, maxHitPoints);
    return static_cast<int32_t>(lost * kGaugeBarLength / maxHitPoints);
}

HitPointGauge::HitPointGauge() {
    Reload();
}

void HitPointGauge::Reload() {
    LoadPicture(m_base, kBaseName, kBaseX, kBaseY);
    LoadPicture(m_bar, kBarName, kBarX, kBarY);
}

void HitPointGauge::Draw(int, int) {
    if (!m_shown || !g_Renderer) return;
    const FrameSurface& target = g_Renderer->Target();
    m_base.DrawIfVisible(target);
    const Texture* texture = m_bar.GetTexture();
    if (!texture || m_bar.TextureWidth() <= 0 || m_bar.TextureHeight() <= 0) return;
    // The bar is shown from the end of the hidden part to its own end.
    const int32_t width = std::min(m_bar.PictureWidth(), kGaugeBarLength);
    const int32_t from = std::min(m_hidden, width);
    // A fully hidden bar draws nothing past the frame.
    if (from >= width) return;
    const auto at = m_bar.DrawPosition();
    Quad quad = QuadTemplate();
    SetRect(quad, at[0] + static_cast<float>(from), at[1], at[0] + static_cast<float>(width),
            at[1] + static_cast<float>(m_bar.PictureHeight()));
    const float u0 = static_cast<float>(from) / static_cast<float>(m_bar.TextureWidth());
    const float u1 = static_cast<float>(width) / static_cast<float>(m_bar.TextureWidth());
    const float v1 = static_cast<float>(m_bar.PictureHeight()) / static_cast<float>(m_bar.TextureHeight());
    // Strip order: lower left, upper left, lower right, upper right.
    quad[0].u = u0, quad[0].v = v1;
    quad[1].u = u0, quad[1].v = 0;
    quad[2].u = u1, quad[2].v = v1;
    quad[3].u = u1, quad[3].v = 0;
    g_Renderer->DrawQuad(quad, texture);
}

OverlayBounds HitPointGauge::Bounds() const {
    // The area runs from the frame's corner to whichever reaches farther, the frame or the bar;
    // the bar alone reaches 28 − 16 + 380 = 392 pixels across.
    return {kBaseX, kBaseY, std::max(m_base.PictureWidth(), kBarX - kBaseX + kGaugeBarLength),
            std::max(m_base.PictureHeight(), kBarY - kBaseY + m_bar.PictureHeight())};
}

void CreateGauge(int32_t hitPoints, int32_t maxHitPoints) {
    // Destroying first clears the status object pointer before the old gauge is freed.
    DestroyGauge();
    g_Gauge = std::make_unique<HitPointGauge>();
    g_Gauge->SetHidden(GaugeHiddenPixels(hitPoints, maxHitPoints));
    g_StatusObject = g_Gauge.get();
    Redraw();
}

void ShowGauge(bool shown) {
    if (!g_Gauge || g_Gauge->Shown() == shown) return;
    g_Gauge->Show(shown);
    Redraw();
}

void UpdateGauge(int32_t hitPoints, int32_t maxHitPoints, bool animated) {
    if (!g_Gauge) return;
    const int32_t target = GaugeHiddenPixels(hitPoints, maxHitPoints);
    // Only a growing loss animates; a smaller target, as when hit points are regained, or an
    // unanimated call jumps straight there.
    if (animated && g_Gauge->Shown() && AnimationAllowed()) {
        // g_Gauge is checked again after each redraw and after the loop, so if the gauge is gone
        // by then the update ends without touching it.
        while (g_Gauge && g_Gauge->Hidden() < target) {
            g_Gauge->SetHidden(g_Gauge->Hidden() + 1);
            Redraw();
        }
    }
    if (!g_Gauge) return;
    g_Gauge->SetHidden(target);
    Redraw();
}

void DestroyGauge() {
    if (!g_Gauge) return;
    // The status object is cleared only when it is this gauge; any other object there stays.
    if (g_StatusObject == g_Gauge.get()) g_StatusObject = nullptr;
    g_Gauge.reset();
    Redraw();
}

const HitPointGauge* ActiveGauge() {
    return g_Gauge.get();
}

}  // namespace tsumugi
