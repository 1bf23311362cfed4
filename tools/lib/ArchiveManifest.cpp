/*
 * Turns a manifest text into a masked (EV/ST) or EVB archive, and turns such an archive back into
 * PNG files and a manifest. BuildArchiveFromManifest reads the manifest one line at a time. Each
 * line is split by ParseLine, the named picture file is loaded, and the picture goes to
 * MaskedArchiveWriter or IafArchiveWriter. For masked archives it keeps the image of the last mask
 * line, so that later picture lines can be checked against its size. ExtractAll goes the other way
 * over an ArchiveReader's entries: it writes PNG files named by HostFileNameFor and a manifest
 * whose verbs, numbers and method words BuildArchiveFromManifest accepts again.
 */
#include "lib/ArchiveManifest.h"

#include <charconv>
#include <sstream>

#include "core/PackedReader.h"
#include "gfx/IafRecord.h"
#include "lib/BmpPicture.h"
#include "lib/HostFile.h"
#include "lib/IafArchiveWriter.h"
#include "lib/IafWriter.h"
#include "lib/MaskedArchiveWriter.h"
#include "lib/PictureFile.h"
#include "lib/PngCodec.h"
#include "platform/ShiftJis.h"

namespace tsumugi::tool {
namespace {

// One parsed manifest line; numbers keep the written order X, Y, EXTRA, MARKER, and an unset
// method means the command's default.
struct ManifestLine {
    std::string verb, name, file;
    std::vector<int32_t> numbers;
    bool opaque = false;
    std::optional<PackMethod> method;
};

// Splits on whitespace; after VERB NAME FILE, each word is "opaque", "method=M" or an integer, in
// any order. Example: "mask M1 a.png 10 20 method=rle" gives numbers {10, 20} and RLE.
bool ParseLine(const std::string& text, ManifestLine& line, std::string& why) {
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;)
        w.push_back(s);
    if (w.size() < 3) {
        why = "expected VERB NAME FILE";
        return false;
    }
    line.verb = w[0];
    line.name = w[1];
    line.file = w[2];
    for (size_t k = 3; k < w.size(); ++k) {
        if (w[k] == "opaque") {
            line.opaque = true;
        } else if (w[k].rfind("method=", 0) == 0) {
            // substr(7) is the text after "method=".
            line.method = ParsePackMethod(w[k].substr(7));
            if (!line.method) {
                why = "unknown method '" + w[k].substr(7) + "'";
                return false;
            }
        } else {
            int32_t v = 0;
            const auto [end, ec] = std::from_chars(w[k].data(), w[k].data() + w[k].size(), v);
            // from_chars must consume the whole word, so "12px" is refused; a fifth number is
            // refused as well.
            if (ec != std::errc() || end != w[k].data() + w[k].size() || line.numbers.size() >= 4) {
                why = "unexpected '" + w[k] + "'";
                return false;
            }
            line.numbers.push_back(v);
        }
    }
    // A single number would be an X without its Y; zero, two, three or four numbers pass.
    if (line.numbers.size() == 1) {
        why = "give both X and Y";
        return false;
    }
    return true;
}

// Offsets and EXTRA default to 0 and MARKER to defaultMarker; "5 6 7" sets the offsets to 5 and 6
// and EXTRA to 7, and keeps the default marker.
PictureNumbers NumbersOf(const ManifestLine& line, int32_t defaultMarker) {
    PictureNumbers n{0, 0, defaultMarker, 0};
    if (line.numbers.size() >= 2) {
        n.offsetX = line.numbers[0];
        n.offsetY = line.numbers[1];
    }
    if (line.numbers.size() >= 3) n.extra = line.numbers[2];
    if (line.numbers.size() >= 4) n.maskMarker = line.numbers[3];
    return n;
}

std::string JoinPath(const std::string& dir, const std::string& file) {
    // An empty file name, a path starting with '/' or an empty dir is returned unchanged;
    // otherwise the two are joined with one '/'.
    if (file.empty() || file[0] == '/' || dir.empty()) return file;
    return dir + "/" + file;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildArchiveFromManifest(ArchiveKind kind, std::string_view manifest,
                                                             const std::string& baseDir,
                                                             PackMethod defaultMethod, std::string& error) {
    if (kind != ArchiveKind::Masked && kind != ArchiveKind::Evb) {
        error = "only ev, st and evb archives are built from a manifest";
        return std::nullopt;
    }
    MaskedArchiveWriter masked;
    IafArchiveWriter evb;
    // Image of the latest mask line. A picture line before any mask line is refused, and each
    // picture must match this image's width and height.
    std::optional<ArgbImage> currentMask;
    std::istringstream in{std::string(manifest)};
    std::string text;
    // number counts every line, blank and comment-only ones included, so "line N" matches the
    // file.
    for (int number = 1; std::getline(in, text); ++number) {
        // Everything from '#' on is dropped, so names and paths cannot contain '#'.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        // Lines holding only spaces, tabs or CR (as left by CRLF files) are skipped.
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        ManifestLine line;
        std::string why;
        if (!ParseLine(text, line, why)) return fail(why);
        const PackMethod method = line.method.value_or(defaultMethod);
        // The picture file is read before the verb is checked, so an unreadable file is reported
        // even on a line with a wrong verb.
        auto picture = ReadPictureFile(JoinPath(baseDir, line.file), why);
        if (!picture) return fail(why);

        if (kind == ArchiveKind::Masked) {
            if (line.opaque) return fail("'opaque' is for EVB archives");
            if (line.verb == "mask") {
                // The mask entry is made from the picture through MakeMaskBmp; its numbers default
                // the marker to kMaskMarker.
                if (!masked.AddMask(line.name, MakeMaskBmp(picture->image), NumbersOf(line, kMaskMarker),
                                    method, why)) {
                    return fail(why);
                }
                // Remembered only after AddMask succeeds, for the picture lines that follow.
                currentMask = picture->image;
            } else if (line.verb == "picture") {
                if (!line.numbers.empty()) return fail("a picture takes its numbers from its mask line");
                if (!currentMask) return fail("picture " + line.name + " has no mask line before it");
                if (currentMask->width != picture->image.width ||
                    currentMask->height != picture->image.height) {
                    return fail("picture " + line.name + " is not the size of its mask");
                }
                // Plain entries store only the colours via MakeColourBmp; their alpha comes from
                // the shared mask.
                if (!masked.AddPicture(line.name, MakeColourBmp(picture->image), method, why))
                    return fail(why);
            } else {
                return fail("expected 'mask' or 'picture', not '" + line.verb + "'");
            }
            continue;
        }

        if (line.verb != "picture") return fail("an EVB archive has only 'picture' lines");
        std::vector<uint8_t> record;
        // An IAF file becomes the record as it stands, so numbers and options would be ignored and
        // are refused; the file is read again as raw bytes and only its first RecordBytes() bytes
        // are kept.
        if (picture->kind == PictureFileKind::Iaf) {
            if (!line.numbers.empty() || line.opaque || line.method) {
                return fail("an IAF record is stored as it is; drop the numbers and options");
            }
            std::vector<uint8_t> bytes;
            if (!ReadHostFile(JoinPath(baseDir, line.file), bytes, why)) return fail(why);
            const auto parsed = IafRecord::Parse(bytes);
            if (!parsed) return fail(line.file + " is not an IAF record");
            record.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(parsed->RecordBytes()));
        } else {
            // Opaque pictures default the marker to 0 and are built without the alpha as a mask
            // (the false passed to MakeBmpPicture).
            const auto numbers = NumbersOf(line, line.opaque ? 0 : kMaskMarker);
            auto made = MakeIafRecord(MakeBmpPicture(picture->image, !line.opaque), numbers, method);
            if (!made) return fail("the picture is too large for a size word");
            record = std::move(*made);
        }
        if (!evb.Add(line.name, record, why)) return fail(why);
    }
    // An empty Build() result is taken to mean the offsets overflowed.
    std::vector<uint8_t> out = kind == ArchiveKind::Masked ? masked.Build() : evb.Build();
    if (out.empty()) {
        error = "the archive would be larger than its offsets can address";
        return std::nullopt;
    }
    return out;
}

// Example: ".." becomes "_.." and "a/b" becomes "a_b"; an empty name becomes "_".
std::string HostFileNameFor(std::string_view entryName) {
    std::string name = platform::SjisToUtf8(entryName);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    if (name.empty() || name[0] == '.') name = "_" + name;
    return name;
}

std::optional<size_t> ExtractAll(const ArchiveReader& reader, const std::string& outDir, std::string& error) {
    if (reader.Kind() != ArchiveKind::Masked && reader.Kind() != ArchiveKind::Evb) {
        error = "this kind of file holds no pictures";
        return std::nullopt;
    }
    const auto& entries = reader.Entries();
    std::string manifest = "# written by tsumugi-tool extract; rebuild with tsumugi-tool mkarchive\n";
    size_t written = 0;
    // Turns a size word's scheme back into the manifest word, so the rebuilt entry is packed the
    // same way; the return after the switch covers Lzss and any value outside the enumerators.
    auto methodWord = [](uint32_t sizeWord) {
        switch (SchemeOfSizeWord(sizeWord)) {
            case PackScheme::RunLength:
                return std::string(" method=rle");
            case PackScheme::Stored:
                return std::string(" method=stored");
            case PackScheme::Lzss:
                break;
        }
        return std::string(" method=lzss");
    };
    auto writePng = [&](const std::string& file, const ArgbImage& image) {
        return WriteHostFile(outDir + "/" + file, EncodePng(image), error);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& e = entries[i];
        if (reader.Kind() == ArchiveKind::Masked && e.isMask) {
            // The mask travels as the alpha of the first picture that uses it, or of a picture of its own.
            std::string file;
            // Searches only up to the next mask entry, because a picture uses the mask line above
            // it. The first picture tied to this mask names the file, and that picture's PNG,
            // written later in the loop, carries the mask as its alpha.
            for (size_t j = i + 1; j < entries.size() && file.empty(); ++j) {
                if (!entries[j].isMask && entries[j].maskEntry == i)
                    file = HostFileNameFor(entries[j].name) + ".png";
                if (entries[j].isMask) break;
            }
            // No picture uses this mask, so it gets its own NAME.mask.png.
            if (file.empty()) {
                auto mask = reader.ExtractMask(i, error);
                if (!mask) return std::nullopt;
                file = HostFileNameFor(e.name) + ".mask.png";
                if (!writePng(file, mask->image)) return std::nullopt;
            }
            const PictureNumbers& n = e.numbers;
            // Numbers are written in manifest order X Y EXTRA MARKER, the order ParseLine and
            // NumbersOf read.
            manifest += "mask " + e.name + " " + file + " " + std::to_string(n.offsetX) + " " +
                        std::to_string(n.offsetY) + " " + std::to_string(n.extra) + " " +
                        std::to_string(n.maskMarker) + methodWord(e.sizeWord) + "\n";
            continue;
        }
        std::string name = e.name;
        // EVB names ending in ".IAF" lose the suffix; Extract adds it back, and the shortened name
        // is what the manifest records.
        if (reader.Kind() == ArchiveKind::Evb && name.size() > 4 && name.substr(name.size() - 4) == ".IAF") {
            name.resize(name.size() - 4);
        }
        auto picture = reader.Extract(name, error);
        if (!picture) {
            error = e.name + ": " + error;
            return std::nullopt;
        }
        const std::string file = HostFileNameFor(name) + ".png";
        if (!writePng(file, picture->image)) return std::nullopt;
        // Counts picture PNGs only; separate mask PNGs are not included.
        ++written;
        if (reader.Kind() == ArchiveKind::Masked) {
            // A masked archive's picture line has no numbers; they sit on its mask line.
            manifest += "picture " + name + " " + file + methodWord(e.sizeWord) + "\n";
        } else {
            const PictureNumbers& n = picture->numbers;
            manifest += "picture " + name + " " + file + " " + std::to_string(n.offsetX) + " " +
                        std::to_string(n.offsetY) + " " + std::to_string(n.extra) + " " +
                        std::to_string(n.maskMarker) + (picture->masked ? "" : " opaque") +
                        methodWord(e.sizeWord) + "\n";
        }
    }
    // The manifest is written last, so a failure part-way leaves PNG files without a manifest.
    if (!WriteHostFile(outDir + "/manifest.txt",
                       std::span(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()),
                       error)) {
        return std::nullopt;
    }
    return written;
}

}  // namespace tsumugi::tool
