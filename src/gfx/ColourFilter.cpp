/*
 * Turns a filter name into one of the built-in per-pixel filters or, failing that, a tone table,
 * and rewrites the 24-bit colour image in place. ApplyFilter looks the name up before anything
 * else, so the two do-nothing names return without parsing the picture. Every other name needs the
 * picture to parse as a 24-bit BmpImage. A tone table is then given the whole byte span, while a
 * built-in filter is run by FilterPixel over width × height three-byte pixels starting at the
 * pixel offset.
 */
#include "gfx/ColourFilter.h"

#include <array>

#include "gfx/BmpImage.h"
#include "gfx/ToneTable.h"

namespace tsumugi {
namespace {

// None stands for both "NONE" and "NULL", so callers test the enum value rather than the name.
enum class BuiltIn { None, Mono, RevMono, TDown, Sepia, Black, White, Nega };

struct NamedFilter {
    std::string_view name;
    BuiltIn filter;
};

// Searched linearly with exact, case-sensitive comparison; a name that differs only in case is not
// built in and goes to the tone-table lookup.
constexpr std::array<NamedFilter, 9> kBuiltIns = {{{"NONE", BuiltIn::None},
                                                   {"NULL", BuiltIn::None},
                                                   {"MONO", BuiltIn::Mono},
                                                   {"REVMONO", BuiltIn::RevMono},
                                                   {"TDOWN", BuiltIn::TDown},
                                                   {"SEPIA", BuiltIn::Sepia},
                                                   {"BLACK", BuiltIn::Black},
                                                   {"WHITE", BuiltIn::White},
                                                   {"NEGA", BuiltIn::Nega}}};

// The returned pointer is into the static table, so it stays valid for the whole run.
const NamedFilter* FindBuiltIn(std::string_view name) {
    for (const auto& f : kBuiltIns) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// One pixel, bytes blue, green, red.
void FilterPixel(BuiltIn filter, uint8_t* p) {
    const unsigned b = p[0], g = p[1], r = p[2];
    switch (filter) {
        case BuiltIn::None:
            return;
        case BuiltIn::Mono: {
            // The +1 before dividing rounds some sums up, e.g. 10 + 20 + 32 = 62 gives (62 + 1) /
            // 3 = 21; the largest sum (765 + 1) / 3 = 255 still fits a byte.
            const auto v = static_cast<uint8_t>((b + g + r + 1) / 3);
            p[0] = p[1] = p[2] = v;
            return;
        }
        case BuiltIn::RevMono: {
            // Each term is truncated on its own: white gives 75 + 149 + 29 = 253, and 253 XOR 255
            // = 2; since v never exceeds 253, the XOR equals 255 − v.
            const unsigned v = r * 298 / 1000 + g * 587 / 1000 + b * 114 / 1000;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v ^ 255u);
            return;
        }
        case BuiltIn::TDown:
            // Shifting truncates, so 255 becomes 127 and 1 becomes 0.
            p[0] = static_cast<uint8_t>(b >> 1);
            p[1] = static_cast<uint8_t>(g >> 1);
            p[2] = static_cast<uint8_t>(r >> 1);
            return;
        case BuiltIn::Sepia: {
            // Single precision, one operation per statement so that nothing is fused or widened.
            float x = 0.298912f * static_cast<float>(r);
            const float gPart = 0.586611f * static_cast<float>(g);
            x = x + gPart;
            const float bPart = 0.114477f * static_cast<float>(b);
            x = x + bPart;
            // The three weights sum to 1, so x stays at about 255 at most and the largest result,
            // red, stays near 240; the int casts cannot overflow a byte.
            const float blue = x * 0.5686275f;
            const float green = x * 0.78431374f;
            const float red = x * 0.9411765f;
            p[0] = static_cast<uint8_t>(static_cast<int>(blue));
            p[1] = static_cast<uint8_t>(static_cast<int>(green));
            p[2] = static_cast<uint8_t>(static_cast<int>(red));
            return;
        }
        case BuiltIn::Black:
            p[0] = p[1] = p[2] = 0;
            return;
        case BuiltIn::White:
            p[0] = p[1] = p[2] = 255;
            return;
        case BuiltIn::Nega:
            p[0] = static_cast<uint8_t>(255 - b);
            p[1] = static_cast<uint8_t>(255 - g);
            p[2] = static_cast<uint8_t>(255 - r);
            return;
    }
}

}  // namespace

bool IsBuiltInFilter(std::string_view name) {
    return FindBuiltIn(name) != nullptr;
}

FilterResult ApplyFilter(std::string_view name, std::span<uint8_t> picture, const PictureFileOpener& open) {
    const NamedFilter* builtIn = FindBuiltIn(name);
    // This return comes before the format check, so "NONE" on a picture that is not 24-bit reports
    // Nothing rather than NotColour24.
    if (builtIn && builtIn->filter == BuiltIn::None) return FilterResult::Nothing;
    const auto colour = BmpImage::Parse(picture);
    // Checked before the tone-table lookup, so an unknown name on a non-colour picture reports
    // NotColour24, not NoTable.
    if (!colour || colour->bitCount != 24) return FilterResult::NotColour24;
    if (!builtIn) {
        const auto table = FindToneTable(name, open);
        if (!table) return FilterResult::NoTable;
        ApplyToneTable(*table, picture);
        return FilterResult::ToneTable;
    }
    // Each pixel is taken as three consecutive bytes, stepping on from the parsed pixel offset.
    uint8_t* p = picture.data() + colour->pixelOffset;
    const size_t count = static_cast<size_t>(colour->width) * static_cast<size_t>(colour->height);
    for (size_t k = 0; k < count; ++k, p += 3)
        FilterPixel(builtIn->filter, p);
    return FilterResult::BuiltIn;
}

}  // namespace tsumugi
