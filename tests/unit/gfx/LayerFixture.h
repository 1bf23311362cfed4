// Engine tests of the picture layers: a clean engine on the headless back-end with a renderer of
// 800 × 600 and the layer state initialised, OVERLAP 100, running inside a game folder whose "CG" folder
// the test fills with pictures made by the toolkit's writers.  Transitions run in the headless
// back-end's virtual time.
//
// FrameProbe is an overlay the tests hang into the transition frames (as the status object, drawn while
// g_KeepWindow is set) to see each frame as it is composed: it records what the test asks of it.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gfx/ArgbImage.h"
#include "gfx/LayerRecord.h"
#include "gfx/Overlay.h"
#include "gfx/PictureBlock.h"
#include "support/EngineFixture.h"

namespace tsumugi::test {

// Colours of the test pictures (opaque).
constexpr uint32_t kBgRed = 0xFFC00000, kBgGreen = 0xFF00C000, kBgBlue = 0xFF0000C0;
constexpr uint32_t kCharA = 0xFFFFFF00, kCharB = 0xFF00FFFF, kCharC = 0xFFFF00FF;

class FrameProbe : public Overlay {
  public:
    explicit FrameProbe(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}
    void Draw(int, int) override { m_onFrame(); }
    void Reload() override {}

  private:
    std::function<void()> m_onFrame;
};

class LayerFixture : public EngineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "CG/NAME.IAF": the image with its alpha as the mask (a background is opaque anyway).
    void WritePicture(const std::string& name, const ArgbImage& image,
                      PictureNumbers numbers = {0, 0, 400, 0});
    // A background of 800 × 600 in one colour.
    void WriteBackground(const std::string& name, uint32_t colour);
    // A character: a width × height rectangle of one colour with a transparent column at its left edge.
    void WriteCharacter(const std::string& name, uint32_t colour, int width = 100, int height = 200,
                        PictureNumbers numbers = {0, 0, 400, 0});

    // The composed game area's pixel (the last frame drawn).
    uint32_t Pixel(int x, int y) const;
    // Trace events named `ev` since the last ClearTrace.
    std::vector<nlohmann::json> Events(const std::string& ev) const;
    void ClearTrace();
    // Hangs a probe into the transition frames (g_KeepWindow set, the probe as the status object).
    void Probe(std::function<void()> onFrame);

    static TransitionParams Duration(int32_t tenths, int waitKind = 0);

  private:
    std::unique_ptr<FrameProbe> m_probe;
};

}  // namespace tsumugi::test
