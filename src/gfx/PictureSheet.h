// Parts of sheet pictures for the interface screens: a picture is loaded (LoadComposite) into the
// store's decode buffer and a rectangle of it is built as an in-memory picture of its own in the
// store's part buffer — the source's headers (and palette) with the new width, height and sizes, the
// rectangle's rows from row y counted from the top, stored bottom row first, and, when the picture's
// mask marker is 400 and it has a mask, the mask of the same rectangle behind it.
//
// Pixels of a rectangle that lie outside the source come out black and fully transparent.  The results
// are 1 (built with a mask), 0 (built without) or -1 (nothing built: a bad rectangle, a result larger
// than the part buffer, or the empty picture).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gfx/BmpImage.h"
#include "gfx/PictureStore.h"

namespace tsumugi {

// One 16-byte rectangle record: x, y (from the top-left), width, height.
struct SheetRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct WholePicture {
    std::span<const uint8_t> bytes;  // the picture in the decode buffer
    bool masked = false;             // mask marker 400 and a mask present
};

class PictureSheet {
  public:
    explicit PictureSheet(PictureStore& store) : m_store(store) {}

    // The rectangle (x, y, width, height) of the picture.  A width or height of -1 means the value of
    // the previous call.  Remembers the name.
    int LoadPictureRect(std::string_view name, int x, int y, int width, int height);
    // The same, except that the load is skipped when `name` is the remembered name and the decode buffer
    // still holds it, and that the bottom four rows of the result come from the bottom four rows of the
    // source (same columns) instead of the rectangle's own.
    int LoadPictureRectKeepBottom(std::string_view name, int x, int y, int width, int height);
    // The rectangles stacked top to bottom into one picture as wide as the widest (narrower ones are
    // left-aligned, the rest transparent) and as high as their sum.
    int LoadPictureRects(std::string_view name, std::span<const SheetRect> rects);
    // Loads the picture into the decode buffer whole, for a text label's rectangle update.  Empty bytes
    // when the picture could not be loaded.
    WholePicture LoadWholePicture(std::string_view name);

    // The last built picture, at the front of the store's part buffer.
    std::span<const uint8_t> Result() const { return m_store.PartBuffer().first(m_resultSize); }
    const std::string& RememberedName() const { return m_name; }

  private:
    int Build(std::span<const SheetRect> rects, int keepBottomRows);
    bool Load(std::string_view name);

    PictureStore& m_store;
    std::string m_name;
    PictureNumbers m_numbers;
    uint32_t m_loadedSize = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    size_t m_resultSize = 0;
};

}  // namespace tsumugi
