/*
 * Rewrites parts of an existing texture in place from parsed images or raw pixel buffers, and
 * copies its picture area out as a DDS image. The rectangle writers pass each rectangle through
 * Clip before touching memory. Each writer then calls Touched for the area it wrote, so the
 * content bounds and the run index follow the change. RefreshMask and UpdateRects return false on
 * a parse failure before any texel is written.
 */
#include "gfx/TextureEdit.h"

#include <algorithm>
#include <cstring>

#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"

namespace tsumugi {
namespace {

// A rectangle clipped so that its destination lies inside the texture and its source inside a source
// of sourceWidth × sourceHeight.  Empty (width or height 0) when nothing is left.
RectRecord Clip(RectRecord r, int textureWidth, int textureHeight, int sourceWidth, int sourceHeight) {
    // The arithmetic is done in int64 so that sums of extreme int32 values cannot wrap. For
    // example, dst -3, src 2, len 10, dstLimit 8, srcLimit 20 gives a shift of 3 and a result of
    // dst 0, src 5, len 7.
    auto clipAxis = [](int32_t& dst, int32_t& src, int32_t& len, int dstLimit, int srcLimit) {
        int64_t d = dst, s = src, n = len;
        if (n <= 0) {
            len = 0;
            return;
        }
        const int64_t shiftLow = std::max<int64_t>({0, -d, -s});
        d += shiftLow;
        s += shiftLow;
        n -= shiftLow;
        // n can go negative when the shift uses up the whole length or the start lies past a
        // limit; the clamps below then leave len 0.
        n = std::min<int64_t>({n, dstLimit - d, srcLimit - s});
        dst = static_cast<int32_t>(std::max<int64_t>(d, 0));
        src = static_cast<int32_t>(std::max<int64_t>(s, 0));
        len = static_cast<int32_t>(std::max<int64_t>(n, 0));
    };
    clipAxis(r.dstX, r.srcX, r.width, textureWidth, sourceWidth);
    clipAxis(r.dstY, r.srcY, r.height, textureHeight, sourceHeight);
    // Both sides are zeroed so that the rectangle is empty by either test, and the callers' row
    // loops and Touched do nothing.
    if (r.width == 0 || r.height == 0) r.width = r.height = 0;
    return r;
}

}  // namespace

bool RefreshMask(Texture& texture, std::span<const uint8_t> image) {
    auto grey = BmpImage::Parse(image);
    // Only 8-bit images are accepted; any other bit count leaves the texture untouched.
    if (!grey || grey->bitCount != 8) return false;
    // Only the overlap of image and texture is written; texels beyond it keep their alpha.
    const int width = std::min(grey->width, texture.Width());
    const int height = std::min(grey->height, texture.Height());
    for (int r = 0; r < height; ++r) {
        const uint8_t* src = grey->StoredRow(r);
        uint32_t* row = texture.MutableRow(r);
        for (int x = 0; x < width; ++x) {
            // Mask byte 0 gives alpha 255 and byte 255 gives alpha 0; the colour bits are kept.
            row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(255 - src[x]) << 24);
        }
    }
    texture.Touched({0, 0, width, height});
    return true;
}

bool UpdateRects(Texture& texture, std::span<const uint8_t> picture, std::span<const RectRecord> rects,
                 bool masked) {
    auto view = PictureView::Parse(picture);
    if (!view) return false;
    // Dropping the mask makes the conversion treat the picture as unmasked, and it also turns off
    // the skip test below.
    if (!masked) view->mask.reset();
    const ArgbImage source = ToArgb(*view);
    const bool hasMask = view->mask.has_value();
    for (const RectRecord& record : rects) {
        const RectRecord r = Clip(record, texture.Width(), texture.Height(), source.width, source.height);
        for (int y = 0; y < r.height; ++y) {
            const uint32_t* src = source.pixels.data() +
                                  static_cast<size_t>(r.srcY + y) * static_cast<size_t>(source.width) +
                                  r.srcX;
            uint32_t* dst = texture.MutableRow(r.dstY + y) + r.dstX;
            for (int x = 0; x < r.width; ++x) {
                // A transparent source pixel over an already transparent texel leaves the texel's
                // colour bits as they were.
                if (hasMask && (src[x] >> 24) == 0 && (dst[x] >> 24) == 0) continue;
                dst[x] = src[x];
            }
        }
        texture.Touched({r.dstX, r.dstY, r.width, r.height});
    }
    return true;
}

void CopyRects(Texture& texture, std::span<const uint32_t> pixels, size_t pitch,
               std::span<const RectRecord> rects) {
    if (pitch == 0) return;
    // Only whole rows count: 1000 pixels at pitch 300 give 3 rows, and the last 100 pixels are
    // never read.
    const size_t rows = pixels.size() / pitch;
    // Because pitch serves as the source width, srcX + width never runs past a row.
    const int sourceWidth = static_cast<int>(std::min<size_t>(pitch, INT32_MAX));
    const int sourceHeight = static_cast<int>(std::min<size_t>(rows, INT32_MAX));
    for (const RectRecord& record : rects) {
        const RectRecord r = Clip(record, texture.Width(), texture.Height(), sourceWidth, sourceHeight);
        for (int y = 0; y < r.height; ++y) {
            std::copy_n(pixels.data() + static_cast<size_t>(r.srcY + y) * pitch + r.srcX, r.width,
                        texture.MutableRow(r.dstY + y) + r.dstX);
        }
        texture.Touched({r.dstX, r.dstY, r.width, r.height});
    }
}

void ClearAlpha(Texture& texture, const TextureRect& rect) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    // For a rectangle lying wholly outside the texture, x1 - x0 or y1 - y0 is 0 or negative. The
    // loops then skip, and Touched sees an empty rectangle.
    const int x1 =
        static_cast<int>(std::min<int64_t>(int64_t{rect.x} + std::max(rect.width, 0), texture.Width()));
    const int y1 =
        static_cast<int>(std::min<int64_t>(int64_t{rect.y} + std::max(rect.height, 0), texture.Height()));
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = texture.MutableRow(y);
        for (int x = x0; x < x1; ++x)
            row[x] &= 0x00FFFFFFu;
    }
    // The bounds are not shrunk: colours stay, so the texels need not be 0.
    texture.Touched({x0, y0, x1 - x0, y1 - y0});
}

std::optional<size_t> SnapshotToDds(const Texture& texture, std::span<uint8_t> target) {
    const int width = texture.PictureWidth();
    const int height = texture.PictureHeight();
    const size_t size = DdsFileSize(width, height);
    // The size is checked before anything is written, so a small target is left as it was.
    if (size > target.size()) return std::nullopt;
    WriteDdsHeader(target.data(), width, height);
    uint8_t* out = target.data() + kDdsHeaderBytes;
    // Rows are packed at width × 4 bytes, so the texture's row padding and the area beyond the
    // picture are not copied.
    for (int y = 0; y < height; ++y) {
        std::memcpy(out + static_cast<size_t>(y) * width * 4, texture.Row(y), static_cast<size_t>(width) * 4);
    }
    return size;
}

}  // namespace tsumugi
