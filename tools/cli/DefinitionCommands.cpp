// `mkdef` and `dumpdef`: the game definition file "ms.mhu" from its UTF-8 source and back.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/GameDefinitionText.h"
#include "lib/HostFile.h"
#include "core/GameDefinition.h"
#include "core/PackedReader.h"

namespace tsumugi::tool {
namespace {

// A source with many bad characters is reported in full up to this many lines.
constexpr size_t kMaxReportedErrors = 30;

// Turns the UTF-8 definition text into the packed game definition file and back. RunMkdef reads
// the source under kMaxGameDefinitionTextBytes and asks BuildDefinitionFile for the finished file
// bytes. If none come back, it prints up to thirty line-numbered problems. Otherwise it prints
// near-miss marker warnings taken from the converted text, then writes. RunDumpdef reads the file,
// unpacks it under the same text cap, and either lists the parsed fields or prints the rebuilt
// source with its warnings on standard error. Each Define function binds CLI11 options into a
// shared args struct that its returned closure reads.
struct MkdefArgs {
    std::string source;
    std::string out;
};

int RunMkdef(const MkdefArgs& args) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The source is capped at the same size the unpacked text may have, so a source that reads
    // successfully is never larger than dumpdef accepts.
    if (!ReadHostFile(args.source, bytes, error, kMaxGameDefinitionTextBytes)) return Fail("mkdef", error);
    const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<DefinitionSourceProblem> errors;
    // BuildDefinitionFile returns the whole file on success; on failure it returns nothing and
    // fills errors with line numbers.
    const auto file = BuildDefinitionFile(source, errors);
    if (!file) {
        // The first thirty problems are printed as SOURCE:LINE: message, while the summary below
        // counts every problem.
        for (size_t k = 0; k < errors.size() && k < kMaxReportedErrors; ++k) {
            std::fprintf(stderr, "%s:%d: %s\n", args.source.c_str(), errors[k].line,
                         errors[k].message.c_str());
        }
        return Fail("mkdef",
                    std::to_string(errors.size()) + " character(s) cannot be stored; nothing written");
    }
    // Near-miss warnings are advisory: they go to standard error and never stop the write. If
    // DefinitionSourceToText gives nothing, the check is skipped.
    if (const auto text = DefinitionSourceToText(source, errors)) {
        for (const auto& w : FindNearMissMarkers(*text)) {
            std::fprintf(stderr, "%s:%d: warning: %s\n", args.source.c_str(), w.line, w.message.c_str());
        }
    }
    // The file is written only after the build succeeded and the warnings were printed.
    if (!WriteHostFile(args.out, *file, error)) return Fail("mkdef", error);
    return 0;
}

struct DumpdefArgs {
    std::string in;
    bool fields = false;
};

int RunDumpdef(const DumpdefArgs& args) {
    std::vector<uint8_t> file;
    std::string error;
    // The packed file has its own cap, and the unpacked output is held to the text cap that mkdef
    // uses for its source.
    if (!ReadHostFile(args.in, file, error, kMaxGameDefinitionFileBytes)) return Fail("dumpdef", error);
    std::vector<uint8_t> unpacked;
    const PackedFileStatus status = UnpackPackedFile(file, unpacked, kMaxGameDefinitionTextBytes);
    // Any status other than Ok ends here, with the file name before the status description.
    if (status != PackedFileStatus::Ok) {
        return Fail("dumpdef", args.in + ": " + DescribePackedFileStatus(status));
    }
    const std::string_view text(reinterpret_cast<const char*>(unpacked.data()), unpacked.size());
    // --fields returns before the source is rebuilt, so no warnings are produced on that path.
    if (args.fields) {
        const std::string listing = DescribeDefinitionText(text);
        return cmdline::WriteStdout(listing) ? 0 : Fail("dumpdef", "cannot write the output");
    }
    std::vector<std::string> warnings;
    const std::string source = DefinitionTextToSource(text, warnings);
    // Warnings go to standard error so that standard output carries only the source, ready for
    // mkdef.
    for (const auto& w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", args.in.c_str(), w.c_str());
    return cmdline::WriteStdout(source) ? 0 : Fail("dumpdef", "cannot write the output");
}

std::function<int()> DefineMkdef(CLI::App& command) {
    auto args = std::make_shared<MkdefArgs>();
    command.add_option("SOURCE.txt", args->source, "the definition text (UTF-8)")->required();
    command.add_option("OUT", args->out, "the game definition file to write (ms.mhu)")->required();
    return [args] { return RunMkdef(*args); };
}

std::function<int()> DefineDumpdef(CLI::App& command) {
    auto args = std::make_shared<DumpdefArgs>();
    command.add_flag("--fields", args->fields, "print the parsed fields instead of the source");
    command.add_option("IN", args->in, "a game definition file (ms.mhu)")->required();
    return [args] { return RunDumpdef(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkdef", "build the game definition file \"ms.mhu\" from its UTF-8 source",
                     "SOURCE.txt is the definition text itself in UTF-8: comma-separated elements, the\n"
                     "\"//SinNo\" record of 20 fields (\";\" starts a comment in fields 1 to 17), section\n"
                     "markers such as \"//NameStr\", their items, and \"//END\".  Line breaks are kept as\n"
                     "written and belong to the element they stand in.  The text is converted to Shift-JIS\n"
                     "(characters without an exact Shift-JIS form are refused with their line) and written\n"
                     "LZSS-packed behind its size word.  `dumpdef` gives the source back byte for byte.",
                     "example: tsumugi-tool mkdef definition.txt game/ms.mhu", DefineMkdef);

TSUMUGI_TOOL_COMMAND(
    "dumpdef", "print the UTF-8 source of a game definition file, or its parsed fields",
    "Prints the definition text of IN (a file like \"ms.mhu\") in UTF-8 on standard output,\n"
    "ready for `mkdef`.  Bytes the source cannot reproduce are reported on standard error.\n"
    "With --fields, prints instead what the engine takes from it: the record's 20 fields by\n"
    "name, each section's count and items, and the event-picture count.",
    "example: tsumugi-tool dumpdef --fields game/ms.mhu", DefineDumpdef);

}  // namespace tsumugi::tool
