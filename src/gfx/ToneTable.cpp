/*
 * Finds a named tone table in the game's files and maps a 24-bit picture through it. FindToneTable
 * tries the AMP file built from the name with ReadAmpTable, and if that file is missing or too
 * short it scans the TPF file's names with FindTpfTable, reporting any damage found on the way.
 * ApplyToneTable then rewrites the picture's pixels in place. Every lookup reopens and rereads the
 * files.
 */
#include "gfx/ToneTable.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {

std::optional<ToneTable> ReadAmpTable(const ArchiveFile& file) {
    ToneTable table;
    // A file shorter than the 768-byte table makes ReadAt fail, and the result is nullopt.
    if (!file.ReadAt(0, table)) return std::nullopt;
    return table;
}

std::optional<ToneTable> FindTpfTable(const ArchiveFile& file, std::string_view name, std::string* problem) {
    auto damaged = [problem](const std::string& what) -> std::optional<ToneTable> {
        if (problem) *problem = what;
        return std::nullopt;
    };
    // Cleared first, so an empty problem after the call means the file was sound, even when no
    // name matched.
    if (problem) problem->clear();
    std::array<uint8_t, kTpfHeaderBytes> header;
    if (!file.ReadAt(0, header)) return damaged("shorter than its header; the file is not used");
    if (std::memcmp(header.data(), kTpfIdentification.data(), kTpfIdentification.size()) != 0)
        return damaged("a wrong identification; the file is not used");
    // The count is stored negated, so a stored -3 means 3 tables; widening to 64 bits before
    // negating keeps INT32_MIN from overflowing.
    const int64_t count = -static_cast<int64_t>(le::ReadS32(header.data() + kTpfIdentificationBytes));
    if (count < 0 || count > kTpfMaxTables)
        return damaged("a table count of " + std::to_string(count) + ", outside 0..63; the file is not used");
    for (int64_t index = 0; index < count; ++index) {
        // Name fields start after the 20-byte identification and the 4-byte count, so field 2
        // begins at 20 + 4 + 2 × 20 = 64.
        const uint8_t* field = header.data() + kTpfIdentificationBytes + 4 + index * kTpfNameBytes;
        std::string stored;
        for (size_t k = 0; k < kTpfNameBytes && field[k] != 0; ++k)
            stored.push_back(static_cast<char>(~field[k]));
        if (stored != name) continue;
        ToneTable table;
        // Tables follow the header in name order, so table 2 starts at 1,304 + 2 × 768 = 2,840.
        if (!file.ReadAt(kTpfHeaderBytes + static_cast<uint64_t>(index) * kToneTableBytes, table))
            return damaged("the table " + stored + " runs past the end of the file; it is not used");
        return table;
    }
    return std::nullopt;
}

std::optional<ToneTable> FindToneTable(std::string_view name, const PictureFileOpener& open) {
    auto report = [](const std::string& file, const std::string& what) {
        const std::string fileUtf8 = platform::SjisToUtf8(file);
        std::fprintf(stderr, "tsumugi: tone table %s: %s\n", fileUtf8.c_str(), what.c_str());
        platform::trace::Emit("warning", {{"what", what}, {"file", fileUtf8}});
    };
    const std::string ampName = "CG\\" + std::string(name) + ".AMP";
    if (auto amp = open(ampName)) {
        if (auto table = ReadAmpTable(*amp)) return table;
        report(ampName, "shorter than a tone table (768 bytes); CG\\TCP.TPF is asked instead");
    }
    if (auto tpf = open("CG\\TCP.TPF")) {
        std::string problem;
        auto table = FindTpfTable(*tpf, name, &problem);
        if (!problem.empty()) report("CG\\TCP.TPF", problem);
        return table;
    }
    return std::nullopt;
}

bool ApplyToneTable(const ToneTable& table, std::span<uint8_t> picture) {
    const auto colour = BmpImage::Parse(picture);
    if (!colour || colour->bitCount != 24) return false;
    uint8_t* p = picture.data() + colour->pixelOffset;
    const size_t count = static_cast<size_t>(colour->width) * static_cast<size_t>(colour->height);
    for (size_t k = 0; k < count; ++k, p += 3) {
        // A 24-bit BMP stores each pixel as blue, green, red, so byte 0 is looked up in the last
        // 256 entries and byte 2 in the first 256.
        p[0] = table[512 + p[0]];
        p[1] = table[256 + p[1]];
        p[2] = table[p[2]];
    }
    return true;
}

}  // namespace tsumugi
