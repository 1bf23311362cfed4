// One page of the backlog view, read back from the scenario image at the offset its ring entry keeps:
// the speaker's name, the text lines (each cut at 60 bytes on a character boundary) and the voice item
// to replay.  A choice entry lists the choice made (or every text while none is made yet).
//
// Entries come from save files: an offset outside the image, or one where no message instruction
// stands, gives an empty page with `problem` saying why (the view warns once and never replays it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/BacklogRing.h"

namespace tsumugi {

constexpr size_t kBacklogLineBytes = 60;
constexpr size_t kBacklogPageLines = 4;

struct BacklogVoice {
    std::string item;  // the voice item's text, Shift-JIS
    uint16_t archive = 0;
    uint32_t clipOffset = 0;
};

struct BacklogPage {
    std::string speaker;             // Shift-JIS; empty for narration
    std::vector<std::string> lines;  // Shift-JIS, at most kBacklogPageLines
    std::optional<BacklogVoice> voice;
    std::string problem;  // why the entry shows empty (empty when it was read)
    bool empty = true;    // nothing to show (an empty slot, or a refused entry)
};

BacklogPage ReadBacklogPage(const BacklogEntry& entry);

// `line` cut to at most `bytes` bytes without splitting a double-byte character.
std::string CutLine(std::string_view line, size_t bytes);

}  // namespace tsumugi
