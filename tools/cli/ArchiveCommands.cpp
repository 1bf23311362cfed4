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

// Reads a whole file as text and refuses files over 64 MiB (64u << 20 bytes). On failure, `error`
// holds ReadHostFile's message.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadHostFile(path, bytes, error, 64u << 20)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Returns the part before the last '/', or "" for a bare name. For example, "lists/standing.txt"
// gives "lists" and "standing.txt" gives "".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// These are the values --kind accepts.
const std::vector<std::string> kKindNames = {"ev", "st", "evb", "evinfo", "tpf"};

// Declares --kind K, storing into `kind` ("" when not given: the kind is guessed from the name).
void AddKindOption(CLI::App& command, std::string& kind) {
    command.add_option("--kind", kind, "the archive's kind when its name does not tell it")
        ->type_name("ev|st|evb|evinfo|tpf")
        ->check(cmdline::OneOf(kKindNames));
}

// An empty kindName lets GuessArchiveKind decide from the path. On failure, `status` gets Fail's
// exit code and false is returned, so callers return `status` as it is.
bool OpenArchive(const char* cmd, const std::string& path, const std::string& kindName, ArchiveReader& reader,
                 int& status) {
    std::optional<ArchiveKind> kind = kindName.empty() ? GuessArchiveKind(path) : ParseArchiveKind(kindName);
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

struct MkarchiveArgs {
    std::string method = "lzss";
    std::string kind;
    std::string out;
    std::string manifest;
};

// The check on KIND only lets "ev", "st" or "evb" through, so ParseArchiveKind yields a value
// here.
int RunMkarchive(const MkarchiveArgs& args) {
    const char* cmd = "mkarchive";
    const PackMethod method = *ParsePackMethod(args.method);
    const ArchiveKind kind = *ParseArchiveKind(args.kind);
    std::string manifest, error;
    if (!ReadText(args.manifest, manifest, error)) return Fail(cmd, error);
    // Files named in the manifest are resolved against the manifest's own folder.
    const auto archive = BuildArchiveFromManifest(kind, manifest, FolderOf(args.manifest), method, error);
    if (!archive) return Fail(cmd, args.manifest + ": " + error);
    if (!WriteHostFile(args.out, *archive, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes\n", args.out.c_str(), archive->size());
    return 0;
}

struct MkevinfoArgs {
    std::string source;
    std::string out;
};

// Parses the text into entries first, then builds the table from them. Errors from either step are
// reported with the source path.
int RunMkevinfo(const MkevinfoArgs& args) {
    const char* cmd = "mkevinfo";
    std::string text, error;
    if (!ReadText(args.source, text, error)) return Fail(cmd, error);
    const auto entries = ParseCompositeSource(text, error);
    if (!entries) return Fail(cmd, args.source + ": " + error);
    const auto table = MakeCompositeTable(*entries, error);
    if (!table) return Fail(cmd, args.source + ": " + error);
    if (!WriteHostFile(args.out, *table, error)) return Fail(cmd, error);
    std::printf("%s: %zu composite pictures\n", args.out.c_str(), entries->size());
    return 0;
}

struct ArchiveArgs {
    std::string kind;
    std::string archive;
    std::string name;  // extract: a picture or tone table, or "--all"
    // Set by the --all flag. "--all" may also arrive in `name` instead.
    bool all = false;
    std::string outDir;
};

// Prints the reader's listing. A failed write to stdout is itself reported as an error.
int RunLs(const ArchiveArgs& args) {
    const char* cmd = "ls";
    int status = 0;
    ArchiveReader reader;
    if (!OpenArchive(cmd, args.archive, args.kind, reader, status)) return status;
    return cmdline::WriteStdout(reader.Listing()) ? 0 : Fail(cmd, "cannot write the output");
}

int RunExtract(const ArchiveArgs& args) {
    const char* cmd = "extract";
    // --all stands in NAME's place or among the options.
    if (args.all && !args.name.empty() && args.name != "--all")
        throw CLI::ValidationError("NAME|--all", "give a NAME or --all, not both");
    // Either form of --all selects everything.
    const bool all = args.all || args.name == "--all";
    // Without --all a NAME is required. The error is thrown as a CLI11 error, like the ones the
    // parser raises.
    if (!all && args.name.empty()) throw CLI::RequiredError("NAME|--all");
    int status = 0;
    ArchiveReader reader;
    if (!OpenArchive(cmd, args.archive, args.kind, reader, status)) return status;
    const std::string& what = args.name;
    const std::string& outDir = args.outDir;
    struct stat st;
    // The folder is created only when stat cannot find it, and a failing mkdir ends the command.
    if (::stat(outDir.c_str(), &st) != 0 && ::mkdir(outDir.c_str(), 0755) != 0) {
        return Fail(cmd, "cannot create the folder " + outDir);
    }
    std::string error;
    // A tone-table file holds tone tables rather than pictures, so it is handled before both
    // picture paths.
    if (reader.Kind() == ArchiveKind::Tpf) {
        size_t written = 0;
        for (const auto& [name, table] : reader.ToneTables()) {
            // With a NAME, only tables of that name are written. Each one becomes NAME.AMP in the
            // folder.
            if (!all && what != name) continue;
            if (!WriteHostFile(outDir + "/" + HostFileNameFor(name) + ".AMP", table, error))
                return Fail(cmd, error);
            ++written;
        }
        // When nothing was written, the command fails and names what was asked for.
        if (written == 0) return Fail(cmd, "no tone table named " + what);
        std::printf("%zu tone tables written to %s\n", written, outDir.c_str());
        return 0;
    }
    if (all) {
        // Writes every picture plus manifest.txt and returns the number of pictures, or nothing on
        // failure.
        const auto count = ExtractAll(reader, outDir, error);
        if (!count) return Fail(cmd, error);
        std::printf("%zu pictures and manifest.txt written to %s\n", *count, outDir.c_str());
        return 0;
    }
    const auto picture = reader.Extract(what, error);
    if (!picture) return Fail(cmd, error);
    // The host file name comes from HostFileNameFor applied to the picture name.
    const std::string file = outDir + "/" + HostFileNameFor(what) + ".png";
    if (!WriteHostFile(file, EncodePng(picture->image), error)) return Fail(cmd, error);
    const PictureNumbers& n = picture->numbers;
    // Prints the picture's size, then offset X, offset Y, mask marker and extra.
    std::printf("%s: %dx%d, numbers %d %d %d %d\n", file.c_str(), picture->image.width, picture->image.height,
                n.offsetX, n.offsetY, n.maskMarker, n.extra);
    return 0;
}

std::function<int()> DefineMkarchive(CLI::App& command) {
    // The args live in a shared_ptr so the returned closure still reaches the fields that CLI11
    // fills during parsing, after this function has returned.
    auto args = std::make_shared<MkarchiveArgs>();
    AddMethodOption(command, args->method, "packing of the pictures without a method= (default lzss)");
    command.add_option("KIND", args->kind, "ev, st or evb: the archive to build")
        ->required()
        ->check(cmdline::OneOf({"ev", "st", "evb"}));
    command.add_option("OUT", args->out, "the archive to write")->required();
    command.add_option("MANIFEST", args->manifest, "the list of entries")->required();
    // The command runs only when the closure is called.
    return [args] { return RunMkarchive(*args); };
}

std::function<int()> DefineMkevinfo(CLI::App& command) {
    auto args = std::make_shared<MkevinfoArgs>();
    command.add_option("SOURCE.txt", args->source, "the composite pictures, one a line")->required();
    command.add_option("OUT", args->out, "the table to write")->required();
    return [args] { return RunMkevinfo(*args); };
}

std::function<int()> DefineLs(CLI::App& command) {
    auto args = std::make_shared<ArchiveArgs>();
    AddKindOption(command, args->kind);
    command.add_option("ARCHIVE", args->archive, "the file to list")->required();
    return [args] { return RunLs(*args); };
}

std::function<int()> DefineExtract(CLI::App& command) {
    auto args = std::make_shared<ArchiveArgs>();
    // Options stand before the arguments, so that "--all" in NAME's place is taken as NAME.
    command.positionals_at_end();
    AddKindOption(command, args->kind);
    command.add_flag("--all", args->all, "every picture (or tone table), with a manifest");
    command.add_option("ARCHIVE", args->archive, "the archive to read")->required();
    // Not required, since --all can take its place.
    command.add_option("NAME|--all", args->name, "the picture (or tone table) to write, or --all");
    command.add_option("OUTDIR", args->outDir, "the folder to write into (created when missing)")->required();
    return [args] { return RunExtract(*args); };
}

}  // namespace

// The fourth text starts with "example: tsumugi-tool ", which the help tests look for in each
// command's help.
TSUMUGI_TOOL_COMMAND(
    "mkarchive", "build CG\\EV.CGF, CG\\ST.CGF or CG\\EVB.CGF from a manifest of pictures",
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
    "FILE is a PNG or any picture file topng reads.  `extract --all` writes such a manifest.",
    "example: tsumugi-tool mkarchive st game/CG/ST.CGF standing.txt\n"
    "   with standing.txt:  mask GIRL_M girl_smile.png 240 60\n"
    "                       picture GIRL_SMILE girl_smile.png\n"
    "                       picture GIRL_ANGRY girl_angry.png",
    DefineMkarchive);

TSUMUGI_TOOL_COMMAND("mkevinfo", "build the composite table CG\\EVINFO.BIN from a text list",
                     "SOURCE has one composite picture a line ('#' comments):\n"
                     "  NAME BASE [PART1 [PART2 [PART3]]]\n"
                     "The picture NAME is shown as BASE with the parts composed onto it in order, each at\n"
                     "its own offsets less the base's.  Names are base names of at most 15 bytes.",
                     "example: tsumugi-tool mkevinfo composites.txt game/CG/EVINFO.BIN\n"
                     "   with composites.txt:  EV01B EV01 EV01_FACE2",
                     DefineMkevinfo);

TSUMUGI_TOOL_COMMAND(
    "ls", "list a picture archive, the composite table or the tone-table file",
    "Lists the entries of CG\\EV.CGF, CG\\ST.CGF (each picture with its mask entry, each\n"
    "mask entry with its numbers), CG\\EVB.CGF, CG\\EVINFO.BIN or CG\\TCP.TPF.  The kind is\n"
    "taken from the file name unless --kind gives it.  Entries whose sizes run past the\n"
    "file are marked DAMAGED.",
    "example: tsumugi-tool ls game/CG/ST.CGF", DefineLs);

// "Options go before ARCHIVE" matches the positionals_at_end call in DefineExtract.
TSUMUGI_TOOL_COMMAND("extract", "extract pictures of an archive as PNG files (or tone tables as .AMP files)",
                     "Writes the picture NAME (or every picture with --all) of CG\\EV.CGF, CG\\ST.CGF or\n"
                     "CG\\EVB.CGF to OUTDIR as NAME.png, with alpha from its mask.  --all also writes\n"
                     "manifest.txt, from which mkarchive builds the same archive again.  From CG\\TCP.TPF\n"
                     "it writes tone tables as NAME.AMP files.  Options go before ARCHIVE.",
                     "example: tsumugi-tool extract game/CG/EV.CGF --all ev-pictures", DefineExtract);

}  // namespace tsumugi::tool
