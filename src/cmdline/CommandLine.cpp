/*
 * Sets up CLI11 for the program's commands. It has a help formatter with its own headings and
 * option value texts, and validators for whole numbers, decimals, fixed choices and non-empty
 * names. Each validator returns a message on rejection and gives a range text for the help. It
 * also turns CLI11's errors into one line and writes to standard output with checks. Configure
 * installs the formatter and the help flag on an app; validators are attached to options one by
 * one.
 */
#include "cmdline/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tsumugi::cmdline {
namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string NumberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

HelpFormatter::HelpFormatter() {
    // CLI11's section headings are replaced with lower-case ones; REQUIRED gets an empty label, so
    // required options carry no marker.
    label("Usage", "usage");
    label("Positionals", "arguments");
    label("Options", "options");
    label("SUBCOMMAND", "COMMAND");
    label("SUBCOMMANDS", "COMMAND");
    label("REQUIRED", "");
    column_width(28);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    // Subcommands shown inside a parent's help are expanded; the full page gives usage,
    // description, arguments, option groups, subcommands and footer in that order.
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::string out = make_usage(app, name);
    const std::string description = app->get_description();
    if (!description.empty()) out += "\n" + description + "\n";
    out += make_positionals(app);
    out += make_groups(app, mode);
    out += make_subcommands(app, mode);
    const std::string footer = make_footer(app);
    if (!footer.empty()) out += "\n" + footer;
    return out;
}

// Returns the text after an option's name in the help; flags, which take no value (type size 0),
// get none.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // Arguments are described by their names and help lines; options show their value and range.
    if (option->get_positional() || option->get_type_size() == 0) return "";
    // CLI11 gives "TYPE:CHECK:CHECK"; shown as "TYPE (CHECK, CHECK)": "--max-time MS (1..4294967295)".
    const std::string full = option->get_type_name();
    const auto colon = full.find(':');
    std::string out = " " + full.substr(0, colon);
    if (colon != std::string::npos) {
        std::string checks = full.substr(colon + 1);
        // The search resumes two characters past each replacement to skip the ", " just put in:
        // "TEXT:a:b" becomes " TEXT (a, b)".
        for (size_t at = checks.find(':'); at != std::string::npos; at = checks.find(':', at + 2))
            checks.replace(at, 1, ", ");
        out += " (" + checks + ")";
    }
    // Options that take a list of values get a trailing " ...".
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
    return out;
}

void Configure(CLI::App& app) {
    app.formatter(std::make_shared<HelpFormatter>());
    // New options go into the "options" group, the label the options heading was given above.
    app.option_defaults()->group("options");
    app.set_help_flag("-h,--help", "show this text");
}

CLI::Validator WholeNumber(int64_t lo, int64_t hi, std::string unit, bool hex) {
    std::string description = std::to_string(lo) + ".." + std::to_string(hi);
    const std::string what = "a number" + (unit.empty() ? "" : " of " + unit);
    return CLI::Validator(
        [lo, hi, what, hex](std::string& text) -> std::string {
            const char* first = text.data();
            const char* last = text.data() + text.size();
            int base = 10;
            // "0x" or "0X" counts only when hex is allowed and something follows; "0x" alone is
            // parsed in base 10, stops after the 0 and is refused.
            if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
                first += 2;
                base = 16;
            }
            int64_t value = 0;
            const auto [end, ec] = std::from_chars(first, last, value, base);
            // from_chars takes a minus sign but not a plus sign or spaces, so "+5" and " 5" are
            // refused, as are empty text, overflow and values outside lo..hi.
            if (first == last || ec != std::errc() || end != last || value < lo || value > hi)
                return Quoted(text) + " is not " + what + " from " + std::to_string(lo) + " to " +
                       std::to_string(hi);
            // Accepted text is rewritten in decimal, so with hex allowed "0x10" reaches the option
            // as "16".
            text = std::to_string(value);
            return "";
        },
        description);
}

CLI::Validator Decimal(double lo, double hi, std::string unit) {
    const std::string what = "a number" + (unit.empty() ? "" : " of " + unit);
    return CLI::Validator(
        [lo, hi, what](std::string& text) -> std::string {
            errno = 0;
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // errno catches out-of-range results; the negated comparisons also refuse NaN, for
            // which both comparisons are false.
            if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !(value >= lo) ||
                !(value <= hi))
                return Quoted(text) + " is not " + what + " from " + NumberText(lo) + " to " + NumberText(hi);
            return "";
        },
        NumberText(lo) + ".." + NumberText(hi));
}

std::string JoinChoices(const std::vector<std::string>& choices, const char* separator, const char* last) {
    std::string out;
    for (size_t k = 0; k < choices.size(); ++k) {
        // The last separator goes before the final choice: {"a", "b", "c"} with ", " and " or "
        // gives "a, b or c"; one choice gives itself and none gives an empty string.
        if (k > 0) out += k + 1 == choices.size() ? last : separator;
        out += choices[k];
    }
    return out;
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    return CLI::Validator(
        [choices](std::string& text) -> std::string {
            // Matching is exact and case-sensitive.
            for (const std::string& c : choices)
                if (text == c) return "";
            return Quoted(text) + " is not " + JoinChoices(choices);
        },
        "");
}

CLI::Validator NotEmpty() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "an empty name names no file or folder" : "";
        },
        "");
}

std::string ErrorLine(std::string_view program, const CLI::Error& error, std::string_view helpCommand) {
    std::string message = error.what();
    // Some of CLI11's messages name the (sub)command first: "extract: The following argument ...".
    const std::string_view last = program.substr(
        program.find_last_of(' ') == std::string_view::npos ? 0 : program.find_last_of(' ') + 1);
    // Only the last word of `program` is matched, so for "tool extract" the prefix "extract: " is
    // removed.
    if (message.compare(0, last.size() + 2, std::string(last) + ": ") == 0) message.erase(0, last.size() + 2);
    // CLI11 starts its sentences with a capital ("The following argument was not expected"); names
    // such as "IN.bin" keep theirs.
    if (message.size() > 1 && message[0] >= 'A' && message[0] <= 'Z' && message[1] >= 'a' &&
        message[1] <= 'z')
        message[0] = static_cast<char>(message[0] - 'A' + 'a');
    // Trailing newlines and spaces are dropped and inner newlines become spaces, so the result is
    // one line ended by a single newline.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    for (char& c : message)
        if (c == '\n') c = ' ';
    return std::string(program) + ": " + message + " (see " + std::string(helpCommand) + ")\n";
}

bool WriteStdout(std::string_view text) {
    // errno is cleared so that a failure's cause can be read after the call. The flush runs even
    // after a short write, and true needs the full write, a good flush and no error flag.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace tsumugi::cmdline
