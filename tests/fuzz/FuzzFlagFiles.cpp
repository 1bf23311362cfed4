// Both flag files of any bytes as the engine loads them at start-up: the input is split at its first
// byte's position into "f_data.flg" and "f_mess.flg" in a save folder of the fuzzer's own, and every
// flag read must be 0 or its flag bit.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/GameDefinition.h"
#include "save/FlagStore.h"
#include "save/GlobalFlags.h"
#include "save/SaveFolder.h"
#include "save/SeenPictures.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-flags-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    SetSaveFolder(Folder());
    const size_t split = size == 0 ? 0 : std::min<size_t>(size - 1, data[0] * 20u);
    Put(Folder() + "/f_data.flg", data + (size ? 1 : 0), split);
    Put(Folder() + "/f_mess.flg", data + (size ? 1 : 0) + split, size - (size ? 1 : 0) - split);
    for (const int32_t pictures : {0, 300, 4096}) {
        g_EventPictureCount = pictures;
        LoadFlagFiles();
        for (int k = 0; k < kSeenPictureRoom; ++k) {
            const uint8_t b = g_SeenPictures[static_cast<size_t>(k)];
            if (b != 0 && b != SeenPictureBit(k)) __builtin_trap();
        }
        for (int n = 1; n <= kGlobalFlagCount; ++n) {
            const uint8_t b = g_GlobalFlags[static_cast<size_t>(n - 1)];
            if (b != 0 && b != GlobalFlagBit(n)) __builtin_trap();
        }
    }
    return 0;
}
