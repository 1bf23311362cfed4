// `mkarchive`, `mkevinfo`, `ls` and `extract`: the picture archives "CG\EV.CGF", "CG\ST.CGF" and
// "CG\EVB.CGF", the composite table "CG\EVINFO.BIN", and listing or extracting any of them (and the
// tone-table file "CG\TCP.TPF").
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/ArchiveManifest.h"
#include "lib/ArchiveReader.h"
#include "lib/CompositeTableWriter.h"
#include "lib/HostFile.h"
#include "lib/PngCodec.h"

namespace tsumugi::tool {
namespace {

bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadHostFile(path, bytes, error, 64u << 20)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Splits `--kind K` (and `--method M` when allowed) off the arguments.
bool TakeOptions(const char* cmd, const std::vector<std::string>& args, std::vector<std::string>& positional,
                 std::optional<ArchiveKind>& kind, PackMethod* method, int& status) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--kind") {
            kind = k + 1 < args.size() ? ParseArchiveKind(args[k + 1]) : std::nullopt;
            if (!kind) {
                status = Fail(cmd, "--kind needs ev, st, evb, evinfo or tpf");
                return false;
            }
            ++k;
        } else if (a == "--method" && method) {
            const auto parsed = k + 1 < args.size() ? ParsePackMethod(args[k + 1]) : std::nullopt;
            if (!parsed) {
                status = Fail(cmd, "--method needs lzss, rle or stored");
                return false;
            }
            *method = *parsed;
            ++k;
        } else if (a != "--all" && a.size() > 1 && a[0] == '-') {
            status = Fail(cmd, "unknown option " + a + " (see tsumugi-tool " + cmd + " --help)");
            return false;
        } else {
            positional.push_back(a);
        }
    }
    return true;
}

bool OpenArchive(const char* cmd, const std::string& path, std::optional<ArchiveKind> kind,
                 ArchiveReader& reader, int& status) {
    if (!kind) kind = GuessArchiveKind(path);
    if (!kind) {
        status = Fail(cmd, "cannot tell the kind of " + path + " from its name; give --kind");
        return false;
    }
    std::string error;
    if (!reader.Open(path, *kind, error)) {
        status = Fail(cmd, error);
        return false;
    }
    return true;
}

int RunMkarchive(const std::vector<std::string>& args) {
    const char* cmd = "mkarchive";
    std::vector<std::string> positional;
    std::optional<ArchiveKind> ignored;
    PackMethod method = PackMethod::Lzss;
    int status = 0;
    if (!TakeOptions(cmd, args, positional, ignored, &method, status)) return status;
    if (positional.size() != 3)
        return Fail(cmd, "expected ev|st|evb OUT MANIFEST (see tsumugi-tool mkarchive --help)");
    const auto kind = ParseArchiveKind(positional[0]);
    if (!kind || (*kind != ArchiveKind::Masked && *kind != ArchiveKind::Evb)) {
        return Fail(cmd, "the archive kind is ev, st or evb, not '" + positional[0] + "'");
    }
    std::string manifest, error;
    if (!ReadText(positional[2], manifest, error)) return Fail(cmd, error);
    const auto archive = BuildArchiveFromManifest(*kind, manifest, FolderOf(positional[2]), method, error);
    if (!archive) return Fail(cmd, positional[2] + ": " + error);
    if (!WriteHostFile(positional[1], *archive, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes\n", positional[1].c_str(), archive->size());
    return 0;
}

int RunMkevinfo(const std::vector<std::string>& args) {
    const char* cmd = "mkevinfo";
    if (args.size() != 2 || args[0].rfind("-", 0) == 0) {
        return Fail(cmd, "expected SOURCE.txt and OUT (see tsumugi-tool mkevinfo --help)");
    }
    std::string text, error;
    if (!ReadText(args[0], text, error)) return Fail(cmd, error);
    const auto entries = ParseCompositeSource(text, error);
    if (!entries) return Fail(cmd, args[0] + ": " + error);
    const auto table = MakeCompositeTable(*entries, error);
    if (!table) return Fail(cmd, args[0] + ": " + error);
    if (!WriteHostFile(args[1], *table, error)) return Fail(cmd, error);
    std::printf("%s: %zu composite pictures\n", args[1].c_str(), entries->size());
    return 0;
}

int RunLs(const std::vector<std::string>& args) {
    const char* cmd = "ls";
    std::vector<std::string> positional;
    std::optional<ArchiveKind> kind;
    int status = 0;
    if (!TakeOptions(cmd, args, positional, kind, nullptr, status)) return status;
    if (positional.size() != 1) return Fail(cmd, "expected one ARCHIVE (see tsumugi-tool ls --help)");
    ArchiveReader reader;
    if (!OpenArchive(cmd, positional[0], kind, reader, status)) return status;
    std::fputs(reader.Listing().c_str(), stdout);
    return 0;
}

int RunExtract(const std::vector<std::string>& args) {
    const char* cmd = "extract";
    std::vector<std::string> positional;
    std::optional<ArchiveKind> kind;
    int status = 0;
    if (!TakeOptions(cmd, args, positional, kind, nullptr, status)) return status;
    if (positional.size() != 3)
        return Fail(cmd, "expected ARCHIVE NAME|--all OUTDIR (see tsumugi-tool extract --help)");
    ArchiveReader reader;
    if (!OpenArchive(cmd, positional[0], kind, reader, status)) return status;
    const std::string& what = positional[1];
    const std::string& outDir = positional[2];
    struct stat st;
    if (::stat(outDir.c_str(), &st) != 0 && ::mkdir(outDir.c_str(), 0755) != 0) {
        return Fail(cmd, "cannot create the folder " + outDir);
    }
    std::string error;
    if (reader.Kind() == ArchiveKind::Tpf) {
        size_t written = 0;
        for (const auto& [name, table] : reader.ToneTables()) {
            if (what != "--all" && what != name) continue;
            if (!WriteHostFile(outDir + "/" + HostFileNameFor(name) + ".AMP", table, error))
                return Fail(cmd, error);
            ++written;
        }
        if (written == 0) return Fail(cmd, "no tone table named " + what);
        std::printf("%zu tone tables written to %s\n", written, outDir.c_str());
        return 0;
    }
    if (what == "--all") {
        const auto count = ExtractAll(reader, outDir, error);
        if (!count) return Fail(cmd, error);
        std::printf("%zu pictures and manifest.txt written to %s\n", *count, outDir.c_str());
        return 0;
    }
    const auto picture = reader.Extract(what, error);
    if (!picture) return Fail(cmd, error);
    const std::string file = outDir + "/" + HostFileNameFor(what) + ".png";
    if (!WriteHostFile(file, EncodePng(picture->image), error)) return Fail(cmd, error);
    const PictureNumbers& n = picture->numbers;
    std::printf("%s: %dx%d, numbers %d %d %d %d\n", file.c_str(), picture->image.width, picture->image.height,
                n.offsetX, n.offsetY, n.maskMarker, n.extra);
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mkarchive", "build CG\\EV.CGF, CG\\ST.CGF or CG\\EVB.CGF from a manifest of pictures",
    "usage: tsumugi-tool mkarchive [--method lzss|rle|stored] ev|st|evb OUT MANIFEST\n"
    "\n"
    "MANIFEST lists the entries in directory order, one a line ('#' comments; files\n"
    "relative to the manifest's folder):\n"
    "  ev, st:  mask NAME FILE [X Y [EXTRA [MARKER]]] [method=M]\n"
    "               a mask entry: FILE's alpha is the mask shared by the pictures below\n"
    "               it; numbers X Y MARKER EXTRA (MARKER 400 unless given)\n"
    "           picture NAME FILE [method=M]\n"
    "               a picture: FILE's colours (the same size as its mask)\n"
    "  evb:     picture NAME FILE [X Y [EXTRA [MARKER]]] [opaque] [method=M]\n"
    "               FILE a picture (its alpha the mask unless opaque), or an IAF record\n"
    "               stored as it is\n"
    "FILE is a PNG or any picture file topng reads.  `extract --all` writes such a manifest.\n"
    "\n"
    "example: tsumugi-tool mkarchive st game/CG/ST.CGF standing.txt\n"
    "   with standing.txt:  mask GIRL_M girl_smile.png 240 60\n"
    "                       picture GIRL_SMILE girl_smile.png\n"
    "                       picture GIRL_ANGRY girl_angry.png",
    RunMkarchive);

TSUMUGI_TOOL_COMMAND("mkevinfo", "build the composite table CG\\EVINFO.BIN from a text list",
                     "usage: tsumugi-tool mkevinfo SOURCE.txt OUT\n"
                     "\n"
                     "SOURCE has one composite picture a line ('#' comments):\n"
                     "  NAME BASE [PART1 [PART2 [PART3]]]\n"
                     "The picture NAME is shown as BASE with the parts composed onto it in order, each at\n"
                     "its own offsets less the base's.  Names are base names of at most 15 bytes.\n"
                     "\n"
                     "example: tsumugi-tool mkevinfo composites.txt game/CG/EVINFO.BIN\n"
                     "   with composites.txt:  EV01B EV01 EV01_FACE2",
                     RunMkevinfo);

TSUMUGI_TOOL_COMMAND(
    "ls", "list a picture archive, the composite table or the tone-table file",
    "usage: tsumugi-tool ls [--kind ev|st|evb|evinfo|tpf] ARCHIVE\n"
    "\n"
    "Lists the entries of CG\\EV.CGF, CG\\ST.CGF (each picture with its mask entry, each\n"
    "mask entry with its numbers), CG\\EVB.CGF, CG\\EVINFO.BIN or CG\\TCP.TPF.  The kind is\n"
    "taken from the file name unless --kind gives it.  Entries whose sizes run past the\n"
    "file are marked DAMAGED.\n"
    "\n"
    "example: tsumugi-tool ls game/CG/ST.CGF",
    RunLs);

TSUMUGI_TOOL_COMMAND("extract", "extract pictures of an archive as PNG files (or tone tables as .AMP files)",
                     "usage: tsumugi-tool extract [--kind ev|st|evb|tpf] ARCHIVE NAME|--all OUTDIR\n"
                     "\n"
                     "Writes the picture NAME (or every picture with --all) of CG\\EV.CGF, CG\\ST.CGF or\n"
                     "CG\\EVB.CGF to OUTDIR as NAME.png, with alpha from its mask.  --all also writes\n"
                     "manifest.txt, from which mkarchive builds the same archive again.  From CG\\TCP.TPF\n"
                     "it writes tone tables as NAME.AMP files.\n"
                     "\n"
                     "example: tsumugi-tool extract game/CG/EV.CGF --all ev-pictures",
                     RunExtract);

}  // namespace tsumugi::tool
