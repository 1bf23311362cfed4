/*
 * Expands the "@" codes of a message line into a new string, pulling the damage and the fighting
 * style from a battle callback on each use and technique names from g_TechniqueNames. Any other
 * byte or character is copied whole, a lead byte with its trail byte.
 */
#include "text/TextCodes.h"

#include <algorithm>

#include "text/GlyphPen.h"

namespace tsumugi {

std::array<std::string, 3> g_TechniqueNames;

namespace {

BattleTextSource g_Source = nullptr;

BattleTextValues CurrentValues() {
    // With no source set, both values are 0: "@d" writes "0" and "@e" writes nothing.
    return g_Source ? g_Source() : BattleTextValues{};
}

}  // namespace

void SetBattleTextSource(BattleTextSource source) {
    g_Source = source;
}

std::string ExpandTextCodes(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<uint8_t>(line[i]);
        if (c == '@') {
            if (i + 1 >= line.size()) break;  // a lone "@" at the end is dropped with nothing after it
            const char code = line[i + 1];
            if (code == 'd' || code == 'D') {
                out += std::to_string(CurrentValues().damage);
            } else if (code == 'e' || code == 'E') {
                const int32_t style = CurrentValues().style;
                // A style outside 1 to 3 adds nothing, and the code's two bytes are still
                // consumed.
                if (style >= 1 && style <= 3) out += g_TechniqueNames[static_cast<size_t>(style - 1)];
            } else {
                // The character after the "@" is kept; a lead byte keeps its trail byte.
                const size_t length = static_cast<size_t>(CodeLength(static_cast<uint8_t>(code)));
                out.append(line.substr(i + 1, length));
                // When a lead byte is the last byte of the line, the clamp copies and skips only
                // what is there.
                i += 1 + std::min(length, line.size() - (i + 1));
                continue;
            }
            i += 2;
            continue;
        }
        // A lead byte at the very end of the line is copied alone, not read past the end.
        const size_t length = std::min(static_cast<size_t>(CodeLength(c)), line.size() - i);
        out.append(line.substr(i, length));
        i += length;
    }
    return out;
}

void ResetTextCodes() {
    g_Source = nullptr;
    for (auto& name : g_TechniqueNames)
        name.clear();
}

}  // namespace tsumugi
