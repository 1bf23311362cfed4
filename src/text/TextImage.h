// TextImage: the in-memory image that text and its drop shadow are composed into before they are
// copied into textures.  It is laid out as a DDS file (the 128-byte header of gfx/DdsImage.h, then
// width x height pixels of 4 bytes blue, green, red, alpha, top row first, no padding), so the renderer
// can also build a texture straight from Bytes().  Pixels are handled as 0xAARRGGBB words.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tsumugi {

class TextImage {
  public:
    TextImage() = default;
    // A transparent black image; a side that is not positive gives an empty image.
    TextImage(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0; }

    // The whole DDS form: header and pixels.
    std::span<const uint8_t> Bytes() const;
    std::span<const uint32_t> Pixels() const;

    // A row to write: the rows handed out so are the ones Clear() sets to 0 again.
    uint32_t* Row(int y) {
        m_dirtyTop = std::min(m_dirtyTop, y);
        m_dirtyBottom = std::max(m_dirtyBottom, y + 1);
        return PixelRow(y);
    }
    const uint32_t* Row(int y) const {
        return m_words.data() + kHeaderWords + static_cast<size_t>(y) * m_width;
    }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Sets every pixel to 0 (writing only the rows written since the last clear: a page clears its
    // images twice, and text covers a few bands of them).
    void Clear();
    // Sets the pixels of a rectangle (clipped to the image) to 0.
    void ClearRect(int x, int y, int width, int height);

  private:
    static constexpr size_t kHeaderWords = 128 / 4;

    uint32_t* PixelRow(int y) { return m_words.data() + kHeaderWords + static_cast<size_t>(y) * m_width; }

    int m_width = 0;
    int m_height = 0;
    // Rows [m_dirtyTop, m_dirtyBottom) may hold pixels other than 0; empty when top >= bottom.
    int m_dirtyTop = std::numeric_limits<int>::max();
    int m_dirtyBottom = 0;
    std::vector<uint32_t> m_words;  // header, then pixels
};

}  // namespace tsumugi
