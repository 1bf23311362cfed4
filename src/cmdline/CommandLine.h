// The command lines of tsumugi and tsumugi-tool, declared with CLI11: one declaration per option gives
// its parsing (`--opt value` and `--opt=value`), its line in the help text and its error message.  This
// is what both programs share: the help layout, validators that word their refusals alike, the one-line
// error report and writing to standard output with write errors checked.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::cmdline {

// Help text: "usage: PROGRAM [OPTIONS] ARGS..." first, then the description, the positional arguments
// and options as declared (with their help lines), the commands of a program that has them, and the
// footer (examples).
class HelpFormatter : public CLI::Formatter {
  public:
    HelpFormatter();
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
};

// The shared look: the help formatter, -h/--help and the group names.
void Configure(CLI::App& app);

// A whole number from lo to hi, decimal (or hexadecimal after 0x when `hex`); `unit` names what it
// counts in the refusal: "'-5' is not a number of milliseconds from 1 to 4294967295".  Give it to
// Option::transform(): it rewrites the text in plain decimal, so that CLI11's conversion neither reads
// "010" as octal nor wraps "-5" around into an unsigned number.
CLI::Validator WholeNumber(int64_t lo, int64_t hi, std::string unit = "", bool hex = false);
// A number (with a fraction) from lo to hi: "'x' is not a number of seconds from 0 to 3600".
CLI::Validator Decimal(double lo, double hi, std::string unit = "");
// One of the words given: "'zip' is not lzss, rle or stored".
CLI::Validator OneOf(std::vector<std::string> choices);
// Refuses the empty string, which names no file or folder.
CLI::Validator NotEmpty();
// "a, b or c".
std::string JoinChoices(const std::vector<std::string>& choices, const char* separator = ", ",
                        const char* last = " or ");

// The one line a refused command line gets on standard error:
// "PROGRAM: MESSAGE (see HELP_COMMAND)"; a message of CLI11's starts with a small letter here.
std::string ErrorLine(std::string_view program, const CLI::Error& error, std::string_view helpCommand);

// Writes text to standard output and flushes it.  False when that failed (a full disk, a closed pipe),
// with errno telling why.
bool WriteStdout(std::string_view text);

}  // namespace tsumugi::cmdline
