// The quoted string literal of the scenario assembly language and its Shift-JIS bytes. Text is written
// in UTF-8; a byte that is no Shift-JIS character of its own (or whose character would not convert back
// to the same bytes) is written as \xHH, so every byte string has a literal that reproduces it exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tsumugi::tool {

// The literal, quotes included, for a Shift-JIS byte string (which holds no NUL).
std::string QuoteSjis(std::string_view sjis);

// The Shift-JIS bytes of a literal's body (the text between the quotes). On failure returns nullopt and
// sets `error` to a one-line reason (unknown escape, NUL byte, a character Shift-JIS cannot hold, ...).
std::optional<std::string> UnquoteToSjis(std::string_view body, std::string& error);

}  // namespace tsumugi::tool
