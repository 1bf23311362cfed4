/*
 * Converts the definition text between its UTF-8 source and its Shift-JIS form, and names each
 * spot that cannot make the trip unchanged. DefinitionSourceToText converts each line whole and
 * only takes a failing line apart with DecodeUtf8 and ReportLine. DefinitionTextToSource checks
 * the whole text's round trip first and only on failure walks it one Shift-JIS unit at a time,
 * capping its messages at kMaxWarnings. BuildDefinitionFile packs the converted text with LZSS,
 * FindNearMissMarkers scans comma-separated elements, and DescribeDefinitionText runs the engine
 * parser, which replaces the globals it then lists.
 */
#include "lib/GameDefinitionText.h"

#include <algorithm>
#include <cstdio>

#include "core/GameDefinition.h"
#include "lib/PackedWriter.h"
#include "platform/ShiftJis.h"

namespace tsumugi::tool {
namespace {

// Only this many warnings get a message of their own; the rest are summed in one closing line.
constexpr size_t kMaxWarnings = 20;

// The width is a minimum taken from `digits`: PaddedHex(0x41, 4) gives "0041", while
// PaddedHex(0x8160, 2) still gives "8160".
std::string PaddedHex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// One UTF-8 character at the start of `s`: its length and code point, or length 0 when the bytes are
// not a well-formed character (bad lead, missing continuation, overlong form, surrogate, past U+10FFFF).
struct Utf8Char {
    size_t length = 0;
    uint32_t codePoint = 0;
};

// Needs a non-empty `s`, since s[0] is read unchecked. Leads 0x80 to 0xC1 and 0xF5 to 0xFF are
// refused outright. Example: E3 81 82 starts with cp = 0x03, becomes (0x03 << 6) | 0x01 = 0xC1,
// then (0xC1 << 6) | 0x02 = 0x3042, which is at least 0x800, so the result is length 3.
Utf8Char DecodeUtf8(std::string_view s) {
    const auto b0 = static_cast<uint8_t>(s[0]);
    if (b0 < 0x80) return {1, b0};
    size_t length;
    uint32_t cp;
    uint32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {};
    }
    // A sequence cut short by the end of the view gives length 0, so the caller reports only the
    // lead byte.
    if (s.size() < length) return {};
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<uint8_t>(s[k]);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` catches overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 decodes to
    // 0x110000, past the top.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {length, cp};
}

// Control characters are shown by number only, so the message never carries a raw control byte.
std::string DescribeCodePoint(uint32_t cp, std::string_view utf8) {
    std::string s = "U+" + PaddedHex(cp, 4);
    if (cp >= 0x20 && cp != 0x7F) s += " '" + std::string(utf8) + "'";
    return s;
}

// Converts one source line character by character, to name exactly what cannot be converted.
void ReportLine(std::string_view line, int lineNumber, std::vector<DefinitionSourceProblem>& errors) {
    // A bad byte advances by one, so each bad byte gets its own problem and decoding resumes at
    // the next byte.
    size_t pos = 0;
    while (pos < line.size()) {
        const Utf8Char c = DecodeUtf8(line.substr(pos));
        if (c.length == 0) {
            errors.push_back(
                {lineNumber, "byte 0x" + PaddedHex(static_cast<uint8_t>(line[pos]), 2) + " is not UTF-8"});
            ++pos;
            continue;
        }
        const std::string_view utf8 = line.substr(pos, c.length);
        pos += c.length;
        // NUL is valid UTF-8 and converts, so it is refused before the conversion is tried.
        if (c.codePoint == 0) {
            errors.push_back({lineNumber, "a NUL character would end the definition text early"});
            continue;
        }
        const auto sjis = platform::Utf8ToSjisStrict(utf8);
        if (!sjis) {
            errors.push_back({lineNumber, DescribeCodePoint(c.codePoint, utf8) + " has no Shift-JIS form"});
            continue;
        }
        // A character can convert and still read back as a different one. The message then names
        // the character that would come back, so the author can write that one directly.
        const std::string back = platform::SjisToUtf8(*sjis);
        if (back != utf8) {
            const Utf8Char other = DecodeUtf8(back);
            errors.push_back({lineNumber, DescribeCodePoint(c.codePoint, utf8) + " would read back as " +
                                              DescribeCodePoint(other.codePoint, back) +
                                              "; write that instead"});
        }
    }
}

// Lines including their line break, so that joining them gives the text back.
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
    // Numbers start at 1. A last line without '\n' runs to the end of the text, and an empty text
    // never calls `fn`. Example: "a\nb" gives "a\n" as 1 and "b" as 2.
    int number = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        fn(text.substr(start, end - start), number++);
        start = end;
    }
}

int LineOf(std::string_view text, size_t offset) {
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
}

// Converts to UTF-8 and escapes quotes, backslashes and control bytes so that a value prints on
// one line. Bytes from 0x80 up are copied as they are, so multi-byte characters pass through; `c`
// is the unsigned copy because `ch` may be signed.
std::string Quote(std::string_view sjis) {
    const std::string utf8 = platform::SjisToUtf8(sjis);
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto c = static_cast<uint8_t>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x" + PaddedHex(c, 2);
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// Indexed by section number, starting at 1 as in DescribeDefinitionText's loop, so entry 0 is left
// empty.
constexpr const char* kSectionNames[kDefinitionSectionCount + 1] = {
    "",
    "//OmakeMenuStr",
    "//HSinMenuStr",
    "//EndingStr",
    "//BGMMenuStr",
    "//VCharMenuStr",
    "//VoiceMenuStr",
    "//NameStr",
    "//ChkNameStr",
    "//SaveLoadStr",
};
// Every marker FindNearMissMarkers compares against, including "//SinNo" and "//END", which have
// no section number.
constexpr std::string_view kAllMarkers[] = {
    "//SinNo",        "//OmakeMenuStr", "//HSinMenuStr", "//EndingStr",   "//BGMMenuStr", "//VCharMenuStr",
    "//VoiceMenuStr", "//NameStr",      "//ChkNameStr",  "//SaveLoadStr", "//END",
};

// Space plus '\t' through '\r' (tab, LF, VT, FF, CR), without depending on the locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// `errors` is cleared first, and every line is checked before returning, so one run reports all
// problems.
std::optional<std::string> DefinitionSourceToText(std::string_view source,
                                                  std::vector<DefinitionSourceProblem>& errors) {
    errors.clear();
    std::string text;
    text.reserve(source.size());
    ForEachLine(source, [&](std::string_view line, int number) {
        // Whole lines convert at once; only a line that fails is taken apart for the report.
        auto sjis = platform::Utf8ToSjisStrict(line);
        // A line is taken whole only if it converts strictly, holds no NUL and reads back byte for
        // byte.
        if (sjis && line.find('\0') == std::string_view::npos && platform::SjisToUtf8(*sjis) == line) {
            text += *sjis;
            return;
        }
        const size_t before = errors.size();
        ReportLine(line, number, errors);
        // If the per-character walk finds nothing for a failed line, a general problem is still
        // added, so nullopt never comes back without a reason.
        if (errors.size() == before) errors.push_back({number, "cannot be converted to Shift-JIS"});
    });
    if (!errors.empty()) return std::nullopt;
    return text;
}

std::string DefinitionTextToSource(std::string_view text, std::vector<std::string>& warnings) {
    warnings.clear();
    // When the whole text round-trips and holds no NUL, the source is returned with no warnings.
    const std::string source = platform::SjisToUtf8(text);
    if (platform::Utf8ToSjisStrict(source) == std::string(text) &&
        text.find('\0') == std::string_view::npos) {
        return source;
    }
    size_t problems = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // A lead byte takes its trail byte with it, except when it is the last byte, which is
        // taken alone.
        const bool pair = platform::IsSjisLeadByte(static_cast<uint8_t>(text[pos])) && pos + 1 < text.size();
        const std::string_view bytes = text.substr(pos, pair ? 2 : 1);
        const std::string where =
            "offset " + std::to_string(pos) + " (line " + std::to_string(LineOf(text, pos)) + ")";
        std::string hex;
        for (const char b : bytes)
            hex += (hex.empty() ? "" : " ") + PaddedHex(static_cast<uint8_t>(b), 2);
        std::string message;
        if (bytes[0] == '\0') {
            message = where + ": a NUL byte; the engine ignores the text after it";
        } else {
            const std::string utf8 = platform::SjisToUtf8(bytes);
            const auto back = platform::Utf8ToSjisStrict(utf8);
            if (!back) {
                message = where + ": bytes " + hex + " are no Shift-JIS character (shown as U+FFFD)";
            } else if (*back != bytes) {
                std::string backHex;
                for (const char b : *back)
                    backHex += (backHex.empty() ? "" : " ") + PaddedHex(static_cast<uint8_t>(b), 2);
                message = where + ": bytes " + hex + " will be written back as " + backHex;
            }
        }
        // Only spots that produced a message are counted. For example, 25 such spots give 20
        // messages and then "5 more such places".
        if (!message.empty() && problems++ < kMaxWarnings) warnings.push_back(message);
        pos += bytes.size();
    }
    if (problems > kMaxWarnings) {
        warnings.push_back(std::to_string(problems - kMaxWarnings) + " more such places");
    }
    return source;
}

std::vector<DefinitionSourceProblem> FindNearMissMarkers(std::string_view text) {
    std::vector<DefinitionSourceProblem> found;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view element = text.substr(start, end - start);
        while (!element.empty() && (element.front() == ' ' || element.front() == '\t'))
            element.remove_prefix(1);
        std::string_view core = element;
        while (!core.empty() && IsSpace(core.front()))
            core.remove_prefix(1);
        while (!core.empty() && IsSpace(core.back()))
            core.remove_suffix(1);
        if (core != element &&
            std::find(std::begin(kAllMarkers), std::end(kAllMarkers), core) != std::end(kAllMarkers)) {
            const size_t offset = static_cast<size_t>(core.data() - text.data());
            found.push_back({LineOf(text, offset), "\"" + std::string(core) +
                                                       "\" has white space or a line break beside it in its "
                                                       "element, so it is an ordinary item, not a marker"});
        }
        // After the last element `end` equals the size, so `start` passes it and the loop stops.
        start = end + 1;
    }
    return found;
}

std::optional<std::vector<uint8_t>> BuildDefinitionFile(std::string_view source,
                                                        std::vector<DefinitionSourceProblem>& errors) {
    auto text = DefinitionSourceToText(source, errors);
    if (!text) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text->data());
    auto file = MakePackedFile(std::span<const uint8_t>(bytes, text->size()), PackMethod::Lzss);
    if (!file) errors.push_back({0, "the text is too long for a size word"});
    return file;
}

std::string DescribeDefinitionText(std::string_view text) {
    // Replaces g_GameDef, g_DefTables and the other engine globals; the listing is read back from
    // them.
    ParseGameDefinitionText(text);
    const GameDefinition& d = g_GameDef;
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\n"; };
    auto number = [&](int field, const char* name, int32_t value) {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "  %2d %-17s %d", field, name, value);
        line(buffer);
    };
    auto textField = [&](int field, const char* name, const std::string& value) {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "  %2d %-17s ", field, name);
        line(buffer + Quote(value));
    };
    line("//SinNo record:");
    number(1, "m_sinNo", d.m_sinNo);
    textField(2, "m_title", d.m_title);
    textField(3, "m_dataName", d.m_dataName);
    textField(4, "m_scenarioFile", d.m_scenarioFile);
    textField(5, "m_mutexName", d.m_mutexName);
    textField(6, "m_otherMutexName", d.m_otherMutexName);
    textField(7, "m_settingsName", d.m_settingsName);
    textField(8, "m_saveId", d.m_saveId);
    number(9, "m_saveIdLength", d.m_saveIdLength);
    number(10, "m_saveFileSize", d.m_saveFileSize);
    textField(11, "m_soundPrefix", d.m_soundPrefix);
    textField(12, "m_sysVoicePrefix", d.m_sysVoicePrefix);
    textField(13, "m_saveName1", d.m_saveName1);
    textField(14, "m_saveName2", d.m_saveName2);
    number(15, "m_msgLeft", d.m_msgLeft);
    number(16, "m_msgTop", d.m_msgTop);
    number(17, "m_msgWidth", d.m_msgWidth);
    number(18, "m_msgHeight", d.m_msgHeight);
    number(19, "m_textRight", d.m_textRight);
    number(20, "m_textBottom", d.m_textBottom);
    for (int s = 1; s <= kDefinitionSectionCount; ++s) {
        const auto& items = g_DefTables.items[s];
        std::string header = std::to_string(s) + " " + kSectionNames[s] + ": ";
        // The SaveLoad section shows "no count" in place of its entry in `counts`.
        header += s == static_cast<int>(DefinitionSection::SaveLoad)
                      ? "no count"
                      : "count " + std::to_string(g_DefTables.counts[s]);
        header += ", room " + std::to_string(kDefinitionSectionRoom[s]);
        line("section " + header);
        // Trailing empty items are left out of the listing, but empty items before the last
        // non-empty one are still listed by index.
        size_t last = items.size();
        while (last > 0 && items[last - 1].empty())
            --last;
        for (size_t k = 0; k < last; ++k) {
            char index[32];
            std::snprintf(index, sizeof index, "  %3zu ", k);
            line(index + Quote(items[k]));
        }
    }
    line("event pictures (g_EventPictureCount): " + std::to_string(g_EventPictureCount));
    line("global flag part of the flag file: " + std::to_string(g_GlobalFlagPart2Length) + " bytes");
    return out;
}

}  // namespace tsumugi::tool
