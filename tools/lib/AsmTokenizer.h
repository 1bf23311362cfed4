// Tokens of the scenario assembly language (see Assembler.h): identifiers, numbers, string literals
// already converted to Shift-JIS bytes, and punctuation. One source line is tokenized at a time; a
// ';' outside a string starts a comment that runs to the end of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

enum class TokenKind : uint8_t {
    Identifier,  // mnemonic, directive (leading '.'), label, or a variable such as v12
    Number,      // decimal or 0x hexadecimal, optionally negative
    String,      // "..." with its bytes in Shift-JIS
    Punct,       // , : ( ) [ ] ! == != < > <= >= && ||
};

struct Token {
    TokenKind kind = TokenKind::Punct;
    std::string text;  // identifier or punctuation as written; String: the Shift-JIS bytes
    int64_t number = 0;
    int line = 0;

    bool Is(std::string_view punct) const { return kind == TokenKind::Punct && text == punct; }
};

struct AsmError {
    int line = 0;
    std::string message;
};

// Appends the tokens of one line (without its line end). Returns the first error, if any.
std::optional<AsmError> TokenizeLine(std::string_view line, int lineNumber, std::vector<Token>& out);

// "v12" -> 12; nullopt for anything else (including "v" alone and numbers above 65535).
std::optional<uint32_t> VariableIndex(const Token& token);

// Walks a statement's tokens.
class TokenCursor {
  public:
    TokenCursor(const std::vector<Token>& tokens, size_t pos, int line)
        : m_tokens(tokens), m_pos(pos), m_line(line) {}

    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &m_tokens[m_pos]; }
    const Token& Next() { return m_tokens[m_pos++]; }
    bool Accept(std::string_view punct) {
        if (AtEnd() || !m_tokens[m_pos].Is(punct)) return false;
        ++m_pos;
        return true;
    }
    // Line of the current token, or of the statement's last token at the end.
    int Line() const {
        if (!AtEnd()) return m_tokens[m_pos].line;
        return m_tokens.empty() ? m_line : m_tokens.back().line;
    }
    // How the current token reads in an error message.
    std::string Describe() const;

  private:
    const std::vector<Token>& m_tokens;
    size_t m_pos;
    int m_line;
};

}  // namespace tsumugi::tool
