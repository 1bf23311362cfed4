/*
 * Converts between raw Shift-JIS bytes and a double-quoted literal showing convertible characters
 * as UTF-8 and everything else as escapes. QuoteSjis escapes quotes, backslashes and \n, \r, \t,
 * keeps printable ASCII, asks a shared per-code cache whether a high byte or byte pair survives a
 * UTF-8 round trip, and writes \xHH otherwise. UnquoteToSjis reverses it, converting each run of
 * text between escapes strictly to Shift-JIS and inserting escaped bytes as they are.
 */
#include "lib/SjisLiteral.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/ShiftJis.h"

namespace tsumugi::tool {
namespace {

// Per Shift-JIS character code (one byte, or lead * 256 + trail): its UTF-8 form when converting it
// there and back gives the same bytes, else empty. Filled lazily, once per code.
class CharacterCache {
  public:
    // The UTF-8 form of the character, or nullptr when it must be escaped byte by byte.
    const std::string* Utf8(std::string_view sjisChar) {
        // One byte keeps its value; a pair packs lead and trail, so 0x82 0xA0 becomes 0x82A0.
        // Pairs are looked up only with a lead byte of 0x80 or more, so their codes never collide
        // with single bytes.
        const unsigned code = sjisChar.size() == 1 ? static_cast<uint8_t>(sjisChar[0])
                                                   : (static_cast<uint8_t>(sjisChar[0]) << 8) |
                                                         static_cast<uint8_t>(sjisChar[1]);
        // The cache is one shared instance, so every lookup and fill happens under the mutex.
        std::lock_guard guard(m_lock);
        if (m_state[code] == kUnknown) {
            std::string utf8 = platform::SjisToUtf8(sjisChar);
            const auto back = platform::Utf8ToSjisStrict(utf8);
            // Only non-ASCII results are kept, so a converted character never reads as a quote,
            // a backslash or a control character in the literal.
            bool plain = !utf8.empty();
            for (char c : utf8)
                plain = plain && (static_cast<uint8_t>(c) >= 0x80);
            // Kept only if the strict reverse conversion gives back exactly these bytes, so
            // unquoting the UTF-8 form reproduces them.
            if (plain && back && *back == sjisChar) {
                m_state[code] = kKept;
                m_utf8[code] = std::move(utf8);
            } else {
                m_state[code] = kEscaped;
            }
        }
        return m_state[code] == kKept ? &m_utf8[code] : nullptr;
    }

  private:
    enum : uint8_t { kUnknown, kKept, kEscaped };
    std::mutex m_lock;
    std::array<uint8_t, 65536> m_state{};
    std::array<std::string, 65536> m_utf8;
};

CharacterCache& Cache() {
    static CharacterCache cache;
    return cache;
}

void AppendHex(std::string& out, uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the UTF-8 sequence starting at `text[0]`, 1 for a byte that starts none.
size_t Utf8Length(std::string_view text) {
    const auto b = static_cast<uint8_t>(text[0]);
    size_t n = 1;
    if (b >= 0xC0 && b < 0xE0)
        n = 2;
    else if (b >= 0xE0 && b < 0xF0)
        n = 3;
    else if (b >= 0xF0 && b < 0xF8)
        n = 4;
    // A sequence cut off by the end of the text counts as one byte.
    return n <= text.size() ? n : 1;
}

// Converts one run of UTF-8 text; on failure names the first character that did not convert.
bool ConvertRun(std::string_view run, std::string& out, std::string& error) {
    if (run.empty()) return true;
    if (auto sjis = platform::Utf8ToSjisStrict(run)) {
        out += *sjis;
        return true;
    }
    // The whole run failed; converting character by character finds the first one to name in the
    // message.
    for (size_t i = 0; i < run.size();) {
        const size_t n = Utf8Length(run.substr(i));
        const std::string_view ch = run.substr(i, n);
        if (!platform::Utf8ToSjisStrict(ch)) {
            error = "the character '" + std::string(ch) +
                    "' cannot be stored in Shift-JIS (write its bytes as \\xHH)";
            return false;
        }
        i += n;
    }
    // Reached when every character converted on its own, so the failure is put down to the UTF-8
    // itself.
    error = "the text is not valid UTF-8";
    return false;
}

}  // namespace

std::string QuoteSjis(std::string_view sjis) {
    std::string out = "\"";
    for (size_t i = 0; i < sjis.size();) {
        const auto b = static_cast<uint8_t>(sjis[i]);
        switch (b) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A lead byte takes its trail only if one follows; a lead byte at the very end is handled
        // alone.
        const size_t n = platform::IsSjisLeadByte(b) && i + 1 < sjis.size() ? 2 : 1;
        // Bytes below 0x80 that reach here are controls or DEL and go straight to \xHH.
        if (b >= 0x80) {
            if (const std::string* utf8 = Cache().Utf8(sjis.substr(i, n))) {
                out += *utf8;
                i += n;
                continue;
            }
        }
        AppendHex(out, b);  // only the one byte: the next may start a character of its own
        ++i;
    }
    out += '"';
    return out;
}

std::optional<std::string> UnquoteToSjis(std::string_view body, std::string& error) {
    std::string out;
    size_t runStart = 0;
    for (size_t i = 0; i < body.size();) {
        if (body[i] != '\\') {
            ++i;
            continue;
        }
        // The text since the last escape is converted before the escape's own byte is appended,
        // keeping the output in order.
        if (!ConvertRun(body.substr(runStart, i - runStart), out, error)) return std::nullopt;
        if (i + 1 >= body.size()) {
            error = "a backslash ends the string";
            return std::nullopt;
        }
        const char e = body[i + 1];
        size_t used = 2;
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                const int hi = i + 2 < body.size() ? HexDigit(body[i + 2]) : -1;
                const int lo = i + 3 < body.size() ? HexDigit(body[i + 3]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two hexadecimal digits";
                    return std::nullopt;
                }
                if (hi == 0 && lo == 0) {
                    error = "a string cannot hold a NUL byte (\\x00 would end it)";
                    return std::nullopt;
                }
                // hi * 16 + lo is 1 to 255; \x82 appends byte 0x82 as is, without conversion, so
                // escaped bytes need not form whole characters.
                out += static_cast<char>(hi * 16 + lo);
                used = 4;
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return std::nullopt;
        }
        i += used;
        runStart = i;
    }
    if (!ConvertRun(body.substr(runStart), out, error)) return std::nullopt;
    // A NUL can still come from a run of text, since converted runs are not checked for it
    // earlier.
    if (out.find('\0') != std::string::npos) {
        error = "a string cannot hold a NUL byte";
        return std::nullopt;
    }
    return out;
}

}  // namespace tsumugi::tool
