// tsumugi-tool: builds, inspects and unpacks every data format of a game folder.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "cmdline/CommandLine.h"

namespace tsumugi::tool {

// A function-local static, so the registry exists before the first static CommandRegistration in
// any file pushes into it, whatever order the files' statics are initialised in.
std::vector<ToolCommand>& Commands() {
    static std::vector<ToolCommand> commands;
    return commands;
}

int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "tsumugi-tool %s: %s\n", command, message.c_str());
    return 1;
}

CLI::Option* AddMethodOption(CLI::App& command, std::string& method, const std::string& help) {
    return command.add_option("--method", method, help)
        ->type_name("lzss|rle|stored")
        ->check(cmdline::OneOf({"lzss", "rle", "stored"}));
}

namespace {

// Exit codes: a command's own failures and its refused arguments give 1; a command line that names no
// command (or an unknown one) gives 2.
constexpr int kExitCommandFailed = 1;
constexpr int kExitNoCommand = 2;

// A command's help shows its whole description; the list of commands shows its one-line summary.
class ToolHelpFormatter : public cmdline::HelpFormatter {
  public:
    // Keyed by sub-command pointer; a command with no stored summary is listed with empty text.
    void Summary(const CLI::App* command, std::string text) { m_summaries[command] = std::move(text); }
    // Draws one row of the command list using the stored summary, not the longer description
    // passed to add_subcommand.
    std::string make_subcommand(const CLI::App* command) const override {
        const auto it = m_summaries.find(command);
        std::ostringstream out;
        CLI::detail::format_help(out, command->get_name(), it == m_summaries.end() ? "" : it->second,
                                 column_width_);
        return out.str();
    }

  private:
    std::map<const CLI::App*, std::string> m_summaries;
};

// Help goes to stdout; a failed write is reported with errno and gives exit code 1 instead of 0.
int WriteHelp(const CLI::App& app) {
    if (cmdline::WriteStdout(app.help())) return 0;
    std::fprintf(stderr, "tsumugi-tool: cannot write the help text: %s\n", std::strerror(errno));
    return kExitCommandFailed;
}

}  // namespace
}  // namespace tsumugi::tool

int main(int argc, char** argv) {
    using namespace tsumugi;
    using namespace tsumugi::tool;
    CLI::App app("Builds, inspects and unpacks the data formats of a game folder.", "tsumugi-tool");
    cmdline::Configure(app);
    auto formatter = std::make_shared<ToolHelpFormatter>();
    formatter->label("OPTIONS", "options");
    app.formatter(formatter);
    app.footer("`tsumugi-tool COMMAND --help` describes one command.");
    app.require_subcommand(1);

    // Sorts a copy, so the shared registry is left in its registration order; the sort gives
    // --help an alphabetical list, because the order of registration across files is not fixed.
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    std::vector<std::pair<CLI::App*, std::function<int()>>> runs;
    for (const ToolCommand& c : commands) {
        CLI::App* command = app.add_subcommand(c.name, c.description);
        command->group("commands");
        command->get_help_ptr()->group("options");
        command->footer(c.example);
        formatter->Summary(command, c.summary);
        // define runs for every command before parsing, so all sub-commands declare their options
        // up front; each runner stays paired with its sub-command.
        runs.emplace_back(command, c.define(*command));
    }

    // With no arguments the help is still printed, but the exit code is 2 because no command was
    // named.
    if (argc < 2) {
        WriteHelp(app);
        return kExitNoCommand;
    }
    try {
        app.parse(argc, argv);
        for (auto& [command, run] : runs) {
            // Runs the first sub-command CLI11 marked as parsed and returns its exit code.
            if (command->parsed()) return run();
        }
        // Parsing succeeded but no sub-command was parsed; this turns the case into a parse error
        // so it goes through the same reporting below.
        throw CLI::RequiredError::Subcommand(1);
    } catch (const CLI::CallForHelp&) {
        return WriteHelp(app);
    } catch (const CLI::ParseError& error) {
        // An empty list means the error came before any command was chosen; argv[1] exists here
        // because argc is at least 2.
        const auto chosen = app.get_subcommands();
        if (chosen.empty()) {
            // A first word without a leading '-' was meant as a command name; otherwise it is a
            // bad top-level option and CLI11's own message is shown.
            const bool unknown = argv[1][0] != '-';
            if (unknown) {
                std::fprintf(stderr, "tsumugi-tool: unknown command '%s' (see tsumugi-tool --help)\n",
                             argv[1]);
            } else {
                std::fputs(cmdline::ErrorLine("tsumugi-tool", error, "tsumugi-tool --help").c_str(), stderr);
            }
            return kExitNoCommand;
        }
        const std::string name = "tsumugi-tool " + chosen.front()->get_name();
        std::fputs(cmdline::ErrorLine(name, error, name + " --help").c_str(), stderr);
        return kExitCommandFailed;
    }
}
