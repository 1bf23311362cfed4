// The manifest from which tsumugi-tool builds a picture archive, and the one `extract --all` writes
// beside the pictures it extracts so that the archive can be built again.  One entry a line, in
// directory order; '#' starts a comment; FILE paths are relative to the manifest's folder; names are
// taken byte for byte (Shift-JIS in a real game's archive).
//
//   EV.CGF / ST.CGF
//     mask NAME FILE [X Y [EXTRA [MARKER]]] [method=M]   a mask entry: FILE's alpha becomes the shared
//                                                       mask; numbers X Y MARKER(400) EXTRA
//     picture NAME FILE [method=M]                      a plain entry: FILE's colours; it shares the
//                                                       mask of the mask line above it (same size)
//   EVB.CGF
//     picture NAME FILE [X Y [EXTRA [MARKER]]] [opaque] [method=M]
//                                                       FILE a picture (with its alpha as the mask
//                                                       unless `opaque`; MARKER 400, or 0 when opaque)
//                                                       or an IAF record taken as it is
//
// M is lzss, rle or stored (default: the command's --method).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ArchiveReader.h"
#include "lib/PackedWriter.h"

namespace tsumugi::tool {

// The archive the manifest describes; nullopt with "line N: reason" (or a file's problem) in `error`.
std::optional<std::vector<uint8_t>> BuildArchiveFromManifest(ArchiveKind kind, std::string_view manifest,
                                                             const std::string& baseDir,
                                                             PackMethod defaultMethod, std::string& error);

// A file name for an entry name: Shift-JIS converted to UTF-8, path separators and a leading dot
// replaced, so that it always lies inside the output folder.
std::string HostFileNameFor(std::string_view entryName);

// Extracts every picture of an opened masked or EVB archive into `outDir` as PNG files and writes
// "manifest.txt" there.  The number of pictures written, or nullopt with the reason in `error`.
std::optional<size_t> ExtractAll(const ArchiveReader& reader, const std::string& outDir, std::string& error);

}  // namespace tsumugi::tool
