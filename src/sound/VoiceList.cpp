/*
 * Splits the voice list text into names, keeping each line's index as its archive number, and
 * reads "VOICE.LST" from the game folder for ParseVoiceList.
 */
#include "sound/VoiceList.h"

#include <cstdint>

#include "platform/FileSystem.h"

namespace tsumugi {

VoiceList ParseVoiceList(std::string_view text) {
    VoiceList list;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // next is taken before end is replaced, so a last line without LF moves pos to the text's
        // end and ends the loop.
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= kVoiceListLineBytes) {
            list.longLines.push_back(list.lineCount);
            line = line.substr(0, kVoiceListLineBytes - 1);
        }
        // Names stop at 37 while lineCount keeps counting, which is what Overflows compares.
        if (list.names.size() < kVoiceFileCount) list.names.emplace_back(line);
        ++list.lineCount;
        pos = next;
    }
    return list;
}

std::optional<VoiceList> LoadVoiceList() {
    std::vector<uint8_t> bytes;
    if (!platform::fs::ReadFile(kVoiceListFileName, bytes, kMaxVoiceListBytes)) return std::nullopt;
    return ParseVoiceList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tsumugi
