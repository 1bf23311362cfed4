// Music file names of any bytes turned into the names of their loop parts ("L" before each "."), and
// track numbers of any value turned into file names: no byte of a name is lost and no number gives a
// name that overruns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/MusicChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string loop = LoopFileName(name);
    size_t dots = 0;
    for (char c : name)
        dots += c == '.';
    if (loop.size() != name.size() + dots) std::abort();
    if (size >= 4) {
        int32_t track = 0;
        for (int i = 0; i < 4; ++i)
            track = static_cast<int32_t>((static_cast<uint32_t>(track) << 8) | data[i]);
        const std::string file = MusicFileName(track);
        if (!file.empty() && (track < 0 || track > 999)) std::abort();
        if (TrackHasLoopPart(track) && (track < 1 || track > 17)) std::abort();
    }
    return 0;
}
