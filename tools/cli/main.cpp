// tsumugi-tool: builds, inspects and unpacks every data format of a game folder.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"

namespace tsumugi::tool {

std::vector<ToolCommand>& Commands() {
    static std::vector<ToolCommand> commands;
    return commands;
}

int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "tsumugi-tool %s: %s\n", command, message.c_str());
    return 1;
}

namespace {

void PrintHelp() {
    std::printf("usage: tsumugi-tool COMMAND [ARGS...]\n\n"
                "Builds, inspects and unpacks the data formats of a game folder.\n"
                "`tsumugi-tool COMMAND --help` describes one command.\n\ncommands:\n");
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : commands) std::printf("  %-12s %s\n", c.name, c.summary);
}

}  // namespace
}  // namespace tsumugi::tool

int main(int argc, char** argv) {
    using namespace tsumugi::tool;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    for (const auto& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::printf("%s\n", c.usage);
            return 0;
        }
        return c.run(args);
    }
    std::fprintf(stderr, "tsumugi-tool: unknown command '%s' (see tsumugi-tool --help)\n", argv[1]);
    return 2;
}
