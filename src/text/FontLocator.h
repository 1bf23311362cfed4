// Finds the installed faces that stand in for the game's two message fonts, "ＭＳ ゴシック" (gothic)
// and "ＭＳ 明朝" (mincho), through fontconfig.  TSUMUGI_FONT_GOTHIC and TSUMUGI_FONT_MINCHO name a
// font file or a fontconfig family to use instead.
#pragma once

#include <optional>
#include <string>

namespace tsumugi {

enum class MessageFace { Gothic, Mincho };

// The font file standing in for a face; nullopt when none is installed.
std::optional<std::string> LocateMessageFont(MessageFace face);

// How many faces the start-up font check finds: one for each of the two faces that resolves to an
// installed Japanese font.  Start-up refuses to run below 2.
int CountMessageFontFamilies();

}  // namespace tsumugi
