// The current text font: which face, the cell height, the weight and the two colours that every
// glyph drawing reads.  One instance for the whole process; screens that draw their own text save it
// with GetFont, set their own with SetFont and put the saved one back afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "text/FontLocator.h"

namespace tsumugi {

struct FontState {
    int32_t kind = 0;           // index into FONT_FACES
    int32_t height = 0;         // cell height in pixels; a cell is height x height
    int32_t weight = 0;         // 100..900, 400 regular, 700 bold
    uint32_t textColour = 0;    // 0x00BBGGRR
    uint32_t shadowColour = 0;  // 0x00BBGGRR

    bool operator==(const FontState&) const = default;
};

// Kind 0 and 2 are the gothic face, kind 1 the mincho face.
inline constexpr std::array<MessageFace, 3> FONT_FACES = {MessageFace::Gothic, MessageFace::Mincho,
                                                          MessageFace::Gothic};

// The face of a kind.  A kind outside the table (only a script can ask for one) gets the gothic face,
// like kind 2.
constexpr MessageFace FaceOfKind(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(FONT_FACES.size()) ? FONT_FACES[static_cast<size_t>(kind)]
                                                                       : MessageFace::Gothic;
}

// Per process; zero until the first SetFont (the script's font instruction or a screen).
extern FontState g_FontState;

void SetFont(int32_t kind, int32_t height, int32_t weight, uint32_t textColour, uint32_t shadowColour);
void GetFont(FontState& out);

}  // namespace tsumugi
