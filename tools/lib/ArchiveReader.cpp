/*
 * Opens one game file of a given kind and exposes its contents to the tool's commands. Open
 * dispatches on the kind. Masked and EVB archives are opened through m_masked or m_evb, and every
 * entry's block is read once to fill m_entries with its name, offset, sizes, pack word and
 * numbers. Evinfo files load into m_composites and TPF files into m_tables. Listing and
 * PictureNames read only that state, so they rely on an earlier Open. Extract and ExtractMask
 * unpack blocks afresh on each call through Unpack.
 */
#include "lib/ArchiveReader.h"

#include <cstdio>

#include "core/PackedReader.h"
#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureStore.h"
#include "lib/ToneTableWriter.h"

namespace tsumugi::tool {
namespace {

// Only ASCII a–z change; every other byte, Shift-JIS included, is kept.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// "?" covers a scheme value outside the three enumerators.
const char* MethodOf(uint32_t sizeWord) {
    switch (SchemeOfSizeWord(sizeWord)) {
        case PackScheme::Lzss:
            return "lzss";
        case PackScheme::RunLength:
            return "rle";
        case PackScheme::Stored:
            return "stored";
    }
    return "?";
}

}  // namespace

std::optional<ArchiveKind> ParseArchiveKind(std::string_view name) {
    // Both "ev" and "st" name the masked format; matching is exact and case-sensitive.
    if (name == "ev" || name == "st") return ArchiveKind::Masked;
    if (name == "evb") return ArchiveKind::Evb;
    if (name == "evinfo") return ArchiveKind::Evinfo;
    if (name == "tpf") return ArchiveKind::Tpf;
    return std::nullopt;
}

std::optional<ArchiveKind> GuessArchiveKind(std::string_view path) {
    // Looks only at the name after the last '/' or '\\'; when there is none, npos + 1 wraps to 0
    // and the whole path is used. EVB.CGF is tested before the general .CGF rule, so "cg/evb.cgf"
    // is EVB and "ST.CGF" is masked.
    const std::string upper = Upper(path.substr(path.find_last_of("/\\") + 1));
    if (upper == "EVB.CGF") return ArchiveKind::Evb;
    if (EndsWith(upper, ".CGF")) return ArchiveKind::Masked;
    if (EndsWith(upper, ".BIN")) return ArchiveKind::Evinfo;
    if (EndsWith(upper, ".TPF")) return ArchiveKind::Tpf;
    return std::nullopt;
}

bool ArchiveReader::Open(const std::string& hostPath, ArchiveKind kind, std::string& error) {
    m_kind = kind;
    // m_entries is cleared first, so a failed Open leaves no entries from an earlier file.
    m_entries.clear();
    auto file = ArchiveFile::OpenHost(hostPath);
    if (!file) {
        error = "cannot open " + hostPath;
        return false;
    }
    switch (kind) {
        case ArchiveKind::Masked: {
            if (!m_masked.Open(std::move(*file))) {
                error = hostPath + ": the directory does not fit in the file";
                return false;
            }
            // One scratch buffer of kPictureBufferBytes is reused for every entry's block read.
            std::vector<uint8_t> buffer(kPictureBufferBytes);
            for (size_t i = 0; i < m_masked.Count(); ++i) {
                ArchiveEntry e;
                e.name = m_masked.NameAt(i);
                e.isMask = m_masked.IsMaskEntry(i);
                e.maskEntry = m_masked.MaskEntryFor(i);
                e.offset = m_masked.OffsetAt(i);
                // Mask and colour entries are read through different calls. An entry whose read
                // fails stays listed with readable false, so one damaged entry does not stop the
                // Open.
                const auto info =
                    e.isMask ? m_masked.ReadMaskBlock(i, buffer) : m_masked.ReadColourBlock(i, buffer);
                if (info) {
                    e.readable = true;
                    e.packedSize = info->packedSize;
                    e.sizeWord = info->trailer.sizeWord;
                    e.numbers = info->trailer.numbers;
                }
                m_entries.push_back(std::move(e));
            }
            return true;
        }
        case ArchiveKind::Evb: {
            if (!m_evb.Open(std::move(*file))) {
                error = hostPath + ": the directory does not fit in the file";
                return false;
            }
            std::vector<uint8_t> buffer(kPictureBufferBytes);
            for (size_t i = 0; i < m_evb.Count(); ++i) {
                ArchiveEntry e;
                e.name = m_evb.NameAt(i);
                e.offset = m_evb.OffsetAt(i);
                if (const auto info = m_evb.ReadRecord(i, buffer)) {
                    e.readable = true;
                    e.packedSize = info->packedSize;
                    e.sizeWord = info->trailer.sizeWord;
                    e.numbers = info->trailer.numbers;
                }
                m_entries.push_back(std::move(e));
            }
            return true;
        }
        case ArchiveKind::Evinfo:
            m_composites.Load(*file);
            return true;
        case ArchiveKind::Tpf: {
            std::vector<uint8_t> bytes;
            // Caps the read at a header, 64 tables and 1 MiB of slack; a larger file is refused
            // before it is parsed.
            if (!file->ReadAll(bytes, kTpfHeaderBytes + 64 * kToneTableBytes + (1u << 20))) {
                error = hostPath + " is too large for a tone-table file";
                return false;
            }
            auto tables = ReadTpf(bytes);
            if (!tables) {
                error =
                    hostPath + ": wrong identification or a count outside 0..63; the engine does not use it";
                return false;
            }
            m_tables = std::move(*tables);
            return true;
        }
    }
    return false;
}

std::string ArchiveReader::Listing() const {
    std::string out;
    char line[512];
    switch (m_kind) {
        case ArchiveKind::Masked:
        case ArchiveKind::Evb:
            for (size_t i = 0; i < m_entries.size(); ++i) {
                const ArchiveEntry& e = m_entries[i];
                const char* kind = m_kind == ArchiveKind::Evb ? "iaf" : (e.isMask ? "mask" : "picture");
                // A damaged entry shows only its offset.
                if (!e.readable) {
                    std::snprintf(line, sizeof line, "%4zu %-7s %-27s offset %llu  DAMAGED\n", i, kind,
                                  e.name.c_str(), static_cast<unsigned long long>(e.offset));
                } else {
                    // This line has no newline. The second snprintf adds the mask name or the
                    // numbers with the newline, and the line is appended below. The numbers print
                    // as X, Y, MARKER, EXTRA, which is not the manifest's order.
                    std::snprintf(line, sizeof line, "%4zu %-7s %-27s offset %llu  packed %llu  %s -> %u", i,
                                  kind, e.name.c_str(), static_cast<unsigned long long>(e.offset),
                                  static_cast<unsigned long long>(e.packedSize), MethodOf(e.sizeWord),
                                  UnpackedLengthOf(e.sizeWord));
                    out += line;
                    if (m_kind == ArchiveKind::Masked && !e.isMask) {
                        // maskEntry indexes m_entries, naming the mask this picture uses.
                        std::snprintf(line, sizeof line, "  mask %s\n", m_entries[e.maskEntry].name.c_str());
                    } else {
                        std::snprintf(line, sizeof line, "  numbers %d %d %d %d\n", e.numbers.offsetX,
                                      e.numbers.offsetY, e.numbers.maskMarker, e.numbers.extra);
                    }
                }
                out += line;
            }
            break;
        case ArchiveKind::Evinfo:
            for (size_t i = 0; i < m_composites.Count(); ++i) {
                const CompositeEntry& e = m_composites.At(i);
                std::snprintf(line, sizeof line, "%4zu %-15s base %-15s", i, e.name.c_str(), e.base.c_str());
                out += line;
                for (int k = 0; k < e.partCount; ++k)
                    out += " part " + e.parts[static_cast<size_t>(k)];
                out += '\n';
            }
            break;
        case ArchiveKind::Tpf:
            for (size_t i = 0; i < m_tables.size(); ++i) {
                std::snprintf(line, sizeof line, "%4zu %s\n", i, m_tables[i].first.c_str());
                out += line;
            }
            break;
    }
    return out;
}

// Lists names Extract accepts: mask entries are left out and EVB names lose ".IAF"; Evinfo and Tpf
// files give an empty list.
std::vector<std::string> ArchiveReader::PictureNames() const {
    std::vector<std::string> names;
    for (const auto& e : m_entries) {
        if (m_kind == ArchiveKind::Masked && !e.isMask) names.push_back(e.name);
        if (m_kind == ArchiveKind::Evb)
            names.push_back(EndsWith(e.name, ".IAF") ? e.name.substr(0, e.name.size() - 4) : e.name);
    }
    return names;
}

// A missing info means the block read failed. Otherwise the first packedSize bytes are unpacked
// into a fresh kPictureBufferBytes buffer, which is trimmed to the unpacked length.
std::optional<std::vector<uint8_t>> ArchiveReader::Unpack(const std::optional<PackedBlockInfo>& info,
                                                          const std::vector<uint8_t>& packed,
                                                          std::string& error) const {
    if (!info) {
        error = "the entry's sizes run past the file";
        return std::nullopt;
    }
    std::vector<uint8_t> out(kPictureBufferBytes);
    const auto size =
        UnpackPictureBlock(std::span(packed).first(info->packedSize), info->trailer.sizeWord, out);
    if (!size) {
        error = "the packed picture is damaged";
        return std::nullopt;
    }
    out.resize(*size);
    return out;
}

std::optional<ExtractedPicture> ArchiveReader::Extract(std::string_view name, std::string& error) const {
    // packed is reused for the colour block and then the mask block; the colour bytes are unpacked
    // into their own vector before the mask read overwrites the buffer.
    std::vector<uint8_t> packed(kPictureBufferBytes);
    std::vector<uint8_t> picture;
    ExtractedPicture result;
    if (m_kind == ArchiveKind::Masked) {
        const int index = m_masked.Find(name);
        if (index < 0 || m_masked.IsMaskEntry(static_cast<size_t>(index))) {
            error = "no picture named " + std::string(name);
            return std::nullopt;
        }
        const size_t maskIndex = m_masked.MaskEntryFor(static_cast<size_t>(index));
        // MaskEntryFor can point at an entry that is not a mask, which is refused here.
        if (!m_masked.IsMaskEntry(maskIndex)) {
            error = std::string(name) + " has no mask entry before it";
            return std::nullopt;
        }
        auto colour = Unpack(m_masked.ReadColourBlock(static_cast<size_t>(index), packed), packed, error);
        if (!colour) return std::nullopt;
        const auto maskInfo = m_masked.ReadMaskBlock(maskIndex, packed);
        auto mask = Unpack(maskInfo, packed, error);
        if (!mask) return std::nullopt;
        picture = std::move(*colour);
        // The mask bytes follow the colour bytes, and PictureView::Parse reads the pair as one
        // picture with a mask.
        picture.insert(picture.end(), mask->begin(), mask->end());
        // A masked picture's numbers come from its mask entry's trailer.
        result.numbers = maskInfo->trailer.numbers;
    } else if (m_kind == ArchiveKind::Evb) {
        // Accepts the name with or without ".IAF", so "CG01" and "CG01.IAF" find the same entry.
        const std::string entry = EndsWith(name, ".IAF") ? std::string(name) : std::string(name) + ".IAF";
        const int index = m_evb.Find(entry);
        if (index < 0) {
            error = "no picture named " + std::string(name);
            return std::nullopt;
        }
        const auto info = m_evb.ReadRecord(static_cast<size_t>(index), packed);
        auto bytes = Unpack(info, packed, error);
        if (!bytes) return std::nullopt;
        picture = std::move(*bytes);
        result.numbers = info->trailer.numbers;
    } else {
        error = "this kind of file holds no pictures";
        return std::nullopt;
    }
    const auto view = PictureView::Parse(picture);
    if (!view) {
        error = "the unpacked picture is not a valid BMP picture";
        return std::nullopt;
    }
    result.image = ToArgb(*view);
    // Records whether the parsed picture had a mask; ExtractAll turns false into "opaque".
    result.masked = view->mask.has_value();
    return result;
}

std::optional<ExtractedPicture> ArchiveReader::ExtractMask(size_t index, std::string& error) const {
    if (m_kind != ArchiveKind::Masked || index >= m_masked.Count() || !m_masked.IsMaskEntry(index)) {
        error = "not a mask entry";
        return std::nullopt;
    }
    std::vector<uint8_t> packed(kPictureBufferBytes);
    const auto info = m_masked.ReadMaskBlock(index, packed);
    auto mask = Unpack(info, packed, error);
    if (!mask) return std::nullopt;
    const auto image = BmpImage::Parse(*mask);
    // Only 8-bit masks are accepted, because each row byte is read as one pixel below.
    if (!image || image->bitCount != 8) {
        error = "the mask is not a valid 8-bit BMP image";
        return std::nullopt;
    }
    ExtractedPicture result;
    result.numbers = info->trailer.numbers;
    result.masked = true;
    result.image.width = image->width;
    result.image.height = image->height;
    result.image.pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = image->Row(y);
        for (int x = 0; x < image->width; ++x)
            result.image
                .pixels[static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)] =
                MakeArgb(static_cast<uint8_t>(255 - row[x]), 0, 0, 0);
    }
    return result;
}

}  // namespace tsumugi::tool
