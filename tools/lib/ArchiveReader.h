// Reading the picture archives and tables for listing and extraction (tsumugi-tool ls / extract): the
// entries of "CG\EV.CGF" / "CG\ST.CGF" (with the mask entry each picture shares), "CG\EVB.CGF", the
// composite table "CG\EVINFO.BIN" and the tone-table file "CG\TCP.TPF".  Directories are read with the
// engine's readers; pictures are unpacked with the engine's limits, so what the tools accept is what
// the engine accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/ArgbImage.h"
#include "gfx/CompositeTable.h"
#include "gfx/IafArchive.h"
#include "gfx/MaskedArchive.h"
#include "gfx/PictureBlock.h"
#include "gfx/ToneTable.h"

namespace tsumugi::tool {

enum class ArchiveKind : uint8_t { Masked, Evb, Evinfo, Tpf };

// "ev", "st" (both Masked), "evb", "evinfo", "tpf".
std::optional<ArchiveKind> ParseArchiveKind(std::string_view name);
// From the file name: "EVB.CGF" → Evb, any other "*.CGF" → Masked, "*.BIN" → Evinfo, "*.TPF" → Tpf.
std::optional<ArchiveKind> GuessArchiveKind(std::string_view path);

struct ArchiveEntry {
    std::string name;
    bool isMask = false;   // mask entry of a masked archive
    size_t maskEntry = 0;  // a picture's mask entry (masked archives)
    uint64_t offset = 0;
    uint64_t packedSize = 0;
    uint32_t sizeWord = 0;
    PictureNumbers numbers;  // mask entries and EVB records
    bool readable = false;   // its block header could be read
};

struct ExtractedPicture {
    ArgbImage image;
    PictureNumbers numbers;
    bool masked = false;  // the picture carries a mask
};

class ArchiveReader {
  public:
    // False with the reason in `error` when the file cannot be opened or its directory is damaged.
    bool Open(const std::string& hostPath, ArchiveKind kind, std::string& error);

    ArchiveKind Kind() const { return m_kind; }
    // Masked and EVB archives: the directory with what each entry's header says.
    const std::vector<ArchiveEntry>& Entries() const { return m_entries; }
    const CompositeTable& Composites() const { return m_composites; }
    const std::vector<std::pair<std::string, ToneTable>>& ToneTables() const { return m_tables; }

    // A readable listing, one entry a line.
    std::string Listing() const;
    // Names that extract to pictures: the plain entries of a masked archive, the EVB entries' base names.
    std::vector<std::string> PictureNames() const;
    // A picture by the name PictureNames gives (an EVB name with or without ".IAF"); nullopt with the
    // reason in `error`.
    std::optional<ExtractedPicture> Extract(std::string_view name, std::string& error) const;
    // A mask entry of a masked archive as a picture: black, with the mask as alpha.
    std::optional<ExtractedPicture> ExtractMask(size_t index, std::string& error) const;

  private:
    std::optional<std::vector<uint8_t>> Unpack(const std::optional<PackedBlockInfo>& info,
                                               const std::vector<uint8_t>& packed, std::string& error) const;

    ArchiveKind m_kind = ArchiveKind::Masked;
    MaskedArchive m_masked;
    IafArchive m_evb;
    CompositeTable m_composites;
    std::vector<std::pair<std::string, ToneTable>> m_tables;
    std::vector<ArchiveEntry> m_entries;
};

}  // namespace tsumugi::tool
