// The picture being composed: 32-bit pixels (0xAARRGGBB, always opaque) that slots, sprites and quads
// are drawn onto.  A non-owning view: the renderer owns the memory; `pitch` is in pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsumugi {

struct FrameSurface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    size_t pitch = 0;

    uint32_t* Row(int y) const { return pixels + static_cast<size_t>(y) * pitch; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    bool Valid() const { return pixels != nullptr && width > 0 && height > 0; }
};

}  // namespace tsumugi
