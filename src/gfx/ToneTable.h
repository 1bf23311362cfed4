// Tone tables: 768 bytes — 256 for red, 256 for green, 256 for blue — through which each channel value
// v becomes its table's entry v (an evening or night tint).  A filter name that is not built in is
// looked up as a tone table: first the file "CG\NAME.AMP" (its first 768 bytes), then the table file
// "CG\TCP.TPF":
//
//   identification (20): "KORVA_TCPAC_IDENT" and a NUL (18 bytes compared), 2 more bytes
//   table count (4), stored negated; a count outside 0..63 means the file is not used
//   64 name fields of 20 bytes, NUL-terminated, every non-zero byte bitwise inverted
//   count × 768 bytes of tables, in the order of the names
//
// Files are opened, read and closed on every lookup; nothing is cached.  A damaged file (an AMP file
// shorter than a table, a TPF file with a wrong identification, a count outside 0..63 or a named table
// past its end) is reported on stderr and in the trace each time it is passed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/ArchiveFile.h"

namespace tsumugi {

using ToneTable = std::array<uint8_t, 768>;

constexpr size_t kToneTableBytes = 768;
constexpr std::string_view kTpfIdentification{"KORVA_TCPAC_IDENT\0", 18};
constexpr size_t kTpfIdentificationBytes = 20;
constexpr size_t kTpfNameFields = 64;
constexpr size_t kTpfNameBytes = 20;
constexpr size_t kTpfHeaderBytes = kTpfIdentificationBytes + 4 + kTpfNameFields * kTpfNameBytes;  // 1,304
constexpr int32_t kTpfMaxTables = 63;

// The table of an AMP file: its first 768 bytes; nullopt when the file is shorter.
std::optional<ToneTable> ReadAmpTable(const ArchiveFile& file);
// The table named `name` in a TPF file.  Only the first `count` names can match, and the table must lie
// wholly inside the file; nullopt for a wrong identification, a count outside 0..63 or no match.  What
// is wrong with a damaged file goes to `problem` when given ("" for a sound file).
std::optional<ToneTable> FindTpfTable(const ArchiveFile& file, std::string_view name,
                                      std::string* problem = nullptr);
// "CG\NAME.AMP" first (a file shorter than 768 bytes is passed over), then "CG\TCP.TPF".  Damage
// found on the way is reported (stderr and the trace's `warning`).
std::optional<ToneTable> FindToneTable(std::string_view name, const PictureFileOpener& open = OpenGameFile);

// Maps the 24-bit colour image at the front of `picture` through the table (the mask is not touched).
// False, changing nothing, when the picture is not a valid 24-bit colour image.
bool ApplyToneTable(const ToneTable& table, std::span<uint8_t> picture);

}  // namespace tsumugi
