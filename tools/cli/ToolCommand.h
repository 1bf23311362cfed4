// tsumugi-tool's sub-commands.  Each command lives in its own file and registers itself with
// TSUMUGI_TOOL_COMMAND; main() lists them for --help and runs the one named on the command line.
#pragma once

#include <string>
#include <vector>

namespace tsumugi::tool {

struct ToolCommand {
    const char* name;
    const char* summary;  // one line for `tsumugi-tool --help`
    const char* usage;  // the text of `tsumugi-tool NAME --help`
    // Arguments after the command name.  Returns the process exit code; errors go to stderr.
    int (*run)(const std::vector<std::string>& args);
};

// Registry, filled before main() by the registration objects below.
std::vector<ToolCommand>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(const ToolCommand& command) { Commands().push_back(command); }
};

// Prints "tsumugi-tool NAME: message" to stderr and returns 1, for one-line error exits.
int Fail(const char* command, const std::string& message);

}  // namespace tsumugi::tool

#define TSUMUGI_TOOL_COMMAND_CONCAT2(a, b) a##b
#define TSUMUGI_TOOL_COMMAND_CONCAT(a, b) TSUMUGI_TOOL_COMMAND_CONCAT2(a, b)
#define TSUMUGI_TOOL_COMMAND(...)                                                                    \
    static const ::tsumugi::tool::CommandRegistration TSUMUGI_TOOL_COMMAND_CONCAT(g_toolCommand_, \
                                                                                  __LINE__)(       \
        ::tsumugi::tool::ToolCommand{__VA_ARGS__})
