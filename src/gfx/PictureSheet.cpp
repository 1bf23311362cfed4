/*
 * Cuts rectangles out of a picture held in the store's decode buffer and rebuilds them as a
 * picture of their own in the store's part buffer. Each public entry records the name, loads
 * through Load (which clears the previous result and keeps the trailer numbers and loaded size),
 * then calls Build. Build sizes the result, writes the colour and mask headers with WriteHeaders,
 * and fills every row with CopyRow. The remembered size and name carry over between calls.
 */
#include "gfx/PictureSheet.h"

#include <algorithm>
#include <cstring>

#include "gfx/LittleEndian.h"

namespace tsumugi {
namespace {

// Build compares each row's stored index (0 is the bottom) against this, so the last four output
// rows are the kept ones.
constexpr int kKeptBottomRows = 4;

// Copies the headers (and palette) of `source` to `dest` with the new size written into them.
void WriteHeaders(const BmpImage& source, uint8_t* dest, int width, int height) {
    // Copies the file header, info header and palette, then patches the file size at offset 2,
    // width at 18, height at 22 and image size at 34; the row size width*bpp matches Build's
    // stride.
    std::memcpy(dest, source.bytes.data(), source.pixelOffset);
    const size_t pixelBytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * source.BytesPerPixel();
    le::Write32(dest + 2, static_cast<uint32_t>(source.pixelOffset + pixelBytes));
    le::Write32(dest + 18, static_cast<uint32_t>(width));
    le::Write32(dest + 22, static_cast<uint32_t>(height));
    le::Write32(dest + 34, static_cast<uint32_t>(pixelBytes));
}

// Row `outRow` (from the top) of a result: source row `sourceRow` (from the top) from column x, or
// black / transparent where that lies outside the source.
void CopyRow(const BmpImage& source, int sourceRow, int x, int width, uint8_t fill, uint8_t* dest) {
    const size_t bpp = source.BytesPerPixel();
    std::memset(dest, fill, static_cast<size_t>(width) * bpp);
    if (sourceRow < 0 || sourceRow >= source.height) return;
    // first and end bound the output columns that overlap the source. Example: x = -3, width 10,
    // source width 5 gives first 3 and end 8, so source columns 0-4 land in output columns 3-7 and
    // the rest keep the fill.
    const int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t end = std::min<int64_t>(width, static_cast<int64_t>(source.width) - x);
    if (first >= end) return;
    const uint8_t* src = source.Row(sourceRow);
    std::memcpy(dest + first * bpp, src + (x + first) * bpp, static_cast<size_t>(end - first) * bpp);
}

}  // namespace

bool PictureSheet::Load(std::string_view name) {
    m_resultSize = 0;
    const PictureLoad load = m_store.LoadComposite(name, m_store.DecodeBuffer());
    m_numbers = load.numbers;
    m_loadedSize = load.IsEmpty() ? 0 : load.size;
    return !load.IsEmpty();
}

int PictureSheet::LoadPictureRect(std::string_view name, int x, int y, int width, int height) {
    // The resolved sizes are stored, so a repeated -1 keeps one size; before any call both are 0,
    // which Build rejects.
    if (width == -1) width = m_lastWidth;
    if (height == -1) height = m_lastHeight;
    m_lastWidth = width;
    m_lastHeight = height;
    m_name = name;
    if (!Load(name)) return -1;
    const SheetRect rect{x, y, width, height};
    return Build(std::span(&rect, 1), 0);
}

int PictureSheet::LoadPictureRectKeepBottom(std::string_view name, int x, int y, int width, int height) {
    if (width == -1) width = m_lastWidth;
    if (height == -1) height = m_lastHeight;
    m_lastWidth = width;
    m_lastHeight = height;
    // Only a non-empty load of the same name that the decode buffer still holds is reused.
    const bool loaded = m_name == name && m_loadedSize > 0 && m_store.DecodeBufferHolds(name);
    m_name = name;
    if (!loaded && !Load(name)) return -1;
    const SheetRect rect{x, y, width, height};
    return Build(std::span(&rect, 1), kKeptBottomRows);
}

int PictureSheet::LoadPictureRects(std::string_view name, std::span<const SheetRect> rects) {
    m_name = name;
    if (!Load(name)) return -1;
    return Build(rects, 0);
}

WholePicture PictureSheet::LoadWholePicture(std::string_view name) {
    m_name = name;
    if (!Load(name)) return {};
    const auto bytes = std::span<const uint8_t>(m_store.DecodeBuffer()).first(m_loadedSize);
    const auto view = PictureView::Parse(bytes);
    if (!view) return {};
    return WholePicture{bytes, m_numbers.maskMarker == kMaskMarker && view->mask.has_value()};
}

int PictureSheet::Build(std::span<const SheetRect> rects, int keepBottomRows) {
    m_resultSize = 0;
    const auto source =
        PictureView::Parse(std::span<const uint8_t>(m_store.DecodeBuffer()).first(m_loadedSize));
    if (!source || rects.empty()) return -1;
    int64_t width = 0, height = 0;
    for (const SheetRect& r : rects) {
        if (r.width < 0 || r.height < 0) return -1;
        // For example, rectangles 100x20 and 60x30 give a 100x50 result.
        width = std::max<int64_t>(width, r.width);
        height += r.height;
    }
    if (width == 0 || height == 0) return -1;
    const bool masked = m_numbers.maskMarker == kMaskMarker && source->mask.has_value();
    const BmpImage& colour = source->colour;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t colourBytes = colour.pixelOffset + pixels * colour.BytesPerPixel();
    // Mask rows are one byte per pixel, and the mask picture sits directly after the colour
    // picture, so both must fit together.
    const uint64_t maskBytes = masked ? source->mask->pixelOffset + pixels : 0;
    const std::span<uint8_t> out = m_store.PartBuffer();
    if (colourBytes + maskBytes > out.size()) return -1;

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    uint8_t* colourOut = out.data();
    uint8_t* maskOut = out.data() + colourBytes;
    WriteHeaders(colour, colourOut, w, h);
    if (masked) WriteHeaders(*source->mask, maskOut, w, h);
    const size_t colourRow = static_cast<size_t>(w) * colour.BytesPerPixel();
    int top = 0;
    for (const SheetRect& r : rects) {
        for (int k = 0; k < r.height; ++k) {
            // Rows are stored bottom first: output row 0 goes to stored row h-1.
            const size_t stored = static_cast<size_t>(h - 1 - (top + k));
            // The bottom rows of a kept-bottom result come from the source's bottom rows.
            const bool keep = static_cast<int64_t>(stored) < keepBottomRows;
            // Kept rows count up from the source's last row: stored 0 reads source row height-1,
            // and stored 3 reads height-4.
            const int64_t fromTop =
                keep ? static_cast<int64_t>(colour.height) - 1 - static_cast<int64_t>(stored)
                     : static_cast<int64_t>(r.y) + k;
            // Clamping keeps the int cast in range; -1 and height both lie outside the source, so
            // CopyRow leaves the fill.
            const int sourceRow = static_cast<int>(std::clamp<int64_t>(fromTop, -1, colour.height));
            CopyRow(colour, sourceRow, r.x, r.width, 0, colourOut + colour.pixelOffset + stored * colourRow);
            if (masked) {
                uint8_t* m = maskOut + source->mask->pixelOffset + stored * static_cast<size_t>(w);
                CopyRow(*source->mask, sourceRow, r.x, r.width, 255, m);
                std::memset(m + r.width, 255, static_cast<size_t>(w - r.width));
            }
            // Columns right of a narrower rectangle.
            std::memset(colourOut + colour.pixelOffset + stored * colourRow +
                            static_cast<size_t>(r.width) * colour.BytesPerPixel(),
                        0, static_cast<size_t>(w - r.width) * colour.BytesPerPixel());
        }
        top += r.height;
    }
    m_resultSize = static_cast<size_t>(colourBytes + maskBytes);
    return masked ? 1 : 0;
}

}  // namespace tsumugi
