/*
 * Builds and reads tone tables and the TPF file that bundles named tables. MakeTpf and ReadTpf are
 * inverses over one layout: the identification, the table count stored negated as 32 bits, a fixed
 * name field per table holding the name's bytes bitwise inverted, then the tables back to back.
 * ToneTableFromSource turns a command-line source into one table, which callers can then pass,
 * with names, to MakeTpf.
 */
#include "lib/ToneTableWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "gfx/LittleEndian.h"
#include "lib/HostFile.h"

namespace tsumugi::tool {

ToneTable IdentityToneTable() {
    ToneTable table;
    // Each of the three 256-entry channels maps a value to itself, since k % 256 restarts at 0 for
    // each channel.
    for (size_t k = 0; k < kToneTableBytes; ++k)
        table[k] = static_cast<uint8_t>(k % 256);
    return table;
}

std::optional<std::vector<uint8_t>> MakeTpf(const std::vector<std::pair<std::string, ToneTable>>& tables,
                                            std::string& error) {
    if (tables.size() > static_cast<size_t>(kTpfMaxTables)) {
        error = "more than 63 tables";
        return std::nullopt;
    }
    // The vector is zero-filled, so a name field's bytes past the name stay 0, which ReadTpf takes
    // as the end of the name.
    std::vector<uint8_t> out(kTpfHeaderBytes + tables.size() * kToneTableBytes);
    std::memcpy(out.data(), kTpfIdentification.data(), kTpfIdentification.size());
    // For example, 2 tables are stored as -2, that is FE FF FF FF.
    le::Write32(out.data() + kTpfIdentificationBytes,
                static_cast<uint32_t>(-static_cast<int32_t>(tables.size())));
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string& name = tables[i].first;
        // Requiring the name to be shorter than its field leaves at least one zero byte after it.
        if (name.empty() || name.size() >= kTpfNameBytes || name.find('\0') != std::string::npos) {
            error = "table name '" + name + "' must be 1 to 19 bytes";
            return std::nullopt;
        }
        uint8_t* field = out.data() + kTpfIdentificationBytes + 4 + i * kTpfNameBytes;
        for (size_t k = 0; k < name.size(); ++k)
            field[k] = static_cast<uint8_t>(~static_cast<uint8_t>(name[k]));
        std::copy(tables[i].second.begin(), tables[i].second.end(),
                  out.begin() + static_cast<ptrdiff_t>(kTpfHeaderBytes + i * kToneTableBytes));
    }
    return out;
}

std::optional<std::vector<std::pair<std::string, ToneTable>>> ReadTpf(std::span<const uint8_t> bytes) {
    if (bytes.size() < kTpfHeaderBytes ||
        std::memcmp(bytes.data(), kTpfIdentification.data(), kTpfIdentification.size()) != 0) {
        return std::nullopt;
    }
    // Negating in 64 bits keeps the most negative 32-bit value from overflowing; a stored value
    // that is positive gives a negative count and is rejected.
    const int64_t count = -static_cast<int64_t>(le::ReadS32(bytes.data() + kTpfIdentificationBytes));
    if (count < 0 || count > kTpfMaxTables) return std::nullopt;
    std::vector<std::pair<std::string, ToneTable>> out;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* field = bytes.data() + kTpfIdentificationBytes + 4 + i * kTpfNameBytes;
        std::string name;
        for (size_t k = 0; k < kTpfNameBytes && field[k] != 0; ++k)
            name.push_back(static_cast<char>(~field[k]));
        const uint64_t at = kTpfHeaderBytes + static_cast<uint64_t>(i) * kToneTableBytes;
        // A file cut short inside the tables yields only the tables it fully holds, not a failure.
        if (at + kToneTableBytes > bytes.size()) break;
        ToneTable table;
        std::memcpy(table.data(), bytes.data() + at, kToneTableBytes);
        out.emplace_back(std::move(name), table);
    }
    return out;
}

std::optional<ToneTable> ToneTableFromSource(std::string_view source, std::string& error) {
    if (source == "identity") return IdentityToneTable();
    if (source.rfind("scale:", 0) == 0) {
        int percent[3] = {0, 0, 0};
        std::string_view rest = source.substr(6);
        for (int c = 0; c < 3; ++c) {
            const auto comma = rest.find(',');
            const std::string_view number = rest.substr(0, comma);
            // Each number must fill the whole text up to its comma, so "60x" or an empty field
            // fails.
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), percent[c]);
            if (ec != std::errc() || end != number.data() + number.size() || percent[c] < 0 ||
                percent[c] > 1000 || (c < 2) == (comma == std::string_view::npos)) {
                error = "expected scale:R,G,B with three percentages from 0 to 1000";
                return std::nullopt;
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        ToneTable table;
        for (int c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v)
                table[static_cast<size_t>(c * 256 + v)] =
                    static_cast<uint8_t>(std::min(255, v * percent[c] / 100));
        }
        return table;
    }
    std::vector<uint8_t> bytes;
    // Files over 64 MiB are refused; any bytes past the first 768 are ignored.
    if (!ReadHostFile(std::string(source), bytes, error, 64u << 20)) return std::nullopt;
    if (bytes.size() < kToneTableBytes) {
        error = std::string(source) + " is shorter than a 768-byte tone table";
        return std::nullopt;
    }
    ToneTable table;
    std::memcpy(table.data(), bytes.data(), kToneTableBytes);
    return table;
}

}  // namespace tsumugi::tool
