// Building voice archives and the voice list: clips are Ogg Vorbis streams written one after another,
// each behind its 4-byte length; "VOICE.LST" names the archives one a line (CR LF), the line index being
// the archive number the scenario's voice items carry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsumugi::tool {

struct BuiltVoiceArchive {
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> offsets;  // clip i's offset (of its length word), what voice items carry
};

// The archive of these clips, in order.  nullopt with the reason when a clip is empty or the archive
// would pass the 4 GiB a clip offset can address.
std::optional<BuiltVoiceArchive> BuildVoiceArchive(const std::vector<std::vector<uint8_t>>& clips,
                                                   std::string& error);

// "VOICE.LST" naming these archives (Shift-JIS names as the engine opens them, e.g. "VOICE\CH01.SUD").
// nullopt with the reason for more than 37 names, a name of 260 bytes or more, or a name holding a line
// end or NUL.
std::optional<std::string> MakeVoiceList(const std::vector<std::string>& names, std::string& error);

}  // namespace tsumugi::tool
