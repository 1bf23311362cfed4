/*
 * Prepares and tears down the engine state for layer tests. SetUp creates the CG folder, sets the
 * loop and window flags and OVERLAP, then creates an 800 × 600 renderer and initialises the scene
 * and layers, in that order. The writers turn ARGB images into run-length IAF files under CG,
 * which the engine's loaders then read. Pixel reads the renderer's composed target, and Events
 * filters the JSON trace lines by their "ev" field. Probe makes a FrameProbe the global status
 * object, and TearDown clears that pointer before freeing the probe.
 */
#include "unit/gfx/LayerFixture.h"

#include <filesystem>
#include <fstream>

#include "core/Settings.h"
#include "app/Shell.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "platform/Trace.h"
#include "script/ScriptMachine.h"

namespace tsumugi::test {

void LayerFixture::SetUp() {
    EngineFixture::SetUp();
    std::filesystem::create_directories("CG");
    g_RunMessageLoop = 1;
    g_WindowActive = 1;
    SetOptionValue(OptionKey::OVERLAP, 100);
    ASSERT_TRUE(CreateRenderer(800, 600));
    g_Renderer->InitScene();
    InitLayers();
}

void LayerFixture::TearDown() {
    // The global is cleared first, so it never points at a probe that has already been destroyed.
    g_StatusObject = nullptr;
    m_probe.reset();
    EngineFixture::TearDown();
}

void LayerFixture::WritePicture(const std::string& name, const ArgbImage& image, PictureNumbers numbers) {
    const auto record =
        tool::MakeIafRecord(tool::MakeBmpPicture(image, true), numbers, tool::PackMethod::RunLength);
    ASSERT_TRUE(record.has_value());
    std::ofstream("CG/" + name + ".IAF", std::ios::binary)
        .write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
}

void LayerFixture::WriteBackground(const std::string& name, uint32_t colour) {
    WritePicture(name, tool::SolidArgb(800, 600, colour));
}

void LayerFixture::WriteCharacter(const std::string& name, uint32_t colour, int width, int height,
                                  PictureNumbers numbers) {
    ArgbImage image = tool::SolidArgb(width, height, colour);
    // Column 0 of every row is set to 0 (alpha 0 included), which makes the left edge transparent.
    for (int y = 0; y < height; ++y)
        image.pixels[static_cast<size_t>(y) * width] = 0;
    WritePicture(name, image, numbers);
}

uint32_t LayerFixture::Pixel(int x, int y) const {
    const FrameSurface& target = g_Renderer->Target();
    // A coordinate outside the target records a test failure and returns 0 instead of reading out
    // of range.
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) {
        ADD_FAILURE() << "pixel " << x << "," << y << " lies outside the game area";
        return 0;
    }
    return target.At(x, y);
}

std::vector<nlohmann::json> LayerFixture::Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : platform::trace::Lines()) {
        // Each trace line is parsed as JSON. A line without "ev" compares as "", so it only
        // matches a request for "".
        auto e = nlohmann::json::parse(line);
        if (e.value("ev", "") == ev) out.push_back(std::move(e));
    }
    return out;
}

void LayerFixture::ClearTrace() {
    platform::trace::ClearLines();
}

void LayerFixture::Probe(std::function<void()> onFrame) {
    m_probe = std::make_unique<FrameProbe>(std::move(onFrame));
    g_StatusObject = m_probe.get();
    g_KeepWindow = 1;
}

// Sets the duration in tenths of a second and stores the wait kind in fade1; all other fields stay
// zero.
TransitionParams LayerFixture::Duration(int32_t tenths, int waitKind) {
    TransitionParams p{};
    p.from2 = 800;
    p.to2 = 600;
    p.duration = tenths;
    p.fade1 = static_cast<uint8_t>(waitKind);
    return p;
}

}  // namespace tsumugi::test
