// `mktone`: tone tables, as a "CG\NAME.AMP" file or gathered into "CG\TCP.TPF".
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/HostFile.h"
#include "lib/ToneTableWriter.h"

namespace tsumugi::tool {
namespace {

int RunMktone(const std::vector<std::string>& args) {
    const char* cmd = "mktone";
    for (const auto& a : args) {
        if (a.size() > 1 && a[0] == '-')
            return Fail(cmd, "unknown option " + a + " (see tsumugi-tool mktone --help)");
    }
    if (args.size() < 3 || (args[0] != "amp" && args[0] != "tpf")) {
        return Fail(cmd,
                    "expected amp OUT SOURCE or tpf OUT NAME=SOURCE... (see tsumugi-tool mktone --help)");
    }
    std::string error;
    std::vector<uint8_t> out;
    if (args[0] == "amp") {
        if (args.size() != 3) return Fail(cmd, "an AMP file holds one table: amp OUT SOURCE");
        const auto table = ToneTableFromSource(args[2], error);
        if (!table) return Fail(cmd, error);
        out.assign(table->begin(), table->end());
    } else {
        std::vector<std::pair<std::string, ToneTable>> tables;
        for (size_t k = 2; k < args.size(); ++k) {
            const auto eq = args[k].find('=');
            if (eq == std::string::npos || eq == 0)
                return Fail(cmd, "expected NAME=SOURCE, not '" + args[k] + "'");
            const auto table = ToneTableFromSource(args[k].substr(eq + 1), error);
            if (!table) return Fail(cmd, args[k].substr(0, eq) + ": " + error);
            tables.emplace_back(args[k].substr(0, eq), *table);
        }
        const auto tpf = MakeTpf(tables, error);
        if (!tpf) return Fail(cmd, error);
        out = *tpf;
    }
    if (!WriteHostFile(args[1], out, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes\n", args[1].c_str(), out.size());
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mktone", "make a tone table: CG\\NAME.AMP, or several gathered in CG\\TCP.TPF",
    "usage: tsumugi-tool mktone amp OUT.AMP SOURCE\n"
    "       tsumugi-tool mktone tpf OUT.TPF NAME=SOURCE [NAME=SOURCE...]\n"
    "\n"
    "A tone table maps every red, green and blue value through its own 256 entries; a\n"
    "colour filter of that name recolours pictures with it (NAME.AMP is looked for first,\n"
    "then the names in TCP.TPF; at most 63 tables, names up to 19 bytes).  SOURCE is:\n"
    "  identity       every value maps to itself\n"
    "  scale:R,G,B    each channel times a percentage, at most 255 (scale:60,70,100)\n"
    "  FILE           the first 768 bytes of a file (an AMP file or a raw table)\n"
    "\n"
    "example: tsumugi-tool mktone tpf game/CG/TCP.TPF NIGHT=scale:50,60,100 EVENING=scale:100,80,60",
    RunMktone);

}  // namespace tsumugi::tool
