// The voice list "VOICE.LST": a text file naming one voice archive a line; a voice is addressed by the
// archive's line index (0..36) and a clip offset inside it.  The line end is removed and an empty line
// still takes its index.  Only the first 37 lines are used; a longer list is reported, not stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi {

constexpr size_t kVoiceFileCount = 37;
// A line of the list is read into a 260-byte buffer: names longer than 259 bytes do not fit.
constexpr size_t kVoiceListLineBytes = 260;
constexpr const char* kVoiceListFileName = "VOICE.LST";
// The list is a few kilobytes; anything far larger is not a voice list.
constexpr size_t kMaxVoiceListBytes = 1u << 20;

struct VoiceList {
    std::vector<std::string> names;  // Shift-JIS archive names, index = archive number (at most 37)
    size_t lineCount = 0;            // lines in the file, including those beyond the 37th
    std::vector<size_t> longLines;   // 0-based indices of lines cut to 259 bytes

    bool Overflows() const { return lineCount > kVoiceFileCount; }
    // The archive name for an index; nullopt outside the list.
    std::optional<std::string_view> Name(size_t index) const {
        if (index >= names.size()) return std::nullopt;
        return names[index];
    }
};

// Splits the text at LF (a CR before it is dropped); a last line without a line end counts, an empty
// text is an empty list.
VoiceList ParseVoiceList(std::string_view text);

// Reads "VOICE.LST" from the game folder; nullopt when it is missing or larger than kMaxVoiceListBytes.
std::optional<VoiceList> LoadVoiceList();

}  // namespace tsumugi
