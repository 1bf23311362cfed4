#include "core/PackedReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tsumugi {
namespace {

constexpr uint32_t kRingMask = LZSS_RING_SIZE - 1;
// The most a flag byte and its eight items can take (eight references) and produce.
constexpr size_t kGroupMaxIn = 17;
constexpr size_t kGroupMaxOut = 8 * LZSS_MAX_MATCH;
// Room past a reference that CopyReference may fill with bytes later items overwrite.
constexpr size_t kCopySlack = 32;

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Copies `count` (3..18) bytes from `back` bytes behind `to`, as a forward byte-by-byte copy would:
// a reference closer than its length repeats the bytes it produces.  Works in 8- and 16-byte blocks
// and may write up to 32 bytes; the caller guarantees that room.
inline void CopyReference(uint8_t* to, const uint8_t* from, size_t back, uint32_t count) {
    if (back >= 16) {
        std::memcpy(to, from, 16);
        to[16] = from[16];
        to[17] = from[17];
    } else if (back >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + 8, from + 8, 8);
        std::memcpy(to + 16, from + 16, 8);
    } else {
        // A period shorter than 8: build 8 bytes of the pattern, then store them at a multiple of
        // the period so every store continues the pattern in phase.
        // The pattern is extended from its own first period (no division per byte: short periods are
        // the repeated pixels of pictures, the commonest reference of all), and the store step, the
        // largest multiple of the period up to 8, comes from a table.
        static constexpr uint8_t kPatternStep[8] = {8, 8, 8, 6, 8, 5, 6, 7};
        uint8_t pattern[8];
        for (size_t k = 0; k < back; ++k)
            pattern[k] = from[k];
        for (size_t k = back; k < 8; ++k)
            pattern[k] = pattern[k - back];
        const size_t step = kPatternStep[back];
        for (size_t k = 0; k < count; k += step)
            std::memcpy(to + k, pattern, 8);
    }
}

}  // namespace

void PackedReader::Prepare(std::span<const uint8_t> source, std::span<uint8_t> dest, uint32_t sizeWord) {
    SetBuffers(source, dest);
    SetSizeWord(sizeWord);
}

void PackedReader::SetBuffers(std::span<const uint8_t> source, std::span<uint8_t> dest) {
    m_source = source.data();
    m_sourceSize = source.size();
    m_dest = dest.data();
    m_destCapacity = dest.size();
}

UnpackStatus PackedReader::Unpack() {
    m_inPos = 0;
    m_outCount = 0;
    m_status = UnpackStatus::Ok;
    if (UnpackedLengthOf(m_sizeWord) > m_destCapacity) {
        m_status = UnpackStatus::DestinationTooSmall;
        return m_status;
    }
    switch (SchemeOfSizeWord(m_sizeWord)) {
        case PackScheme::RunLength:
            UnpackRunLength();
            break;
        case PackScheme::Stored:
            UnpackStored();
            break;
        case PackScheme::Lzss:
            UnpackLzss();
            break;
    }
    return m_status;
}

void PackedReader::UnpackRunLength() {
    m_sizeWord &= ~PACK_RLE_FLAG;
    const size_t length = m_sizeWord;
    const uint8_t* src = m_source;
    const size_t inEnd = m_sourceSize;
    size_t in = 0;
    size_t out = 0;
    while (out < length) {
        if (inEnd - in < 2) {
            m_status = UnpackStatus::Truncated;
            break;
        }
        const uint8_t count = src[in];
        const uint8_t second = src[in + 1];
        in += 2;
        if (count != 0) {
            // A fill record; memset writes the replicated byte a machine word at a time.
            const size_t n = std::min<size_t>(count, length - out);
            std::memset(m_dest + out, second, n);
            out += n;
            continue;
        }
        // A literal record of `second` bytes, cut at the unpacked length.
        const size_t wanted = std::min<size_t>(second, length - out);
        const size_t available = std::min(wanted, inEnd - in);
        if (available > 0) std::memcpy(m_dest + out, src + in, available);
        out += available;
        if (available < wanted) {
            in = inEnd;
            m_status = UnpackStatus::Truncated;
            break;
        }
        in = std::min(in + second, inEnd);
    }
    m_inPos = static_cast<uint32_t>(in);
    m_outCount = static_cast<uint32_t>(out);
}

void PackedReader::UnpackStored() {
    const size_t length = UnpackedLengthOf(m_sizeWord);
    const size_t n = std::min(length, m_sourceSize);
    if (n > 0) std::memcpy(m_dest, m_source, n);
    m_inPos = static_cast<uint32_t>(n);
    m_outCount = static_cast<uint32_t>(n);
    if (n < length) m_status = UnpackStatus::Truncated;
}

void PackedReader::UnpackLzss() {
    const size_t length = m_sizeWord;
    uint8_t* const ring = m_ring.data();
    std::memset(ring, 0, LZSS_RING_SIZE);
    const uint8_t* const src = m_source;
    uint8_t* const dst = m_dest;
    const size_t inEnd = m_sourceSize;
    uint32_t r = LZSS_START;
    size_t in = 0;
    size_t out = 0;

    // Whole groups while a group can neither run out of input nor reach the unpacked length: the hot
    // loops then test no bound at all.  The first 4096 bytes go through the ring.
    auto groupFits = [&] { return inEnd - in >= kGroupMaxIn && length - out > kGroupMaxOut + kCopySlack; };
    while (out < LZSS_RING_SIZE && groupFits()) {
        uint32_t flags = src[in++];
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (flags & 1) {
                const uint8_t x = src[in++];
                dst[out++] = x;
                ring[r] = x;
                r = (r + 1) & kRingMask;
                continue;
            }
            const uint32_t lo = src[in];
            const uint32_t hi = src[in + 1];
            in += 2;
            const uint32_t p = lo | ((hi & 0xF0) << 4);
            const uint32_t count = (hi & 0x0F) + LZSS_MIN_MATCH;
            for (uint32_t k = 0; k < count; ++k) {
                const uint8_t x = ring[(p + k) & kRingMask];
                dst[out++] = x;
                ring[r] = x;
                r = (r + 1) & kRingMask;
            }
        }
    }

    // From 4096 bytes on, ring position q holds the output byte d = (r − q) mod 4096 places back (4096
    // when q = r), so the output itself is the history: a reference becomes a block copy from d bytes
    // back and the ring needs no writes until the tail.  A run of literals (the flag's low one bits) is
    // one 8-byte copy, which may read up to 8 bytes past the group and write past the run: the loop runs
    // only while the input has that much more than a group and the output room for it.
    auto groupFitsWide = [&] {
        return inEnd - in >= kGroupMaxIn + 8 && length - out > kGroupMaxOut + kCopySlack;
    };
    const bool usedOutputHistory = out >= LZSS_RING_SIZE && groupFitsWide();
    while (out >= LZSS_RING_SIZE && groupFitsWide()) {
        uint32_t flags = src[in++];
        uint32_t left = 8;
        while (true) {
            const auto literals = static_cast<uint32_t>(std::countr_one(flags));  // at most `left`
            if (literals != 0) {
                std::memcpy(dst + out, src + in, 8);
                in += literals;
                out += literals;
                left -= literals;
                if (left == 0) break;
                flags >>= literals;
            }
            const uint32_t lo = src[in];
            const uint32_t hi = src[in + 1];
            in += 2;
            const uint32_t p = lo | ((hi & 0xF0) << 4);
            const uint32_t count = (hi & 0x0F) + LZSS_MIN_MATCH;
            const uint32_t at = static_cast<uint32_t>(LZSS_START + out) & kRingMask;
            const size_t back = ((at - p - 1) & kRingMask) + 1;
            CopyReference(dst + out, dst + out - back, back, count);
            out += count;
            flags >>= 1;
            if (--left == 0) break;
        }
    }
    r = static_cast<uint32_t>(LZSS_START + out) & kRingMask;
    if (usedOutputHistory) {
        // Hand the tail an up-to-date ring: the last 4096 output bytes at their ring positions.
        const size_t first = LZSS_RING_SIZE - r;
        std::memcpy(ring + r, dst + out - LZSS_RING_SIZE, first);
        std::memcpy(ring, dst + out - LZSS_RING_SIZE + first, r);
    }

    // The tail, item by item with every bound tested.  It starts on a group boundary.
    uint32_t flags = 0;
    while (out < length) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= inEnd) break;
            flags = src[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= inEnd) break;
            const uint8_t x = src[in++];
            dst[out++] = x;
            ring[r] = x;
            r = (r + 1) & kRingMask;
            continue;
        }
        if (inEnd - in < 2) break;
        const uint32_t lo = src[in];
        const uint32_t hi = src[in + 1];
        in += 2;
        const uint32_t p = lo | ((hi & 0xF0) << 4);
        const uint32_t count = (hi & 0x0F) + LZSS_MIN_MATCH;
        for (uint32_t k = 0; k < count && out < length; ++k) {
            const uint8_t x = ring[(p + k) & kRingMask];
            dst[out++] = x;
            ring[r] = x;
            r = (r + 1) & kRingMask;
        }
    }
    if (out < length) m_status = UnpackStatus::Truncated;
    m_inPos = static_cast<uint32_t>(in);
    m_outCount = static_cast<uint32_t>(out);
}

PackedFileStatus UnpackPackedFile(std::span<const uint8_t> file, std::vector<uint8_t>& out,
                                  uint64_t maxUnpacked) {
    out.clear();
    if (file.size() < 4) return PackedFileStatus::TooShort;
    const uint32_t sizeWord = ReadLe32(file.data());
    const auto packed = file.subspan(4);
    if (!SizeWordFits(sizeWord, packed.size())) return PackedFileStatus::Implausible;
    if (UnpackedLengthOf(sizeWord) > maxUnpacked) return PackedFileStatus::TooLarge;
    out.resize(UnpackedLengthOf(sizeWord));
    PackedReader reader;
    reader.Prepare(packed, out, sizeWord);
    if (reader.Unpack() != UnpackStatus::Ok) {
        out.resize(reader.m_outCount);
        return PackedFileStatus::Truncated;
    }
    return PackedFileStatus::Ok;
}

const char* DescribePackedFileStatus(PackedFileStatus status) {
    switch (status) {
        case PackedFileStatus::Ok:
            return "ok";
        case PackedFileStatus::TooShort:
            return "file is shorter than its 4-byte size word";
        case PackedFileStatus::Implausible:
            return "size word announces more bytes than the packed data can hold";
        case PackedFileStatus::TooLarge:
            return "unpacked length is over the limit";
        case PackedFileStatus::Truncated:
            return "packed data ends before the unpacked length";
    }
    return "unknown status";
}

}  // namespace tsumugi
