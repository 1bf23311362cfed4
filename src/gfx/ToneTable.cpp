#include "gfx/ToneTable.h"

#include <cstring>
#include <string>

#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"

namespace tsumugi {

std::optional<ToneTable> ReadAmpTable(const ArchiveFile& file) {
    ToneTable table;
    if (!file.ReadAt(0, table)) return std::nullopt;
    return table;
}

std::optional<ToneTable> FindTpfTable(const ArchiveFile& file, std::string_view name) {
    std::array<uint8_t, kTpfHeaderBytes> header;
    if (!file.ReadAt(0, header)) return std::nullopt;
    if (std::memcmp(header.data(), kTpfIdentification.data(), kTpfIdentification.size()) != 0)
        return std::nullopt;
    const int64_t count = -static_cast<int64_t>(le::ReadS32(header.data() + kTpfIdentificationBytes));
    if (count < 0 || count > kTpfMaxTables) return std::nullopt;
    for (int64_t index = 0; index < count; ++index) {
        const uint8_t* field = header.data() + kTpfIdentificationBytes + 4 + index * kTpfNameBytes;
        std::string stored;
        for (size_t k = 0; k < kTpfNameBytes && field[k] != 0; ++k)
            stored.push_back(static_cast<char>(~field[k]));
        if (stored != name) continue;
        ToneTable table;
        if (!file.ReadAt(kTpfHeaderBytes + static_cast<uint64_t>(index) * kToneTableBytes, table))
            return std::nullopt;
        return table;
    }
    return std::nullopt;
}

std::optional<ToneTable> FindToneTable(std::string_view name, const PictureFileOpener& open) {
    if (auto amp = open("CG\\" + std::string(name) + ".AMP")) {
        if (auto table = ReadAmpTable(*amp)) return table;
    }
    if (auto tpf = open("CG\\TCP.TPF")) return FindTpfTable(*tpf, name);
    return std::nullopt;
}

bool ApplyToneTable(const ToneTable& table, std::span<uint8_t> picture) {
    const auto colour = BmpImage::Parse(picture);
    if (!colour || colour->bitCount != 24) return false;
    uint8_t* p = picture.data() + colour->pixelOffset;
    const size_t count = static_cast<size_t>(colour->width) * static_cast<size_t>(colour->height);
    for (size_t k = 0; k < count; ++k, p += 3) {
        p[0] = table[512 + p[0]];
        p[1] = table[256 + p[1]];
        p[2] = table[p[2]];
    }
    return true;
}

}  // namespace tsumugi
