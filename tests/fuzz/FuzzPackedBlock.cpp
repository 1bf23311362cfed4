// Packed blocks: a size word and packed bytes decoded into a bounded destination, and the file form
// "size word, then the block" unpacked with a limit.  Nothing may be read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/PackedReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> dest(1 << 16);
    const std::span<const uint8_t> input(data, size);
    if (size >= 4) {
        const uint32_t sizeWord = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                                  (static_cast<uint32_t>(data[2]) << 16) |
                                  (static_cast<uint32_t>(data[3]) << 24);
        tsumugi::PackedReader reader;
        reader.Prepare(input.subspan(4), dest, sizeWord);
        reader.Unpack();
        if (reader.m_outCount > dest.size() || reader.m_inPos > size - 4) __builtin_trap();
    }
    std::vector<uint8_t> out;
    const auto status = tsumugi::UnpackPackedFile(input, out, 1 << 20);
    if (status == tsumugi::PackedFileStatus::Ok && out.size() > (1 << 20)) __builtin_trap();
    return 0;
}
