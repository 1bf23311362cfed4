#include "save/FlagFiles.h"

#include <algorithm>

#include "save/GlobalFlags.h"
#include "save/SeenPictures.h"

namespace tsumugi {

size_t LongestEqualRun(std::span<const uint8_t> bytes) {
    size_t longest = bytes.empty() ? 0 : 1;
    size_t run = 1;
    for (size_t i = 1; i < bytes.size(); ++i) {
        run = bytes[i] == bytes[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

DataFlags ReadDataFlags(std::span<const uint8_t> file, int32_t eventPictureCount) {
    const size_t pictures = static_cast<size_t>(std::clamp<int32_t>(eventPictureCount, 0, kSeenPictureRoom));
    DataFlags flags;
    flags.pictures.assign(pictures, 0);
    flags.global.assign(kGlobalFlagCount, 0);
    flags.shortFile = file.size() < pictures + kGlobalFlagCount;
    const auto pictureBlock = file.subspan(0, std::min(pictures, file.size()));
    const auto rest = file.subspan(pictureBlock.size());
    const auto globalBlock = rest.subspan(0, std::min<size_t>(kGlobalFlagCount, rest.size()));
    if (LongestEqualRun(pictureBlock) > kFlagRunLimit || LongestEqualRun(globalBlock) > kFlagRunLimit) {
        flags.plausible = false;
        return flags;
    }
    for (size_t k = 0; k < pictureBlock.size(); ++k)
        flags.pictures[k] = pictureBlock[k] & SeenPictureBit(static_cast<int>(k));
    for (size_t n = 0; n < globalBlock.size(); ++n)
        flags.global[n] = globalBlock[n] & GlobalFlagBit(static_cast<int>(n) + 1);
    return flags;
}

namespace {

// A flag byte: the flag bit as given, the others random.  A byte equal to the one before it gets one
// of its random bits flipped, so that no draw of the random source (a fresh pool may give the same value
// many times over) can make the file fail the plausibility test and lose the flags at the next start.
void PushFlagByte(std::vector<uint8_t>& image, uint8_t random, uint8_t flag, uint8_t bit) {
    uint8_t byte = static_cast<uint8_t>((random & ~bit) | (flag & bit));
    if (!image.empty() && image.back() == byte) byte ^= bit == 1 ? 2 : 1;
    image.push_back(byte);
}

}  // namespace

std::vector<uint8_t> MakeDataFlagImage(std::span<const uint8_t> pictures, std::span<const uint8_t> global,
                                       const std::function<uint8_t()>& randomByte) {
    std::vector<uint8_t> image;
    image.reserve(kDataFlagFileBytes);
    for (size_t k = 0; k < pictures.size() && image.size() < kDataFlagFileBytes; ++k)
        PushFlagByte(image, randomByte(), pictures[k], SeenPictureBit(static_cast<int>(k)));
    for (size_t n = 0; n < global.size() && image.size() < kDataFlagFileBytes; ++n)
        PushFlagByte(image, randomByte(), global[n], GlobalFlagBit(static_cast<int>(n) + 1));
    while (image.size() < kDataFlagFileBytes)
        image.push_back(randomByte());
    return image;
}

}  // namespace tsumugi
