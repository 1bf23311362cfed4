// The flag files: "SAVE\f_mess.flg" is the 10240 bytes of the read-message flags as they are;
// "SAVE\f_data.flg" is 4096 bytes — one byte per event picture, then one per global flag, then random
// filler — in which each flag byte carries its flag in one bit (SeenPictureBit, GlobalFlagBit) and
// random values in the others.  Reading keeps only the flag bit and refuses a file whose bytes look
// edited or damaged (a long run of equal bytes in either block): both blocks then read as clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tsumugi {

constexpr const char* kReadFlagFileName = "SAVE\\f_mess.flg";
constexpr const char* kDataFlagFileName = "SAVE\\f_data.flg";
constexpr size_t kDataFlagFileBytes = 4096;
// A run of more equal consecutive bytes than this in either block fails the plausibility test.  With
// random filler bits two neighbouring bytes agree about once in 128, so a real file never comes close.
constexpr size_t kFlagRunLimit = 8;

struct DataFlags {
    std::vector<uint8_t> pictures;  // eventPictureCount bytes, each 0 or SeenPictureBit(k)
    std::vector<uint8_t> global;    // 86 bytes, each 0 or GlobalFlagBit(n)
    bool plausible = true;          // false: the file failed the test and everything reads clear
    bool shortFile = false;         // the file ended before the two blocks (missing bytes read as 0)
};

// The longest run of equal consecutive bytes (0 for an empty block).
size_t LongestEqualRun(std::span<const uint8_t> bytes);

// Decodes "SAVE\f_data.flg" for a game with `eventPictureCount` event pictures (clamped to 0..465).
DataFlags ReadDataFlags(std::span<const uint8_t> file, int32_t eventPictureCount);

// The 4096-byte image written for the flags: each byte's other bits and the filler from `randomByte`;
// whatever it returns, the image passes the plausibility test.
std::vector<uint8_t> MakeDataFlagImage(std::span<const uint8_t> pictures, std::span<const uint8_t> global,
                                       const std::function<uint8_t()>& randomByte);

}  // namespace tsumugi
