#include "text/TextImage.h"

#include <algorithm>
#include <bit>

#include "gfx/DdsImage.h"

namespace tsumugi {

// The pixel words are stored as they are in memory; the DDS byte order (blue, green, red, alpha) of
// a 0xAARRGGBB word holds only on little-endian machines.
static_assert(std::endian::native == std::endian::little);
static_assert(kDdsHeaderBytes == 128);

TextImage::TextImage(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_words.assign(kHeaderWords + static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    WriteDdsHeader(reinterpret_cast<uint8_t*>(m_words.data()), width, height);
}

std::span<const uint8_t> TextImage::Bytes() const {
    return {reinterpret_cast<const uint8_t*>(m_words.data()), m_words.size() * 4};
}

std::span<const uint32_t> TextImage::Pixels() const {
    if (m_words.empty()) return {};
    return std::span<const uint32_t>(m_words).subspan(kHeaderWords);
}

void TextImage::Clear() {
    const int top = std::max(m_dirtyTop, 0), bottom = std::min(m_dirtyBottom, m_height);
    if (top < bottom)
        std::fill(PixelRow(top), PixelRow(top) + static_cast<size_t>(bottom - top) * m_width, 0u);
    m_dirtyTop = std::numeric_limits<int>::max();
    m_dirtyBottom = 0;
}

void TextImage::ClearRect(int x, int y, int width, int height) {
    // In 64 bits: the rectangle comes from callers' arithmetic and must not overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + std::max(width, 0), m_width);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + std::max(height, 0), m_height);
    for (int64_t row = y0; row < y1; ++row) {
        if (x1 > x0)
            std::fill(PixelRow(static_cast<int>(row)) + x0, PixelRow(static_cast<int>(row)) + x1, 0u);
    }
}

}  // namespace tsumugi
