// GlyphTexture: what glyph drawing needs of a texture it copies cells into (the message window's text
// and shadow textures, a label's textures, the speaker-name plate): locked rows of 32-bit pixels
// 0xAARRGGBB and a notice of the rectangle written.  The renderer wraps its textures in this; glyph
// drawing never sees the renderer's types.  MemoryGlyphTexture is a plain pixel buffer for tools,
// tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsumugi {

// Rows of a locked texture: pixel (x, y) is pixels[y * pitch + x] for 0 <= x < width, 0 <= y < height.
struct TextureRows {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels, >= width
    int width = 0;
    int height = 0;
};

// A rectangle that glyph drawing wrote, already clipped to the texture.
struct GlyphRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const GlyphRect&) const = default;
};

class GlyphTexture {
  public:
    virtual ~GlyphTexture() = default;
    // The rows to write; pixels null when the texture cannot be written now (nothing is written).
    virtual TextureRows Lock() = 0;
    // Called after each Lock with what was written (possibly nothing: width or height 0).
    virtual void Unlock(const GlyphRect& written) = 0;
};

// A texture in plain memory, transparent black at first.  Counts the unlocks and keeps the last
// rectangle written.
class MemoryGlyphTexture : public GlyphTexture {
  public:
    MemoryGlyphTexture(int width, int height)
        : m_width(width > 0 ? width : 0),
          m_height(height > 0 ? height : 0),
          m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0) {}

    TextureRows Lock() override { return {m_pixels.data(), m_width, m_width, m_height}; }
    void Unlock(const GlyphRect& written) override {
        m_lastWritten = written;
        ++m_unlocks;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    const GlyphRect& LastWritten() const { return m_lastWritten; }
    int Unlocks() const { return m_unlocks; }

  private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    GlyphRect m_lastWritten;
    int m_unlocks = 0;
};

}  // namespace tsumugi
