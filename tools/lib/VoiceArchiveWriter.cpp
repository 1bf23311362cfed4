/*
 * Packs clips into one voice archive and writes the voice list. BuildVoiceArchive returns the
 * bytes together with each clip's offset, which voice items carry. MakeVoiceList is independent
 * and only produces the list text.
 */
#include "lib/VoiceArchiveWriter.h"

#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

namespace tsumugi::tool {

std::optional<BuiltVoiceArchive> BuildVoiceArchive(const std::vector<std::vector<uint8_t>>& clips,
                                                   std::string& error) {
    BuiltVoiceArchive archive;
    uint64_t total = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].empty()) {
            // Clips are numbered from 1 in this message, while MakeVoiceList reports names from 0.
            error = "clip " + std::to_string(i + 1) + " is empty";
            return std::nullopt;
        }
        // Each clip also takes its length word, so total is the exact archive size and the reserve
        // below is exact.
        total += kClipHeaderBytes + clips[i].size();
    }
    // Offsets are dwords in the scenario: the last clip must start below 4 GiB.
    if (total > 0xFFFFFFFFull) {
        error = "the clips add up to more than 4 GiB";
        return std::nullopt;
    }
    archive.bytes.reserve(static_cast<size_t>(total));
    for (const auto& clip : clips) {
        // The offset points at the clip's length word, not at its data: clip 0 is at 0 and clip 1
        // at 4 plus clip 0's size.
        archive.offsets.push_back(archive.bytes.size());
        const auto n = static_cast<uint32_t>(clip.size());
        for (int k = 0; k < 4; ++k)
            archive.bytes.push_back(static_cast<uint8_t>(n >> (8 * k)));
        archive.bytes.insert(archive.bytes.end(), clip.begin(), clip.end());
    }
    return archive;
}

std::optional<std::string> MakeVoiceList(const std::vector<std::string>& names, std::string& error) {
    if (names.size() > kVoiceFileCount) {
        error = "a voice list holds at most " + std::to_string(kVoiceFileCount) + " archives, not " +
                std::to_string(names.size());
        return std::nullopt;
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.size() >= kVoiceListLineBytes) {
            error = "archive name " + std::to_string(i) + " is longer than " +
                    std::to_string(kVoiceListLineBytes - 1) + " bytes";
            return std::nullopt;
        }
        // The three-character length is needed because a plain literal would end at the NUL and
        // leave it out of the set.
        if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            error = "archive name " + std::to_string(i) + " holds a line end or NUL";
            return std::nullopt;
        }
        text += name;
        // Every line, the last included, ends in CR LF, so the list index of a name is its line
        // number from 0.
        text += "\r\n";
    }
    return text;
}

}  // namespace tsumugi::tool
