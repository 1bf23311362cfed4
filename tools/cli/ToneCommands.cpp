// `mktone`: tone tables, as a "CG\NAME.AMP" file or gathered into "CG\TCP.TPF".
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/HostFile.h"
#include "lib/ToneTableWriter.h"

namespace tsumugi::tool {
namespace {

// What CLI11 fills in for one run: kind is "amp" or "tpf" (enforced by the OneOf check), and
// sources holds either one SOURCE or NAME=SOURCE items.
struct MktoneArgs {
    std::string kind;
    std::string out;
    std::vector<std::string> sources;
};

// Builds the whole output in memory before writing it, so any refused source returns Fail's 1 and
// writes nothing.
int RunMktone(const MktoneArgs& args) {
    const char* cmd = "mktone";
    std::string error;
    std::vector<uint8_t> out;
    if (args.kind == "amp") {
        if (args.sources.size() != 1) return Fail(cmd, "an AMP file holds one table: amp OUT SOURCE");
        const auto table = ToneTableFromSource(args.sources[0], error);
        if (!table) return Fail(cmd, error);
        out.assign(table->begin(), table->end());
    } else {
        // Any kind other than "amp" is taken as tpf, which the OneOf check leaves as the only
        // other value; tables keep command-line order.
        std::vector<std::pair<std::string, ToneTable>> tables;
        for (const std::string& source : args.sources) {
            const auto eq = source.find('=');
            // Splits at the first '=' only, so "A=b=c" gives name "A" and source "b=c"; eq == 0
            // refuses an empty name such as "=identity".
            if (eq == std::string::npos || eq == 0)
                return Fail(cmd, "expected NAME=SOURCE, not '" + source + "'");
            const auto table = ToneTableFromSource(source.substr(eq + 1), error);
            // The error is prefixed with the table's name so the user can tell which NAME=SOURCE
            // failed.
            if (!table) return Fail(cmd, source.substr(0, eq) + ": " + error);
            tables.emplace_back(source.substr(0, eq), *table);
        }
        // MakeTpf reports its own refusal of the gathered tables through error.
        const auto tpf = MakeTpf(tables, error);
        if (!tpf) return Fail(cmd, error);
        out = *tpf;
    }
    if (!WriteHostFile(args.out, out, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes\n", args.out.c_str(), out.size());
    return 0;
}

std::function<int()> DefineMktone(CLI::App& command) {
    // Shared so the storage CLI11 writes into during parsing outlives this function and is still
    // there when the returned lambda runs.
    auto args = std::make_shared<MktoneArgs>();
    command.add_option("KIND", args->kind, "amp: one table as NAME.AMP; tpf: tables gathered in TCP.TPF")
        ->required()
        ->check(cmdline::OneOf({"amp", "tpf"}));
    command.add_option("OUT", args->out, "the file to write")->required();
    command.add_option("SOURCE", args->sources, "amp: one SOURCE; tpf: NAME=SOURCE for each table")
        ->required();
    return [args] { return RunMktone(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mktone", "make a tone table: CG\\NAME.AMP, or several gathered in CG\\TCP.TPF",
    "  tsumugi-tool mktone amp OUT.AMP SOURCE\n"
    "  tsumugi-tool mktone tpf OUT.TPF NAME=SOURCE [NAME=SOURCE...]\n"
    "\n"
    "A tone table maps every red, green and blue value through its own 256 entries; a\n"
    "colour filter of that name recolours pictures with it (NAME.AMP is looked for first,\n"
    "then the names in TCP.TPF; at most 63 tables, names up to 19 bytes).  SOURCE is:\n"
    "  identity       every value maps to itself\n"
    "  scale:R,G,B    each channel times a percentage, at most 255 (scale:60,70,100)\n"
    "  FILE           the first 768 bytes of a file (an AMP file or a raw table)",
    "example: tsumugi-tool mktone tpf game/CG/TCP.TPF NIGHT=scale:50,60,100 EVENING=scale:100,80,60",
    DefineMktone);

}  // namespace tsumugi::tool
