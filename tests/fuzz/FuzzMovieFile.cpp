// Movie files of any bytes as the movie player opens them: the container is opened and checked (sizes,
// streams), every video frame is decoded and scaled to a small game area with its timestamp made
// monotonic, and the sound is decoded to the end, twice as a rewound source would.  FFmpeg's own
// parsers are fuzzed upstream; this covers the engine's glue around them.  Written to a scratch file,
// as movies are opened by path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "movie/MovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    static const std::string path = "/tmp/tsumugi-fuzz-movie-" + std::to_string(::getpid()) + ".mpg";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string error;
    if (auto decoder = MovieDecoder::Open(path, error)) {
        MovieFrame frame;
        int64_t last = -1;
        // A bounded walk: a header may promise hours of frames.
        for (int n = 0; n < 64 && decoder->NextFrame(64, 48, frame); ++n) {
            if (frame.ptsMs < last || frame.pixels.size() != 64u * 48u) std::abort();
            last = frame.ptsMs;
        }
    }
    if (auto sound = OpenMovieSound(path, error)) {
        std::vector<int16_t> block(2048);
        for (int pass = 0; pass < 2; ++pass) {
            for (int reads = 0; reads < 256 && sound->ReadFrames(block.data(), 1024) > 0; ++reads) {
            }
            if (!sound->Rewind()) break;
        }
    }
    return 0;
}
