// Encoders for packed blocks, the inverse of the engine's PackedReader: LZSS (hash-chain longest match
// over the 4096-byte ring with lazy matching), run-length (fill and literal records) and stored; and the
// file form "4-byte little-endian size word, then the packed block".  Every encoder's output decodes to
// exactly its input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

enum class PackMethod : uint8_t { Lzss, RunLength, Stored };

// "lzss", "rle", "stored".
std::optional<PackMethod> ParsePackMethod(std::string_view name);
const char* PackMethodName(PackMethod method);

// The longest input a method's size word can announce: 30 bits for LZSS and stored, 31 for run-length.
uint64_t MaxPackInput(PackMethod method);
// The size word of an input of `length` bytes; nullopt when the length does not fit the word.
std::optional<uint32_t> SizeWordFor(PackMethod method, uint64_t length);

// The packed bytes alone (no size word).  Inputs longer than MaxPackInput are the caller's error;
// PackBlock and MakePackedFile check it.
std::vector<uint8_t> PackLzss(std::span<const uint8_t> input);
std::vector<uint8_t> PackRunLength(std::span<const uint8_t> input);
std::vector<uint8_t> PackStored(std::span<const uint8_t> input);

// A size word and the bytes it governs.
struct PackedBlock {
    uint32_t sizeWord = 0;
    std::vector<uint8_t> bytes;
};
std::optional<PackedBlock> PackBlock(std::span<const uint8_t> input, PackMethod method);

// Size word (little-endian) followed by the packed block; nullopt when the input is too long.
std::optional<std::vector<uint8_t>> MakePackedFile(std::span<const uint8_t> input, PackMethod method);

}  // namespace tsumugi::tool
