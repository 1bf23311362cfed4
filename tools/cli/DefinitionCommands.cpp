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

int RunMkdef(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0].rfind("-", 0) == 0) {
        return Fail("mkdef", "expected SOURCE and OUT (see tsumugi-tool mkdef --help)");
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHostFile(args[0], bytes, error, kMaxGameDefinitionTextBytes)) return Fail("mkdef", error);
    const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<DefinitionSourceProblem> errors;
    const auto file = BuildDefinitionFile(source, errors);
    if (!file) {
        for (size_t k = 0; k < errors.size() && k < kMaxReportedErrors; ++k) {
            std::fprintf(stderr, "%s:%d: %s\n", args[0].c_str(), errors[k].line, errors[k].message.c_str());
        }
        return Fail("mkdef",
                    std::to_string(errors.size()) + " character(s) cannot be stored; nothing written");
    }
    if (const auto text = DefinitionSourceToText(source, errors)) {
        for (const auto& w : FindNearMissMarkers(*text)) {
            std::fprintf(stderr, "%s:%d: warning: %s\n", args[0].c_str(), w.line, w.message.c_str());
        }
    }
    if (!WriteHostFile(args[1], *file, error)) return Fail("mkdef", error);
    return 0;
}

int RunDumpdef(const std::vector<std::string>& args) {
    bool fields = false;
    std::vector<std::string> paths;
    for (const auto& a : args) {
        if (a == "--fields") {
            fields = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Fail("dumpdef", "unknown option " + a + " (see tsumugi-tool dumpdef --help)");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 1) return Fail("dumpdef", "expected one IN file (see tsumugi-tool dumpdef --help)");
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadHostFile(paths[0], file, error, kMaxGameDefinitionFileBytes)) return Fail("dumpdef", error);
    std::vector<uint8_t> unpacked;
    const PackedFileStatus status = UnpackPackedFile(file, unpacked, kMaxGameDefinitionTextBytes);
    if (status != PackedFileStatus::Ok) {
        return Fail("dumpdef", paths[0] + ": " + DescribePackedFileStatus(status));
    }
    const std::string_view text(reinterpret_cast<const char*>(unpacked.data()), unpacked.size());
    if (fields) {
        const std::string listing = DescribeDefinitionText(text);
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return 0;
    }
    std::vector<std::string> warnings;
    const std::string source = DefinitionTextToSource(text, warnings);
    for (const auto& w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", paths[0].c_str(), w.c_str());
    std::fwrite(source.data(), 1, source.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("dumpdef", "cannot write the output");
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkdef", "build the game definition file \"ms.mhu\" from its UTF-8 source",
                     "usage: tsumugi-tool mkdef SOURCE.txt OUT\n"
                     "\n"
                     "SOURCE.txt is the definition text itself in UTF-8: comma-separated elements, the\n"
                     "\"//SinNo\" record of 20 fields (\";\" starts a comment in fields 1 to 17), section\n"
                     "markers such as \"//NameStr\", their items, and \"//END\".  Line breaks are kept as\n"
                     "written and belong to the element they stand in.  The text is converted to Shift-JIS\n"
                     "(characters without an exact Shift-JIS form are refused with their line) and written\n"
                     "LZSS-packed behind its size word.  `dumpdef` gives the source back byte for byte.\n"
                     "\n"
                     "example: tsumugi-tool mkdef definition.txt game/ms.mhu",
                     RunMkdef);

TSUMUGI_TOOL_COMMAND(
    "dumpdef", "print the UTF-8 source of a game definition file, or its parsed fields",
    "usage: tsumugi-tool dumpdef [--fields] IN\n"
    "\n"
    "Prints the definition text of IN (a file like \"ms.mhu\") in UTF-8 on standard output,\n"
    "ready for `mkdef`.  Bytes the source cannot reproduce are reported on standard error.\n"
    "With --fields, prints instead what the engine takes from it: the record's 20 fields by\n"
    "name, each section's count and items, and the event-picture count.\n"
    "\n"
    "example: tsumugi-tool dumpdef --fields game/ms.mhu",
    RunDumpdef);

}  // namespace tsumugi::tool
