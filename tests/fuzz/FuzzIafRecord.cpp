// IAF records, from memory and read from a file into a packed buffer, unpacked into a picture buffer
// and, when they hold a valid picture, turned into pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/IafRecord.h"
#include "gfx/PictureStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    static std::vector<uint8_t> packed(kPictureBufferBytes);
    static std::vector<uint8_t> picture(kPictureBufferBytes);
    const std::span<const uint8_t> input(data, size);
    if (const auto record = IafRecord::Parse(input)) {
        if (const auto n = UnpackPictureBlock(record->packed, record->sizeWord, picture)) {
            if (const auto view = PictureView::Parse(std::span<const uint8_t>(picture).first(*n)))
                ToArgb(*view);
        }
    }
    const ArchiveFile file = ArchiveFile::FromBytes(std::vector<uint8_t>(data, data + size));
    if (const auto info = ReadIafRecord(file, 0, packed)) {
        if (info->BlockBytes() > packed.size()) __builtin_trap();
        UnpackPictureBlock(std::span<const uint8_t>(packed).first(info->packedSize), info->trailer.sizeWord,
                           picture);
    }
    return 0;
}
