/*
 * Splits one source line into tokens for the assembler. TokenizeLine scans left to right and picks
 * a lexer by the first character: a quote goes to LexString, a digit or a '-' followed by a digit
 * goes to LexNumber, a letter, '_' or '.' starts an identifier, and anything else must be listed
 * punctuation. The first malformed token stops the scan and is returned as the error. Tokens
 * before that point stay appended to `out`. VariableIndex and TokenCursor::Describe then read the
 * finished tokens when operands are parsed and when errors are reported.
 */
#include "lib/AsmTokenizer.h"

#include "lib/SjisLiteral.h"

namespace tsumugi::tool {
namespace {

bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Numbers beyond this cannot fit any operand; stopping here also keeps the arithmetic from overflowing.
constexpr int64_t kNumberLimit = int64_t{1} << 40;

// Entered with `i` on the first character, which is a digit or a '-' that the caller has seen
// followed by a digit. On success `i` is left just past the number. The number may be negated
// after the hex prefix, so "-0x10" yields -16.
std::optional<AsmError> LexNumber(std::string_view line, size_t& i, int lineNumber, Token& token) {
    const size_t start = i;
    const bool negative = line[i] == '-';
    if (negative) ++i;
    int64_t value = 0;
    bool any = false;
    if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        i += 2;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            int d = -1;
            if (IsDigit(c))
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0) break;
            value = value * 16 + d;
            any = true;
            // The check runs after every digit, so `value` never exceeds 16 * 2^40 + 15 and cannot
            // overflow int64_t.
            if (value > kNumberLimit) return AsmError{lineNumber, "number too large"};
        }
    } else {
        for (; i < line.size() && IsDigit(line[i]); ++i) {
            value = value * 10 + (line[i] - '0');
            any = true;
            if (value > kNumberLimit) return AsmError{lineNumber, "number too large"};
        }
    }
    // A bare "0x" has no digits, and a number that runs into letters such as "12ab" or "0x1g" is
    // rejected as one malformed word. Without this check "12ab" would split into a number and an
    // identifier.
    if (!any || (i < line.size() && IsIdentChar(line[i]))) {
        size_t end = i;
        while (end < line.size() && IsIdentChar(line[end]))
            ++end;
        return AsmError{lineNumber,
                        "malformed number '" + std::string(line.substr(start, end - start)) + "'"};
    }
    token.kind = TokenKind::Number;
    token.number = negative ? -value : value;
    token.text = std::string(line.substr(start, i - start));
    return std::nullopt;
}

// Entered with `i` on the opening quote. On success `i` is left just past the closing quote.
std::optional<AsmError> LexString(std::string_view line, size_t& i, int lineNumber, Token& token) {
    const size_t bodyStart = i + 1;
    size_t j = bodyStart;
    // A backslash skips the character after it, so an escaped quote does not end the string. A
    // backslash as the last character pushes `j` past the end and reports the closing quote as
    // missing.
    while (j < line.size() && line[j] != '"')
        j += (line[j] == '\\') ? 2 : 1;
    if (j >= line.size()) return AsmError{lineNumber, "string without its closing quote"};
    std::string error;
    auto bytes = UnquoteToSjis(line.substr(bodyStart, j - bodyStart), error);
    if (!bytes) return AsmError{lineNumber, error};
    token.kind = TokenKind::String;
    token.text = std::move(*bytes);
    i = j + 1;
    return std::nullopt;
}

}  // namespace

std::optional<AsmError> TokenizeLine(std::string_view line, int lineNumber, std::vector<Token>& out) {
    // Two-character operators are tried before single characters, so "<=" is one token and not '<'
    // followed by an unknown '='. A lone '=' or '&' is rejected.
    static constexpr std::string_view kTwoCharPuncts[] = {"==", "!=", "<=", ">=", "&&", "||"};
    static constexpr std::string_view kOneCharPuncts = ",:()[]!<>";
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Only reached outside strings, because LexString consumes the whole literal including any
        // ';' inside it.
        if (c == ';') break;
        Token token;
        token.line = lineNumber;
        if (c == '"') {
            if (auto error = LexString(line, i, lineNumber, token)) return error;
        } else if (IsDigit(c) || (c == '-' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            if (auto error = LexNumber(line, i, lineNumber, token)) return error;
        } else if (IsIdentStart(c)) {
            const size_t start = i;
            while (i < line.size() && IsIdentChar(line[i]))
                ++i;
            token.kind = TokenKind::Identifier;
            token.text = std::string(line.substr(start, i - start));
        } else {
            token.kind = TokenKind::Punct;
            for (std::string_view p : kTwoCharPuncts) {
                // substr clamps at the end of the line, so a final one-character token compares
                // safely against each two-character operator.
                if (line.substr(i, 2) == p) token.text = std::string(p);
            }
            if (token.text.empty() && kOneCharPuncts.find(c) != std::string_view::npos)
                token.text = std::string(1, c);
            if (token.text.empty()) {
                const auto b = static_cast<unsigned char>(c);
                std::string shown =
                    (b >= 0x20 && b < 0x7F) ? "'" + std::string(1, c) + "'" : "a non-ASCII byte";
                return AsmError{lineNumber, "unexpected character " + shown + " outside a string"};
            }
            i += token.text.size();
        }
        out.push_back(std::move(token));
    }
    return std::nullopt;
}

// The length bound of 2 to 6 allows at most five digits, so `n` stays at or below 99999 and cannot
// overflow. Leading zeros are accepted, so "v007" gives 7. "v65536" passes the digit loop and is
// then rejected by the range check.
std::optional<uint32_t> VariableIndex(const Token& token) {
    if (token.kind != TokenKind::Identifier || token.text.size() < 2 || token.text.size() > 6)
        return std::nullopt;
    if (token.text[0] != 'v') return std::nullopt;
    uint32_t n = 0;
    for (size_t i = 1; i < token.text.size(); ++i) {
        if (!IsDigit(token.text[i])) return std::nullopt;
        n = n * 10 + static_cast<uint32_t>(token.text[i] - '0');
    }
    if (n > 0xFFFF) return std::nullopt;
    return n;
}

std::string TokenCursor::Describe() const {
    if (AtEnd()) return "the end of the line";
    const Token& t = m_tokens[m_pos];
    switch (t.kind) {
        case TokenKind::String:
            return "a string";
        case TokenKind::Number:
            return "the number " + t.text;
        default:
            return "'" + t.text + "'";
    }
}

}  // namespace tsumugi::tool
