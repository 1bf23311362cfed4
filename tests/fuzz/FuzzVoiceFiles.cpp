// "VOICE.LST" text and probe WAV headers of any bytes, and the clip walk over a voice archive of any
// bytes (written to a scratch file, as the archive reader reads through a file handle).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sound/ProbeWave.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    ParseVoiceList(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string error;
    ParseWave(std::span<const uint8_t>(data, size), error);

    static const std::string path = "/tmp/tsumugi-fuzz-voice-" + std::to_string(::getpid()) + ".sud";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    VoiceArchive archive;
    if (archive.Open(path, error)) {
        for (const VoiceClip& clip : archive.Walk(error)) {
            std::vector<uint8_t> bytes;
            archive.ReadClip(clip, bytes, error, 1u << 16);
        }
        archive.ClipAt(size > 4 ? size - 4 : 0, error);
    }
    return 0;
}
