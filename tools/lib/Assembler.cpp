/*
 * Translates assembly source into bytecode in one pass, with label references filled in
 * afterwards. Run groups lines into statements: a line whose last token is ',' continues on the
 * next line. Statement takes off any leading labels, then hands the rest to Directive, or to
 * Instruction when the name is a mnemonic. Instruction writes the opcode word, then one operand
 * for each layout letter of the opcode table. A reference to a label writes a zero dword and
 * records a Fixup, which Run patches once every label is known. Errors are collected instead of
 * stopping assembly, so one run reports them all, sorted by line.
 */
#include "lib/Assembler.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "core/OpcodeTable.h"
#include "lib/ConditionSyntax.h"

namespace tsumugi::tool {
namespace {

// A word may be written signed or unsigned because both ranges fit 16 bits. For example -1 and
// 0xFFFF both emit FF FF.
constexpr int64_t kWordMin = -0x8000;
constexpr int64_t kWordMax = 0xFFFF;
constexpr int64_t kDwordMin = -0x80000000LL;
constexpr int64_t kDwordMax = 0xFFFFFFFFLL;
// A value operand uses its top bit to mark a variable, so a constant must stay below 0x8000.
constexpr int64_t kValueConstantMax = 0x7FFF;
constexpr uint16_t kValueVariableBit = 0x8000;
constexpr size_t kCountMax = 0xFFFF;

// Used only to build usage text for error messages.
const char* LetterName(char letter) {
    switch (letter) {
        case 'w':
            return "word";
        case 'd':
            return "dword";
        case 's':
            return "string";
        case 'c':
            return "condition";
        case 'v':
            return "variable";
        case 'x':
            return "value";
        case 't':
            return "target";
        case 'T':
            return "targets...";
        case 'L':
            return "strings...";
        case 'M':
            return "items...";
        case 'E':
            return "string, word[, word]";
        default:
            return "?";
    }
}

// For an opcode whose letters are 'w' then 's', this yields the mnemonic followed by " word,
// string".
std::string Usage(const OpcodeInfo& info) {
    std::string text(info.mnemonic);
    for (size_t i = 0; i < info.LetterCount(); ++i) {
        text += i ? ", " : " ";
        text += LetterName(info.Letter(i));
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Compound letters are counted lists that may be empty, so they can be left out at the end of an
// instruction.
bool IsCompound(char letter) {
    return letter == 'T' || letter == 'L' || letter == 'M';
}

// Holds the output and the label tables for one Assemble call. Run consumes the accumulated state
// by moving it out.
class AssemblerState {
  public:
    AssembleResult Run(std::string_view source);

  private:
    using Error = std::optional<AsmError>;

    void Statement(const std::vector<Token>& tokens, int line);
    Error Instruction(TokenCursor& c, const OpcodeInfo& info);
    Error Letter(TokenCursor& c, char letter);
    Error Directive(TokenCursor& c, const std::string& name);
    Error Label(const Token& name);

    Error Number(TokenCursor& c, int64_t lo, int64_t hi, const char* what, int64_t& out);
    Error Word(TokenCursor& c);
    Error Dword(TokenCursor& c);
    Error Target(TokenCursor& c);
    Error Variable(TokenCursor& c);
    Error Value(TokenCursor& c);
    Error String(TokenCursor& c);
    Error MessageItem(TokenCursor& c);
    template <typename ItemFn>
    Error List(TokenCursor& c, bool needCount, ItemFn item);

    // Words and dwords are stored little-endian: 0x1234 emits 34 12.
    void EmitWord(uint16_t w) {
        m_out.push_back(static_cast<uint8_t>(w));
        m_out.push_back(static_cast<uint8_t>(w >> 8));
    }
    void EmitDword(uint32_t d) {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<uint8_t>(d >> (8 * i)));
    }
    // `pos` must name two bytes that already exist in m_out, such as a count placeholder written
    // earlier by List.
    void PatchWord(size_t pos, uint16_t w) {
        m_out[pos] = static_cast<uint8_t>(w);
        m_out[pos + 1] = static_cast<uint8_t>(w >> 8);
    }

    static AsmError At(const TokenCursor& c, std::string message) {
        return AsmError{c.Line(), std::move(message)};
    }

    // Offset is the output size when the label was defined; the line is kept for
    // duplicate-definition messages.
    struct LabelDefinition {
        size_t offset;
        int line;
    };
    // Position of a four-byte zero placeholder in m_out and the label whose offset is patched into
    // it.
    struct Fixup {
        size_t pos;
        std::string label;
        int line;
    };

    std::vector<uint8_t> m_out;
    std::map<std::string, LabelDefinition> m_labels;
    std::vector<Fixup> m_fixups;
    std::vector<AsmError> m_errors;
    int64_t m_lastWord = 0;  // the word operand read last, which selects the ending-picture form
};

AssembleResult AssemblerState::Run(std::string_view source) {
    // Editors may start a UTF-8 file with a byte-order mark; it is no part of the first statement.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    std::vector<Token> statement;
    int statementLine = 0;
    int lineNumber = 0;
    size_t pos = 0;
    // A last line without '\n' is still read because `end` falls back to the source size. A
    // trailing '\n' ends the loop with no empty extra line.
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        const std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Errors for a statement continued over several lines are reported at its first line.
        if (statement.empty()) statementLine = lineNumber;
        if (auto error = TokenizeLine(line, lineNumber, statement)) {
            m_errors.push_back(*error);
            // A lexing error drops the whole pending statement, including lines already joined to
            // it, so a broken continuation is not assembled in part.
            statement.clear();
            continue;
        }
        if (!statement.empty() && statement.back().Is(",")) continue;  // continues on the next line
        if (!statement.empty()) Statement(statement, statementLine);
        statement.clear();
    }
    if (!statement.empty()) {
        m_errors.push_back(
            AsmError{statement.back().line, "the statement ends with ',' at the end of the file"});
    }
    // Patching after all lines is what lets a jump name a label defined later. The label's output
    // offset is written little-endian over the zero placeholder.
    for (const Fixup& fixup : m_fixups) {
        const auto it = m_labels.find(fixup.label);
        if (it == m_labels.end()) {
            m_errors.push_back(AsmError{fixup.line, "undefined label '" + fixup.label + "'"});
            continue;
        }
        const auto offset = static_cast<uint32_t>(it->second.offset);
        for (int i = 0; i < 4; ++i)
            m_out[fixup.pos + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    // Fixup errors are appended after all statement errors; the stable sort moves them to their
    // lines and keeps the order of errors within one line.
    std::stable_sort(m_errors.begin(), m_errors.end(),
                     [](const AsmError& a, const AsmError& b) { return a.line < b.line; });
    AssembleResult result;
    result.bytes = std::move(m_out);
    result.errors = std::move(m_errors);
    return result;
}

void AssemblerState::Statement(const std::vector<Token>& tokens, int line) {
    size_t pos = 0;
    // Several labels may lead one statement, as in "a: b: op ...", and all of them get the same
    // offset. A statement of only labels emits nothing.
    while (pos + 1 < tokens.size() && tokens[pos].kind == TokenKind::Identifier && tokens[pos + 1].Is(":")) {
        if (auto error = Label(tokens[pos])) m_errors.push_back(*error);
        pos += 2;
    }
    if (pos == tokens.size()) return;
    TokenCursor c(tokens, pos, line);
    const Token& head = c.Next();
    Error error;
    if (head.kind != TokenKind::Identifier) {
        // A fresh cursor is used because `c` has already moved past the head token.
        error = AsmError{head.line, "expected a mnemonic, a directive or a label, found " +
                                        TokenCursor(tokens, pos, line).Describe()};
    } else if (head.text[0] == '.') {
        error = Directive(c, Lower(head.text));
    } else if (const auto opcode = FindOpcodeByMnemonic(Lower(head.text))) {
        error = Instruction(c, GetOpcodeInfo(*opcode));
    } else {
        error = AsmError{head.line, "unknown mnemonic '" + head.text + "'"};
    }
    if (error) m_errors.push_back(*error);
}

AssemblerState::Error AssemblerState::Label(const Token& name) {
    if (name.text[0] == '.') return AsmError{name.line, "a label cannot start with '.': '" + name.text + "'"};
    if (VariableIndex(name))
        return AsmError{name.line, "'" + name.text + "' names a variable and cannot be a label"};
    // The offset recorded is the current output size, which is the address of whatever the
    // statement emits next.
    const auto [it, added] = m_labels.emplace(name.text, LabelDefinition{m_out.size(), name.line});
    if (!added) {
        return AsmError{name.line, "label '" + name.text + "' is already defined on line " +
                                       std::to_string(it->second.line)};
    }
    return std::nullopt;
}

AssemblerState::Error AssemblerState::Instruction(TokenCursor& c, const OpcodeInfo& info) {
    EmitWord(info.number);
    const size_t letters = info.LetterCount();
    for (size_t i = 0; i < letters; ++i) {
        const char letter = info.Letter(i);
        // The first operand follows the mnemonic directly; every later one must be preceded by
        // ','.
        if (i > 0) {
            // An empty list at the end needs no comma before it.
            if (IsCompound(letter) && c.AtEnd()) {
                EmitWord(0);
                continue;
            }
            if (c.AtEnd()) {
                return At(c, "missing operand " + std::to_string(i + 1) + " (" + LetterName(letter) +
                                 ") of '" + std::string(info.mnemonic) + "' (usage: " + Usage(info) + ")");
            }
            if (!c.Accept(","))
                return At(c,
                          "expected ',' before operand " + std::to_string(i + 1) + ", found " + c.Describe());
        } else if (c.AtEnd() && !IsCompound(letter)) {
            return At(c, "'" + std::string(info.mnemonic) + "' needs operands (usage: " + Usage(info) + ")");
        }
        if (auto error = Letter(c, letter)) return error;
    }
    if (!c.AtEnd()) {
        return At(c, "unexpected " + c.Describe() + " after the operands of '" + std::string(info.mnemonic) +
                         "' (usage: " + Usage(info) + ")");
    }
    return std::nullopt;
}

AssemblerState::Error AssemblerState::Letter(TokenCursor& c, char letter) {
    switch (letter) {
        case 'w':
            return Word(c);
        case 'd':
            return Dword(c);
        case 't':
            return Target(c);
        case 'v':
            return Variable(c);
        case 'x':
            return Value(c);
        case 's':
            return String(c);
        // ParseCondition fills `terms` first and nothing is emitted on error, so a bad condition
        // leaves no partial words.
        case 'c': {
            std::vector<uint16_t> terms;
            if (auto error = ParseCondition(c, terms)) return error;
            for (uint16_t t : terms)
                EmitWord(t);
            return std::nullopt;
        }
        case 'T':
            return List(c, true, [&] { return Target(c); });
        case 'L':
            return List(c, true, [&] { return String(c); });
        case 'M':
            return List(c, true, [&] { return MessageItem(c); });
        case 'E': {
            // The word before selects the form: the clearing index takes one word after the name.
            const bool clearing = static_cast<uint16_t>(m_lastWord) == kEndingPictureClearIndex;
            if (auto error = String(c)) return error;
            if (!c.Accept(",")) return At(c, "expected ',' after the picture name, found " + c.Describe());
            if (auto error = Word(c)) return error;
            if (clearing) return std::nullopt;
            if (!c.Accept(",")) {
                return At(
                    c, "an ending picture entry needs name, start and end (only index 255 takes name, word)");
            }
            return Word(c);
        }
        default:
            return At(c, "internal: unknown layout letter");
    }
}

template <typename ItemFn>
AssemblerState::Error AssemblerState::List(TokenCursor& c, bool needCount, ItemFn item) {
    const size_t countPos = m_out.size();
    if (needCount) EmitWord(0);
    size_t n = 0;
    if (!c.AtEnd()) {
        for (;;) {
            if (auto error = item()) return error;
            // The count is checked after each item, so the 65536th item fails because it would not
            // fit the 16-bit count word.
            if (++n > kCountMax) return At(c, "more than 65535 items in one list");
            if (!c.Accept(",")) break;
        }
    }
    if (needCount) PatchWord(countPos, static_cast<uint16_t>(n));
    return std::nullopt;
}

// Both bounds are inclusive. A word of 70000 reports "70000 does not fit a word (-32768..65535)".
AssemblerState::Error AssemblerState::Number(TokenCursor& c, int64_t lo, int64_t hi, const char* what,
                                             int64_t& out) {
    if (c.AtEnd() || c.Peek()->kind != TokenKind::Number) {
        return At(c, std::string("expected a ") + what + ", found " + c.Describe());
    }
    const Token& t = c.Next();
    if (t.number < lo || t.number > hi) {
        return At(c, t.text + " does not fit a " + what + " (" + std::to_string(lo) + ".." +
                         std::to_string(hi) + ")");
    }
    out = t.number;
    return std::nullopt;
}

AssemblerState::Error AssemblerState::Word(TokenCursor& c) {
    int64_t n = 0;
    if (auto error = Number(c, kWordMin, kWordMax, "word", n)) return error;
    m_lastWord = n;
    EmitWord(static_cast<uint16_t>(n));
    return std::nullopt;
}

AssemblerState::Error AssemblerState::Dword(TokenCursor& c) {
    int64_t n = 0;
    if (auto error = Number(c, kDwordMin, kDwordMax, "dword", n)) return error;
    EmitDword(static_cast<uint32_t>(n));
    return std::nullopt;
}

// An identifier that is neither a variable nor a directive is taken as a label. Its fixup records
// the position before the placeholder is emitted, so the patch lands on those four bytes. A number
// is used as a literal offset.
AssemblerState::Error AssemblerState::Target(TokenCursor& c) {
    const Token* t = c.Peek();
    if (t && t->kind == TokenKind::Identifier && !VariableIndex(*t) && t->text[0] != '.') {
        m_fixups.push_back(Fixup{m_out.size(), t->text, t->line});
        c.Next();
        EmitDword(0);
        return std::nullopt;
    }
    if (!t || t->kind != TokenKind::Number)
        return At(c, "expected a label or an offset, found " + c.Describe());
    return Dword(c);
}

// Accepts either "vN" or a bare index from 0 to 65535, and both forms emit the same word.
AssemblerState::Error AssemblerState::Variable(TokenCursor& c) {
    if (const Token* t = c.Peek(); t && t->kind == TokenKind::Identifier) {
        const auto n = VariableIndex(*t);
        if (!n) return At(c, "expected a variable (v0..v65535), found " + c.Describe());
        c.Next();
        EmitWord(static_cast<uint16_t>(*n));
        return std::nullopt;
    }
    int64_t n = 0;
    if (auto error = Number(c, 0, kWordMax, "variable index", n)) return error;
    EmitWord(static_cast<uint16_t>(n));
    return std::nullopt;
}

// A variable sets the flag bit, so v5 emits 0x8005. Variables are limited to v32767 so that the
// index never reaches the flag bit.
AssemblerState::Error AssemblerState::Value(TokenCursor& c) {
    if (const Token* t = c.Peek(); t && t->kind == TokenKind::Identifier) {
        const auto n = VariableIndex(*t);
        if (!n || *n > kValueConstantMax)
            return At(c, "expected a variable v0..v32767 or a constant, found " + c.Describe());
        c.Next();
        EmitWord(static_cast<uint16_t>(kValueVariableBit | *n));
        return std::nullopt;
    }
    int64_t n = 0;
    if (auto error = Number(c, 0, kValueConstantMax, "value constant (use vN for a variable)", n))
        return error;
    EmitWord(static_cast<uint16_t>(n));
    return std::nullopt;
}

// The token already holds Shift-JIS bytes from the tokenizer. A zero byte terminates the string.
AssemblerState::Error AssemblerState::String(TokenCursor& c) {
    if (c.AtEnd() || c.Peek()->kind != TokenKind::String)
        return At(c, "expected a string, found " + c.Describe());
    const Token& t = c.Next();
    m_out.insert(m_out.end(), t.text.begin(), t.text.end());
    m_out.push_back(0);
    return std::nullopt;
}

AssemblerState::Error AssemblerState::MessageItem(TokenCursor& c) {
    if (c.AtEnd() || c.Peek()->kind != TokenKind::String)
        return At(c, "expected a message item string, found " + c.Describe());
    // The first byte is copied now because String consumes the token.
    const std::string text = c.Peek()->text;
    if (auto error = String(c)) return error;
    // A voice item is followed by "(word, dword)": an archive index word, then a clip-offset
    // dword. Any other item must not have parentheses.
    const bool voice = !text.empty() && IsVoiceItemLead(static_cast<uint8_t>(text[0]));
    if (!voice) {
        if (c.Peek() && c.Peek()->Is("(")) {
            return At(c, "only a voice item (text starting with V) takes (archive, clip offset)");
        }
        return std::nullopt;
    }
    if (!c.Accept("("))
        return At(c, "a voice item needs its archive index and clip offset: \"V...\"(archive, offset)");
    if (auto error = Word(c)) return error;
    if (!c.Accept(",")) return At(c, "expected ',' between the archive index and the clip offset");
    if (auto error = Dword(c)) return error;
    if (!c.Accept(")")) return At(c, "expected ')' after the clip offset, found " + c.Describe());
    return std::nullopt;
}

// Directive lists carry no count word. .dword goes through Target, so it accepts label names as
// well as numbers, and .byte accepts -128 to 255.
AssemblerState::Error AssemblerState::Directive(TokenCursor& c, const std::string& name) {
    std::function<Error()> item;
    if (name == ".byte") {
        item = [&]() -> Error {
            int64_t n = 0;
            if (auto error = Number(c, -0x80, 0xFF, "byte", n)) return error;
            m_out.push_back(static_cast<uint8_t>(n));
            return std::nullopt;
        };
    } else if (name == ".word") {
        item = [&] { return Word(c); };
    } else if (name == ".dword") {
        item = [&] { return Target(c); };
    } else if (name == ".string") {
        item = [&] { return String(c); };
    } else {
        return At(c, "unknown directive '" + name + "' (known: .byte .word .dword .string)");
    }
    if (c.AtEnd()) return At(c, "'" + name + "' needs at least one value");
    if (auto error = List(c, false, item)) return error;
    if (!c.AtEnd()) return At(c, "unexpected " + c.Describe() + " in '" + name + "'");
    return std::nullopt;
}

}  // namespace

// A new state per call keeps labels and output from leaking between sources.
AssembleResult Assemble(std::string_view source) {
    AssemblerState state;
    return state.Run(source);
}

// Produces the "name:line: message" form, for example "a.asm:12: undefined label 'x'".
std::string FormatAsmError(const AsmError& error, std::string_view sourceName) {
    return std::string(sourceName) + ":" + std::to_string(error.line) + ": " + error.message;
}

}  // namespace tsumugi::tool
