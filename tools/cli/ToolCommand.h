// tsumugi-tool's commands.  Each command lives in its own file and registers itself with
// TSUMUGI_TOOL_COMMAND; main() makes each a CLI11 sub-command, lists them for --help and runs the one
// named on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/CommandLine.h"

namespace tsumugi::tool {

struct ToolCommand {
    const char* name;
    const char* summary;      // one line for `tsumugi-tool --help`
    const char* description;  // what `tsumugi-tool NAME --help` says below its usage line
    const char* example;      // the help's last lines: "example: tsumugi-tool NAME ..."
    // Declares the command's arguments and options on its CLI11 sub-command and returns what runs it
    // once they are parsed: the process exit code, errors on stderr.  A run may throw a CLI::ParseError
    // for arguments that are refused only together; it is reported as a parse error is.
    std::function<int()> (*define)(CLI::App& command);
};

// Registry, filled before main() by the registration objects below.
std::vector<ToolCommand>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(const ToolCommand& command) { Commands().push_back(command); }
};

// Prints "tsumugi-tool NAME: message" to stderr and returns 1, for one-line error exits.
int Fail(const char* command, const std::string& message);

// Declares --method lzss|rle|stored (a name ParsePackMethod takes) storing into `method`.
CLI::Option* AddMethodOption(CLI::App& command, std::string& method, const std::string& help);

}  // namespace tsumugi::tool

#define TSUMUGI_TOOL_COMMAND_CONCAT2(a, b) a##b
#define TSUMUGI_TOOL_COMMAND_CONCAT(a, b) TSUMUGI_TOOL_COMMAND_CONCAT2(a, b)
#define TSUMUGI_TOOL_COMMAND(...)                                                  \
    static const ::tsumugi::tool::CommandRegistration TSUMUGI_TOOL_COMMAND_CONCAT( \
        g_toolCommand_, __COUNTER__)(::tsumugi::tool::ToolCommand{__VA_ARGS__})
