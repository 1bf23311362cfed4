// Conversion between the game's Shift-JIS (code page 932) and UTF-8, used only at the engine's edges:
// window titles, message boxes, file names, logs, traces and glyph lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsumugi::platform {

// Lead bytes of two-byte characters in code page 932.
constexpr bool IsSjisLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Bytes that are no character become U+FFFD; conversion never fails.
std::string SjisToUtf8(std::string_view sjis);
// Characters that code page 932 cannot hold become '?'.  Invalid UTF-8 is skipped byte by byte.
std::string Utf8ToSjis(std::string_view utf8);
// Strict form: nullopt when the text holds invalid UTF-8 or a character outside code page 932.
std::optional<std::string> Utf8ToSjisStrict(std::string_view utf8);

}  // namespace tsumugi::platform
