// A texture: a 32-bit picture (0xAARRGGBB) held in our memory, the unit every slot, quad and panel
// draws from.
//
// Its size follows the texture-size rule: each side is the first of 8, 16, …, 4096 strictly greater
// than the picture's side (a 512-wide picture gets a 1024-wide texture), or the picture's own side when
// none is.  The picture occupies the top-left corner and the rest is transparent black.  The rule is
// observable (slot sizes, quad sizes, the stretched-draw arithmetic), so it is kept even though our
// storage would not need powers of two.
//
// For drawing speed a texture remembers the rectangle outside which every texel is 0 (ContentBounds)
// and, per row, the runs of texels that are not fully transparent, split into opaque and partly
// transparent runs (built on first use after a change).  Code that writes texels through MutableRow
// must call Touched for the rectangle it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/ZeroedBuffer.h"

namespace tsumugi {

struct TextureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TextureRect&) const = default;
};

class Texture {
  public:
    // Longest side a texture may have; larger requests are refused (the picture is then not shown).
    static constexpr int kMaxSide = 16384;

    // The texture-size rule for one side.
    static int SizeFor(int pictureSide);

    // A transparent black texture for a picture of that size (sides by the rule); nullopt when a side
    // is not positive or the texture would be larger than kMaxSide.
    static std::optional<Texture> Create(int pictureWidth, int pictureHeight);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int PictureWidth() const { return m_pictureWidth; }
    int PictureHeight() const { return m_pictureHeight; }

    // Row y: Width() texels.  Rows are stored a little further apart than their width (see m_pitch).
    const uint32_t* Row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_pitch; }
    uint32_t* MutableRow(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_pitch; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }

    // Records that texels inside `rect` (clipped to the texture) may have changed.
    void Touched(const TextureRect& rect);
    void TouchedAll() { Touched({0, 0, m_width, m_height}); }
    // Sets every texel to 0 (transparent black).  Only the content bounds are written, and they become
    // empty, so clearing a texture that holds a little text costs little.
    void Clear();
    // Every texel outside this rectangle is 0.
    const TextureRect& ContentBounds() const { return m_content; }
    // Increases whenever texels change.
    uint64_t Version() const { return m_version; }

    struct Run {
        int32_t start = 0;
        int32_t length = 0;
        bool opaque = false;  // every texel of the run has alpha 255
    };
    // Runs of row y in increasing order; texels between them have alpha 0.  Short opaque or
    // transparent stretches inside partly transparent areas are folded into the partial run around them
    // (blending gives the same result for them), so rows with soft edges stay a few runs long.
    std::span<const Run> RowRuns(int y) const;

  private:
    Texture() = default;
    void BuildRuns() const;

    int m_width = 0;
    int m_height = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    // Texels from one row to the next: the width plus a cache line, so that rows of power-of-two widths
    // do not all fall on the same cache sets while a frame is composed from them.
    size_t m_pitch = 0;
    ZeroedBuffer<uint32_t> m_pixels;
    TextureRect m_content;
    uint64_t m_version = 0;

    // The run index: runs of row y are m_runs[m_runStart[y] .. m_runStart[y + 1]).
    mutable std::vector<Run> m_runs;
    mutable std::vector<uint32_t> m_runStart;
    mutable uint64_t m_runsVersion = UINT64_MAX;
};

}  // namespace tsumugi
