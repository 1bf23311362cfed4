// WAV files of any bytes as the sound channels open them: libsndfile reads the header (PCM, MS-ADPCM
// or anything else it knows) and the frames are decoded to the end, played twice as a looping channel
// would; the same bytes are also offered to the Ogg Vorbis decoder.  Written to a scratch file, as
// sounds are opened by path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sound/PcmSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    static const std::string path = "/tmp/tsumugi-fuzz-wave-" + std::to_string(::getpid()) + ".wav";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string error;
    std::unique_ptr<PcmSource> sources[] = {OpenWavFile(path, error), OpenOggWindow(path, 0, size, error)};
    for (auto& source : sources) {
        if (!source) continue;
        std::vector<int16_t> block(1024 * static_cast<size_t>(source->Channels()));
        for (int pass = 0; pass < 2; ++pass) {
            // A bounded read: a header may promise hours of frames.
            for (int reads = 0; reads < 256 && source->ReadFrames(block.data(), 1024) > 0; ++reads) {
            }
            if (!source->Rewind()) break;
        }
    }
    return 0;
}
