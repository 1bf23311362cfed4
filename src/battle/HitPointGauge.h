// The battle's hit-point gauge: the frame "QDB_HPBASE" at (16, 44) and the bar "QDB_HPBAR" at (28, 52),
// drawn by the renderer as its status display.  The bar is 380 pixels long; the part lost,
// (max − current) × 380 ÷ max pixels measured from the bar's start, is hidden.  A growing loss is hidden
// one pixel per frame when animated (and the transitions may animate), else at once.  Missing pictures
// are reported as a `warning` and leave that part undrawn.
#pragma once

#include <cstdint>

#include "gfx/LayerSlot.h"
#include "gfx/Overlay.h"

namespace tsumugi {

inline constexpr int32_t kGaugeBarLength = 380;

// Pixels of the bar hidden for the hit points (held to 0..380; a maximum of 0 or less hides nothing).
int32_t GaugeHiddenPixels(int32_t hitPoints, int32_t maxHitPoints);

class HitPointGauge final : public Overlay {
  public:
    HitPointGauge();
    void SetHidden(int32_t pixels) { m_hidden = pixels; }
    int32_t Hidden() const { return m_hidden; }
    void Show(bool shown) { m_shown = shown; }
    bool Shown() const { return m_shown; }

    void Draw(int focusItem, int state) override;
    void Reload() override;
    OverlayBounds Bounds() const override;

  private:
    LayerSlot m_base;
    LayerSlot m_bar;
    int32_t m_hidden = 0;
    bool m_shown = true;
};

// The engine's one gauge: created shown with the current hit points, shown or hidden, brought to the
// current hit points, destroyed.  Each call without a gauge (or a renderer) changes nothing on screen.
void CreateGauge(int32_t hitPoints, int32_t maxHitPoints);
void ShowGauge(bool shown);
void UpdateGauge(int32_t hitPoints, int32_t maxHitPoints, bool animated);
void DestroyGauge();
// The gauge for the state dump; nullptr when there is none.
const HitPointGauge* ActiveGauge();

}  // namespace tsumugi
