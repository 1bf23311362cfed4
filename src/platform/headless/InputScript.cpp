/*
 * Turns an input script into a list of ScriptCommand values, one for each line that holds a
 * command, or into one error that names the first bad line. ParseInputScript reads line by line.
 * `text` and `compose` lines go through ParseQuoted before any '#' comment is cut. Every other
 * line loses its comment, is split by SplitWords and is checked verb by verb, with ParseInt
 * reading numbers and ParseKeys reading key names. Parsing is all or nothing: the first failure
 * clears every command gathered so far, so a caller gets either the whole script or no commands.
 */
#include "platform/headless/InputScript.h"

#include <charconv>
#include <sstream>

#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"

namespace tsumugi::platform::headless {
namespace {

// Splits on spaces, tabs and carriage returns, so a CRLF file reads like an LF one. Runs of blanks
// yield no empty words, and a blank line yields no words at all.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string is left in an unspecified state, so it is emptied before the
            // next word grows in it.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool ParseInt(const std::string& text, int64_t& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no leading '+', so it is skipped here. The end check then refuses trailing
    // text: "12ms" fails while "+12" reads as 12. A value beyond int64_t fails through ec.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

bool ParseKeys(const std::string& text, std::vector<int>& keys) {
    keys.clear();
    size_t start = 0;
    while (true) {
        // Each '+'-separated part must be a known name, and codes are kept in the order written:
        // "Ctrl+S" gives the Ctrl code, then the S code.
        const size_t plus = text.find('+', start);
        // A lone "+" names nothing we know; a trailing "+" is an error.
        const std::string part =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        auto code = vk::FromName(part);
        if (!code) return false;
        keys.push_back(*code);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return !keys.empty();
}

// `rest` after the verb: optional blanks, a quoted text, optional blanks and an optional comment.  False
// with the reason when it is not that.
bool ParseQuoted(std::string_view rest, std::string& out, std::string& why) {
    // Example: after the verb, `  "a\"b"  # note` gives out = a"b and true, while `"ab" c` is
    // refused for its trailing word.
    size_t at = rest.find_first_not_of(" \t\r");
    if (at == std::string_view::npos || rest[at] != '"') {
        why = "takes a text in double quotes";
        return false;
    }
    out.clear();
    for (++at; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '"') {
            const size_t after = rest.find_first_not_of(" \t\r", at + 1);
            if (after != std::string_view::npos && rest[after] != '#') {
                why = "has words after its quoted text";
                return false;
            }
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character of the line is refused too, since nothing follows
            // it to escape.
            if (at + 1 >= rest.size() || (rest[at + 1] != '"' && rest[at + 1] != '\\')) {
                why = "has a backslash that is not \\\" or \\\\";
                return false;
            }
            out += rest[++at];
            continue;
        }
        out += c;
    }
    why = "has no closing quote";
    return false;
}

}  // namespace

ParsedScript ParseInputScript(std::string_view text) {
    ParsedScript result;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The quoted text of `text` and `compose` may hold '#': these lines are read before comments go.
        {
            const auto words = SplitWords(raw);
            if (!words.empty() && (words[0] == "text" || words[0] == "compose")) {
                ScriptCommand cmd;
                cmd.line = lineNo;
                cmd.kind = words[0] == "text" ? CommandKind::Text : CommandKind::Compose;
                // The verb is the first word, so its first occurrence in raw has only blanks
                // before it, and the quoted part starts right after it.
                const size_t verbAt = raw.find(words[0]);
                std::string why;
                if (!ParseQuoted(std::string_view(raw).substr(verbAt + words[0].size()), cmd.text, why))
                    return fail(words[0] + " " + why);
                // A text that fails this check refuses the whole script.
                if (!Utf8ToSjisStrict(cmd.text))
                    return fail(words[0] + " text is not UTF-8 that Shift-JIS can hold");
                // An empty compose text is allowed, but an empty `text` is not.
                if (cmd.kind == CommandKind::Text && cmd.text.empty())
                    return fail("text takes a text that is not empty");
                result.commands.push_back(std::move(cmd));
                continue;
            }
        }
        // Everything from the first '#' is dropped, so a file name given to `frame` or `state`
        // cannot hold one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        auto w = SplitWords(raw);
        if (w.empty()) continue;
        ScriptCommand cmd;
        cmd.line = lineNo;
        const std::string& verb = w[0];
        // Exactly n words after the verb. Extra words are refused, not ignored.
        auto needArgs = [&](size_t n) { return w.size() == n + 1; };
        // A number within [lo, hi]; otherwise `refusal` says which word of the line is wrong and why.
        std::string refusal;
        // Example: "wait 5000000000" fails with "wait MS '5000000000' is not a whole number from 0
        // to 4294967295".
        auto number = [&](const std::string& text, const char* what, int64_t lo, int64_t hi, int64_t& out) {
            if (ParseInt(text, out) && out >= lo && out <= hi) return true;
            refusal = verb + " " + what + " '" + text + "' is not a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi);
            return false;
        };
        auto point = [&](size_t first) {
            int64_t x = 0, y = 0;
            if (!number(w[first], "X", kMinCoordinate, kMaxCoordinate, x) ||
                !number(w[first + 1], "Y", kMinCoordinate, kMaxCoordinate, y))
                return false;
            // The coordinate range fits in int, so these casts never truncate.
            cmd.x = static_cast<int>(x);
            cmd.y = static_cast<int>(y);
            return true;
        };
        // An unknown name returns false. A click given no fourth word keeps the Left default.
        auto button = [&](const std::string& name) {
            if (name == "left")
                cmd.button = MouseButton::Left;
            else if (name == "right")
                cmd.button = MouseButton::Right;
            else if (name == "middle")
                cmd.button = MouseButton::Middle;
            else
                return false;
            return true;
        };
        if (verb == "wait") {
            if (!needArgs(1)) return fail("wait takes MS or idle");
            if (w[1] == "idle") {
                cmd.kind = CommandKind::WaitIdle;
            } else {
                cmd.kind = CommandKind::WaitMs;
                if (!number(w[1], "MS", 0, kMaxWaitMs, cmd.number)) return fail(refusal);
            }
        } else if (verb == "click" || verb == "dblclick") {
            cmd.kind = verb == "click" ? CommandKind::Click : CommandKind::DoubleClick;
            if (w.size() != 3 && w.size() != 4) return fail(verb + " takes X Y [BUTTON]");
            if (!point(1)) return fail(refusal);
            if (w.size() == 4 && !button(w[3])) return fail("bad button '" + w[3] + "'");
        } else if (verb == "press" || verb == "release") {
            cmd.kind = verb == "press" ? CommandKind::Press : CommandKind::Release;
            if (!needArgs(3)) return fail(verb + " takes X Y BUTTON");
            if (!point(1)) return fail(refusal);
            if (!button(w[3])) return fail("bad button '" + w[3] + "'");
        } else if (verb == "move") {
            cmd.kind = CommandKind::Move;
            if (!needArgs(2)) return fail("move takes X Y");
            if (!point(1)) return fail(refusal);
        } else if (verb == "wheel") {
            cmd.kind = CommandKind::Wheel;
            if (!needArgs(1)) return fail("wheel takes a non-zero number of notches");
            if (!number(w[1], "NOTCHES", -kMaxWheelNotches, kMaxWheelNotches, cmd.number))
                return fail(refusal);
            // Zero lies inside the range, so it needs this separate refusal.
            if (cmd.number == 0) return fail("wheel takes a non-zero number of notches");
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            cmd.kind = verb == "key"       ? CommandKind::Key
                       : verb == "keydown" ? CommandKind::KeyDown
                                           : CommandKind::KeyUp;
            if (!needArgs(1)) return fail(verb + " takes a key name");
            // The key name is a single word, so "Ctrl + S" written with blanks fails on the word
            // count.
            if (!ParseKeys(w[1], cmd.keys)) return fail("unknown key '" + w[1] + "'");
        } else if (verb == "menu") {
            cmd.kind = CommandKind::Menu;
            if (!needArgs(1)) return fail("menu takes a command number");
            if (!number(w[1], "NUMBER", 0, 0xFFFF, cmd.number)) return fail(refusal);
        } else if (verb == "choose") {
            cmd.kind = CommandKind::Choose;
            if (!needArgs(1)) return fail("choose takes an item number");
            // Item numbers count from 1.
            if (!number(w[1], "N", 1, 10, cmd.number)) return fail(refusal);
        } else if (verb == "answer") {
            cmd.kind = CommandKind::Answer;
            if (!needArgs(1)) return fail("answer takes yes, no, ok or cancel");
            if (w[1] == "yes")
                cmd.number = MessageBoxYes;
            else if (w[1] == "no")
                cmd.number = MessageBoxNo;
            else if (w[1] == "ok")
                cmd.number = MessageBoxOk;
            else if (w[1] == "cancel")
                cmd.number = MessageBoxCancel;
            else
                return fail("answer takes yes, no, ok or cancel");
        } else if (verb == "focus") {
            cmd.kind = CommandKind::Focus;
            if (!needArgs(1) || (w[1] != "on" && w[1] != "off")) return fail("focus takes on or off");
            cmd.number = w[1] == "on" ? 1 : 0;
        } else if (verb == "frame" || verb == "state") {
            cmd.kind = verb == "frame" ? CommandKind::Frame : CommandKind::State;
            if (!needArgs(1)) return fail(verb + " takes a file name");
            // The file name is stored as written; nothing here checks its extension.
            cmd.file = w[1];
        } else if (verb == "quit") {
            cmd.kind = CommandKind::Quit;
            if (!needArgs(0)) return fail("quit takes no arguments");
        } else {
            return fail("unknown command '" + verb + "'");
        }
        result.commands.push_back(std::move(cmd));
    }
    return result;
}

}  // namespace tsumugi::platform::headless
