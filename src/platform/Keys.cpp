/*
 * Translates between virtual-key codes and the key names input scripts use. FromName tries the
 * kNamed table case-insensitively, then single letters and digits, then F1..F12 and Numpad0..9.
 * ToName walks the same cases and falls back to a hex form.
 */
#include "platform/Keys.h"

#include <array>
#include <cctype>
#include <utility>

namespace tsumugi::platform::vk {
namespace {

// The first name of a code is the one ToName gives; the others are accepted as well.
constexpr std::array<std::pair<std::string_view, int>, 24> kNamed = {{
    {"Backspace", Back}, {"Tab", Tab},         {"Return", Return}, {"Shift", Shift},   {"Ctrl", Control},
    {"Alt", Menu},       {"Pause", Pause},     {"Escape", Escape}, {"Space", Space},   {"PageUp", Prior},
    {"PageDown", Next},  {"End", End},         {"Home", Home},     {"Left", Left},     {"Up", Up},
    {"Right", Right},    {"Down", Down},       {"Insert", Insert}, {"Delete", Delete}, {"Enter", Return},
    {"Esc", Escape},     {"Control", Control}, {"PgUp", Prior},    {"PgDn", Next},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Accepts one or two decimal digits within [lo, hi]: "05" gives 5, while "", "123" and "1a" give
// nullopt.
std::optional<int> ParseSmallNumber(std::string_view digits, int lo, int hi) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> FromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const auto& [text, code] : kNamed) {
        if (EqualNoCase(name, text)) return code;
    }
    // A one-character name is a letter or digit whose code is its uppercase ASCII value: "a" gives
    // 0x41. So "F" alone is the letter F, not a function key.
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
        return std::nullopt;
    }
    if ((name[0] == 'F' || name[0] == 'f')) {
        // "f5" gives 0x70 + 5 - 1 = 0x74; "F0" and "F13" are refused.
        if (auto n = ParseSmallNumber(name.substr(1), 1, 12)) return F1 + *n - 1;
    }
    if (name.size() > 6 && EqualNoCase(name.substr(0, 6), "Numpad")) {
        // "Numpad3" gives 0x60 + 3 = 0x63.
        if (auto n = ParseSmallNumber(name.substr(6), 0, 9)) return Numpad0 + *n;
    }
    return std::nullopt;
}

std::string ToName(int code) {
    for (const auto& [text, value] : kNamed) {
        // The table is searched in order, so a code with several names gets the earliest, such as
        // "Return" for 0x0D rather than "Enter".
        if (value == code) return std::string(text);
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    if (code >= F1 && code < F1 + 12) return "F" + std::to_string(code - F1 + 1);
    if (code >= Numpad0 && code <= Numpad0 + 9) return "Numpad" + std::to_string(code - Numpad0);
    // Any other code is written as "0x" and the two hex digits of its low byte: 0xBA gives "0xBA".
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex = "0x";
    hex += kHex[(code >> 4) & 0xF];
    hex += kHex[code & 0xF];
    return hex;
}

}  // namespace tsumugi::platform::vk
