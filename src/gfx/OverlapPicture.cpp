// Overlap pictures for expression changes.  When a character changes expression while standing still,
// the old picture fades out while the new one fades in, and the parts both share (the body, most of
// the face) would turn see-through halfway.  BuildOverlaps pairs each incoming character with the shown
// picture of the same character at the same place and puts into its overlap slot a picture of what they
// share, which the cross-fade draws opaque under the fading pair.
#include <algorithm>
#include <string_view>

#include "gfx/DdsImage.h"
#include "gfx/LayerLoad.h"
#include "gfx/PictureStore.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {
namespace {

bool SameCharacter(std::string_view shownBase, std::string_view incomingBase) {
    if (incomingBase.starts_with("VSTB")) return false;
    // strncmp over five characters: names shorter than five must match as a whole.
    const size_t n = 5;
    if (shownBase.size() < n || incomingBase.size() < n) return shownBase == incomingBase;
    return shownBase.substr(0, n) == incomingBase.substr(0, n);
}

struct Placed {
    const Texture* texture;
    int32_t x;  // where the picture's top-left stands on the screen
    int32_t y;
};

Placed PlacedOf(const OrderedLayerSlot& slot) {
    return {slot.GetTexture(), slot.X() + slot.OffsetX(), slot.Y() + slot.OffsetY()};
}

// The overlap image of an old picture A and a new picture B over the rectangle where both lie: A's
// opaque pixels where B is opaque too, and where B is not, those equal in both (or all of them when the
// two pictures stand at the same place).  Everything else is transparent.
bool MakeOverlap(const Placed& a, const Placed& b, ArgbImage& out, int32_t& outX, int32_t& outY) {
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right =
        std::min<int64_t>(int64_t{a.x} + a.texture->PictureWidth(), int64_t{b.x} + b.texture->PictureWidth());
    const int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.texture->PictureHeight(),
                                             int64_t{b.y} + b.texture->PictureHeight());
    if (right <= left || bottom <= top) return false;
    const bool samePlace = a.x == b.x && a.y == b.y;
    out.width = static_cast<int>(right - left);
    out.height = static_cast<int>(bottom - top);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0u);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int64_t sx = left + x;
            const int64_t sy = top + y;
            const uint32_t pa = a.texture->At(static_cast<int>(sx - a.x), static_cast<int>(sy - a.y));
            if ((pa >> 24) != 0xFF) continue;
            const uint32_t pb = b.texture->At(static_cast<int>(sx - b.x), static_cast<int>(sy - b.y));
            if ((pb >> 24) == 0xFF || pa == pb || samePlace)
                out.pixels[static_cast<size_t>(y) * out.width + x] = pa;
        }
    }
    outX = static_cast<int32_t>(left);
    outY = static_cast<int32_t>(top);
    return true;
}

}  // namespace

void BuildOverlaps() {
    Renderer* r = LiveRenderer();
    if (!r) return;
    for (int j = 0; j < 3; ++j) {
        OrderedLayerSlot& incoming = r->CharacterLayer(5 + j);
        if (incoming.Name().empty() || !incoming.HasTexture()) continue;
        const std::string_view incomingBase = PictureBaseName(incoming.Name());
        for (int i = 1; i <= 3; ++i) {
            OrderedLayerSlot& shown = r->CharacterLayer(i);
            if (shown.Name().empty() || !shown.HasTexture()) continue;
            if (!SameCharacter(PictureBaseName(shown.Name()), incomingBase)) continue;
            if (shown.X() != incoming.X() || shown.Y() != incoming.Y()) continue;
            ArgbImage image;
            int32_t x = 0, y = 0;
            if (!MakeOverlap(PlacedOf(shown), PlacedOf(incoming), image, x, y)) break;
            OrderedLayerSlot& overlap = r->OverlapSlot(j);
            ClearCharacter(overlap);
            const std::vector<uint8_t> dds = MakeDds(image);
            overlap.SetName(incoming.Name());
            overlap.LoadAny(dds, PictureKind::Dds);
            overlap.SetPosition(x, y);
            overlap.SetColour(0xFFFFFFFFu);
            shown.SetOverlapIndex(j);
            break;
        }
    }
}

}  // namespace tsumugi
