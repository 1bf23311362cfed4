// Packed data: the decoder of a packed block (run-length, stored or LZSS, chosen by the two top bits of
// its 32-bit size word), plus the bounds a caller needs to trust one: the largest unpacked length a
// given number of packed bytes can produce, and the "size word + packed block" file form.
//
// Reading never goes past the packed bytes the caller hands in, writing never past the destination
// it hands in; a block whose packed bytes run out before its unpacked length is reported as truncated.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tsumugi {

constexpr uint32_t LZSS_RING_SIZE = 4096;
constexpr uint32_t LZSS_START = 4078;  // first ring position written (0xFEE)
constexpr uint32_t PACK_RLE_FLAG = 0x80000000u;
constexpr uint32_t PACK_STORED_FLAG = 0x40000000u;
// Longest reference of the LZSS scheme (four bits of count plus 3).
constexpr uint32_t LZSS_MAX_MATCH = 18;
constexpr uint32_t LZSS_MIN_MATCH = 3;

enum class PackScheme : uint8_t { Lzss, RunLength, Stored };

// Bit 31 wins over bit 30: 0xC0000010 is a run-length block.
constexpr PackScheme SchemeOfSizeWord(uint32_t sizeWord) {
    if (sizeWord & PACK_RLE_FLAG) return PackScheme::RunLength;
    if (sizeWord & PACK_STORED_FLAG) return PackScheme::Stored;
    return PackScheme::Lzss;
}

// The unpacked length a size word announces (the word without its scheme bits).
constexpr uint32_t UnpackedLengthOf(uint32_t sizeWord) {
    if (sizeWord & PACK_RLE_FLAG) return sizeWord & ~PACK_RLE_FLAG;
    return sizeWord & ~PACK_STORED_FLAG;
}

// The most bytes `packedBytes` bytes can unpack to under `scheme`: a fill record turns 2 bytes into
// 255, an LZSS group of a flag byte and eight references turns 17 bytes into 144.  A size word
// announcing more than this is refused before anything is allocated.
constexpr uint64_t MaxUnpackedLength(PackScheme scheme, uint64_t packedBytes) {
    switch (scheme) {
        case PackScheme::Stored:
            return packedBytes;
        case PackScheme::RunLength:
            return packedBytes / 2 * 255;
        case PackScheme::Lzss: {
            const uint64_t groups = packedBytes / 17;
            const uint64_t rest = packedBytes % 17;
            // A partial group: one flag byte, then as many references as fit, then one literal.
            const uint64_t tail = rest == 0 ? 0 : (rest - 1) / 2 * LZSS_MAX_MATCH + (rest - 1) % 2;
            return groups * 144 + tail;
        }
    }
    return 0;
}

// True when `packedBytes` bytes could produce the length the size word announces.
constexpr bool SizeWordFits(uint32_t sizeWord, uint64_t packedBytes) {
    return UnpackedLengthOf(sizeWord) <= MaxUnpackedLength(SchemeOfSizeWord(sizeWord), packedBytes);
}

enum class UnpackStatus : uint8_t {
    Ok,
    Truncated,            // the packed bytes ran out first; the bytes decoded so far are in the destination
    DestinationTooSmall,  // the unpacked length exceeds the destination; nothing was written
};

// One decode (or several blocks of one file, through SetBuffers and SetSizeWord).  A plain record:
// callers may read the positions after Unpack.
struct PackedReader {
    const uint8_t* m_source = nullptr;
    uint8_t* m_dest = nullptr;
    uint32_t m_sizeWord = 0;  // after a run-length decode it holds the length without bit 31
    std::array<uint8_t, LZSS_RING_SIZE + 1> m_ring{};  // LZSS history, plus one spare byte
    uint32_t m_inPos = 0;                              // next byte of m_source to read
    uint32_t m_outCount = 0;                           // bytes written to m_dest
    size_t m_sourceSize = 0;                           // packed bytes available at m_source
    size_t m_destCapacity = 0;                         // bytes m_dest can take
    UnpackStatus m_status = UnpackStatus::Ok;

    // The spans bound reading and writing; there is deliberately no form taking bare pointers.
    void Prepare(std::span<const uint8_t> source, std::span<uint8_t> dest, uint32_t sizeWord);
    void SetBuffers(std::span<const uint8_t> source, std::span<uint8_t> dest);
    void SetSizeWord(uint32_t sizeWord) { m_sizeWord = sizeWord; }

    // Decodes m_source into m_dest by the scheme of m_sizeWord; exactly the unpacked length is
    // written unless the status says otherwise.
    UnpackStatus Unpack();
    bool Truncated() const { return m_status == UnpackStatus::Truncated; }

  private:
    void UnpackRunLength();
    void UnpackStored();
    void UnpackLzss();
};

// The file form "4-byte little-endian size word, then the packed block" (the game definition file,
// and what `tsumugi-tool pack` writes).
enum class PackedFileStatus : uint8_t {
    Ok,
    TooShort,     // fewer than the 4 bytes of the size word
    Implausible,  // the size word announces more than the packed bytes can produce
    TooLarge,     // the unpacked length exceeds the caller's limit
    Truncated,    // the packed bytes run out before the unpacked length
};
PackedFileStatus UnpackPackedFile(std::span<const uint8_t> file, std::vector<uint8_t>& out,
                                  uint64_t maxUnpacked);
// A short English description of a status, for tools and logs.
const char* DescribePackedFileStatus(PackedFileStatus status);

}  // namespace tsumugi
