// The mask wipe: a new background revealed pixel by pixel in the order given by an 8-bit grey mask
// picture of the screen's size — darker mask pixels show earlier.  At level j the threshold
// t = j × (256 / steps) has moved up the mask values: pixels below it show the new background fully, a
// band of `band` values above it partly, the rest not yet (ComputeWipeThreshold).  The alpha of the
// incoming background's texture is rewritten from the threshold image at every drawn step.
#include <algorithm>
#include <cstring>

#include "core/Settings.h"
#include "gfx/BmpImage.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

// The mask image at the front of the wipe buffer, when it is an 8-bit image.
std::optional<BmpImage> MaskImage(std::span<const uint8_t> buffer) {
    auto image = BmpImage::Parse(buffer);
    if (!image || image->bitCount != 8) return std::nullopt;
    return image;
}

}  // namespace

void ComputeWipeThreshold(std::span<const uint8_t> mask, std::span<uint8_t> alpha, int level, int steps,
                          int band) {
    const auto image = MaskImage(mask);
    if (!image || alpha.size() < image->fileSize) return;
    const int s = std::clamp(steps & 0xFF, 1, 255);
    const int b = band & 0xFF;
    const int t = level * (256 / s);
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    const uint8_t* v = mask.data() + image->pixelOffset;
    uint8_t* out = alpha.data() + image->pixelOffset;
    for (size_t i = 0; i < count; ++i) {
        const int value = v[i];
        uint8_t threshold;
        if (value == 0 || value < t)
            threshold = 0;
        else if (value > t + b - 1)
            threshold = 255;
        else
            threshold = static_cast<uint8_t>((value - t) * 255 / b);
        out[i] = threshold;
    }
}

int MaskWipe(std::string_view background, std::string_view mask, const TransitionParams& params, int band,
             int steps) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    // The mask, and a copy of it that becomes the threshold image.
    const std::span<uint8_t> maskBuffer = r->WipeMask();
    const std::span<uint8_t> alphaBuffer = r->WipeAlpha();
    const PictureLoad maskLoad = r->Pictures().LoadComposite(mask, maskBuffer);
    const auto maskImage = maskLoad.IsEmpty() ? std::nullopt : MaskImage(maskBuffer);
    if (maskImage) std::memcpy(alphaBuffer.data(), maskBuffer.data(), maskImage->fileSize);

    TransitionParams prepare = params;
    prepare.duration = -1;
    prepare.fade1 = 0;
    ShowBackground(background, prepare);
    r = LiveRenderer();
    if (!r) return 0;

    const int32_t overlap = Option(OptionKey::OVERLAP);
    const int64_t d = int64_t{params.duration} * overlap / 100;
    const int32_t h = overlap / 2;
    const int s = steps & 0xFF;
    // A wipe needs a valid grey mask, 1..255 levels and a new background waiting in layer 4; without
    // them the new background is shown at once.
    const bool runnable =
        maskImage && s != 0 && !r->BackgroundLayer(4).Name().empty() && r->BackgroundLayer(4).HasTexture();
    if (!maskImage) {
        platform::trace::Emit("warning", {{"what", "the mask of a wipe is not an 8-bit grey picture"},
                                          {"mask", std::string(mask)}});
    }
    const int total = runnable && d > 0 ? static_cast<int>(std::min<int64_t>(2 * d, 1 << 20)) : 0;
    TransitionRun run("maskwipe", total, h, params.fade1);
    const std::vector<int> order = r->CharacterOrder(false);
    const uint32_t start = platform::Sys().TimeMs();
    for (int k = 0; k < total; ++k) {
        if (!AnimationAllowed()) break;
        // A step whose time has already passed is skipped (nothing drawn).
        if (static_cast<int32_t>(start + static_cast<uint32_t>(h) * static_cast<uint32_t>(k) -
                                 platform::Sys().TimeMs()) < 0) {
            continue;
        }
        run.Stepped(k);
        if (!run.Wait(h)) break;
        const int level = static_cast<int>(int64_t{k} * s / total);
        run.Frame([&](Renderer& rr) {
            const FrameSurface& target = rr.Target();
            rr.BackgroundLayer(0).Draw(target, 0xFFFFFFFFu);
            for (int layer : order)
                rr.CharacterLayer(layer).Draw(target, 0xFFFFFFFFu);
            ComputeWipeThreshold(rr.WipeMask(), rr.WipeAlpha(), level, s, band);
            rr.BackgroundLayer(4).RefreshMask(rr.WipeAlpha());
            rr.BackgroundLayer(4).Draw(target, 0xFFFFFFFFu);
        });
    }
    r = LiveRenderer();
    if (!r) return run.Finish();

    if (!r->BackgroundLayer(4).Name().empty()) {
        r->BackgroundLayer(0).Clear();
        r->ExchangeLayers(0, 4);
    }
    for (int i = 1; i <= 3; ++i) {
        ClearCharacter(r->CharacterLayer(i));
        r->ExchangeLayers(i, i + 4);
        if (!r->OverlapSlot(i - 1).Name().empty()) ClearCharacter(r->OverlapSlot(i - 1));
    }
    LayerSlot& shown = r->BackgroundLayer(0);
    if (maskImage) {
        // Every threshold 0: the new background fully opaque again.
        std::memset(alphaBuffer.data() + maskImage->pixelOffset, 0,
                    static_cast<size_t>(maskImage->width) * static_cast<size_t>(maskImage->height));
        shown.RefreshMask(alphaBuffer);
    }
    shown.SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    run.Frame([](Renderer& rr) { rr.BackgroundLayer(0).Draw(rr.Target(), 0xFFFFFFFFu); });
    return run.Finish();
}

}  // namespace tsumugi
