// PackedReader: the three schemes on hand-built blocks, the bounds on reading and writing, the size
// bounds callers use to refuse absurd size words, and the file form.
#include "core/PackedReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct DecodeCase {
    const char* name;
    // The scheme flags (PACK_RLE_FLAG, PACK_STORED_FLAG) ORed with the unpacked length. A word
    // with neither flag is LZSS.
    uint32_t sizeWord;
    Bytes packed;
    Bytes expected;
    uint32_t expectedInPos;  // how far the reader read: bytes after the end must stay unread
};

// Lets gtest print a failing parameter as its case name instead of its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class PackedReaderDecode : public testing::TestWithParam<DecodeCase> {};

// Each block must decode, leave the bytes past its length untouched, and end with m_outCount equal
// to that length. m_inPos shows how input is consumed at a cut. A cut literal record still takes
// all its bytes: RleLiteralCutAtLength ends at 6 of 6. A cut LZSS reference has already taken its
// two bytes, and what follows stays unread: LzssStopsInsideReference ends at 4 of 6.
TEST_P(PackedReaderDecode, ProducesExactlyTheUnpackedLength) {
    const DecodeCase& c = GetParam();
    // A canary past the unpacked length shows that nothing is written beyond it.
    Bytes dest(c.expected.size() + 8, 0xCD);
    PackedReader reader;
    reader.Prepare(c.packed, dest, c.sizeWord);
    ASSERT_EQ(reader.Unpack(), UnpackStatus::Ok);
    EXPECT_FALSE(reader.Truncated());
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<ptrdiff_t>(c.expected.size())), c.expected);
    EXPECT_EQ(Bytes(dest.begin() + static_cast<ptrdiff_t>(c.expected.size()), dest.end()), Repeat(0xCD, 8));
    EXPECT_EQ(reader.m_outCount, c.expected.size());
    EXPECT_EQ(reader.m_inPos, c.expectedInPos);
}

// In LZSS a flag byte governs the next eight items, starting from bit 0, and a set bit means a
// literal. A reference is two bytes: position = first byte | (high nibble of the second) << 8, and
// count = low nibble + 3. Worked: {0x01, 0x41, 0xEE, 0xF2} writes 0x41 at ring position 0xFEE and
// then references 0xFEE with count 5. Each copy reads the byte just written, giving six 0x41. A
// run-length record is either a nonzero count followed by a fill value, or 0, a count and that
// many literal bytes.
INSTANTIATE_TEST_SUITE_P(
    Schemes, PackedReaderDecode,
    testing::Values(
        DecodeCase{"LzssEightLiterals", 8, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, 9},
        DecodeCase{"LzssReferenceIntoInitialZeroRing", 3, {0x00, 0x00, 0xF0}, {0, 0, 0}, 3},
        DecodeCase{"LzssReferenceRepeatsWhatItWrites", 6, {0x01, 0x41, 0xEE, 0xF2}, Repeat(0x41, 6), 4},
        // L = 4 stops inside a count-18 reference; the trailing bytes are never read.
        DecodeCase{"LzssStopsInsideReference", 4, {0x01, 0x41, 0xEE, 0xFF, 0x99, 0x99}, Repeat(0x41, 4), 4},
        DecodeCase{"LzssLengthZero", 0, {0xFF, 0x41}, {}, 0},
        DecodeCase{"LzssPartlyUsedFlagByte", 2, {0xFF, 0x10, 0x20}, {0x10, 0x20}, 3},
        // 18 literals fill ring positions 4078..4095, two more 0 and 1; position 4094 count 4 wraps.
        DecodeCase{"LzssReferenceWrapsTheRing",
                   24,
                   Concat({{0xFF},
                           {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
                           {0xFF},
                           {'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'},
                           {0x0F},
                           {'q', 'r', 's', 't'},
                           {0xFE, 0xF1}}),
                   {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                    'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'q', 'r', 's', 't'},
                   25},
        DecodeCase{"RleFillThenLiteral",
                   PACK_RLE_FLAG | 5,
                   {0x03, 0x41, 0x00, 0x02, 0x42, 0x43},
                   {0x41, 0x41, 0x41, 0x42, 0x43},
                   6},
        DecodeCase{"RleFill255StopsAfterOneRecord",
                   PACK_RLE_FLAG | 255,
                   {0xFF, 0x7A, 0x03, 0x01},
                   Repeat(0x7A, 255),
                   2},
        DecodeCase{"RleEmptyLiteralRecordWritesNothing",
                   PACK_RLE_FLAG | 3,
                   {0x00, 0x00, 0x03, 0x41},
                   Repeat(0x41, 3),
                   4},
        DecodeCase{"RleFillCutAtLength", PACK_RLE_FLAG | 3, {0x05, 0x41}, Repeat(0x41, 3), 2},
        DecodeCase{"RleLiteralCutAtLength",
                   PACK_RLE_FLAG | 2,
                   {0x00, 0x04, 0x41, 0x42, 0x43, 0x44},
                   {0x41, 0x42},
                   6},
        DecodeCase{"RleLengthZero", PACK_RLE_FLAG, {}, {}, 0},
        DecodeCase{"StoredCopiesExactlyItsLength", PACK_STORED_FLAG | 3, {7, 8, 9, 10, 11}, {7, 8, 9}, 3},
        DecodeCase{"StoredLengthZero", PACK_STORED_FLAG, {1, 2}, {}, 0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

struct TruncatedCase {
    const char* name;
    uint32_t sizeWord;
    Bytes packed;
    // The bytes written before the input ran out. They are a prefix of what a complete block would
    // give.
    Bytes decodedSoFar;
};

void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.name;
}

class PackedReaderTruncated : public testing::TestWithParam<TruncatedCase> {};

// A short block must report Truncated, keep m_inPos within the input and leave what it decoded in
// place. For example, RleShortLiteral copies the two literal bytes present out of the four its
// record announces.
TEST_P(PackedReaderTruncated, StopsAtTheEndOfThePackedBytes) {
    const TruncatedCase& c = GetParam();
    // The source is copied into a buffer of exactly its size so a read past it is caught by ASan.
    const Bytes packed = c.packed;
    // Sized to the full unpacked length, so only the input can run short, never the room.
    Bytes dest(UnpackedLengthOf(c.sizeWord), 0xCD);
    PackedReader reader;
    reader.Prepare(packed, dest, c.sizeWord);
    EXPECT_EQ(reader.Unpack(), UnpackStatus::Truncated);
    EXPECT_TRUE(reader.Truncated());
    EXPECT_LE(reader.m_inPos, packed.size());
    ASSERT_EQ(reader.m_outCount, c.decodedSoFar.size());
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<ptrdiff_t>(reader.m_outCount)), c.decodedSoFar);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PackedReaderTruncated,
    testing::Values(
        TruncatedCase{"LzssNoFlagByte", 1, {}, {}},
        TruncatedCase{"LzssMissingLiteral", 3, {0xFF, 0x41}, {0x41}},
        TruncatedCase{"LzssHalfAReference", 5, {0x01, 0x41, 0xEE}, {0x41}},
        TruncatedCase{"LzssMissingNextFlagByte", 9, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        TruncatedCase{"RleMissingFillValue", PACK_RLE_FLAG | 4, {0x02, 0x41, 0x02}, {0x41, 0x41}},
        TruncatedCase{"RleShortLiteral", PACK_RLE_FLAG | 4, {0x00, 0x04, 0x41, 0x42}, {0x41, 0x42}},
        TruncatedCase{"RleRunsOutAfterRecords", PACK_RLE_FLAG | 9, {0x03, 0x41}, {0x41, 0x41, 0x41}},
        TruncatedCase{"StoredShort", PACK_STORED_FLAG | 5, {1, 2, 3}, {1, 2, 3}}),
    [](const testing::TestParamInfo<TruncatedCase>& info) { return std::string(info.param.name); });

// The size check comes before any write. A 6-byte run-length block into 5 bytes leaves every
// canary and m_outCount at 0, even though the first record alone would fit.
TEST(PackedReader, RefusesADestinationSmallerThanTheUnpackedLength) {
    const Bytes packed = {0x03, 0x41, 0x03, 0x42};
    Bytes dest(5, 0xCD);
    PackedReader reader;
    reader.Prepare(packed, dest, PACK_RLE_FLAG | 6);
    EXPECT_EQ(reader.Unpack(), UnpackStatus::DestinationTooSmall);
    EXPECT_EQ(dest, Repeat(0xCD, 5));
    EXPECT_EQ(reader.m_outCount, 0u);
}

// 0xC0000010 has both flag bits set. The run-length flag wins and clears only bit 31, so bit 30
// stays part of the length.
TEST(PackedReader, BitThirtyOneWinsOverBitThirty) {
    EXPECT_EQ(SchemeOfSizeWord(0xC0000010), PackScheme::RunLength);
    EXPECT_EQ(UnpackedLengthOf(0xC0000010), 0x40000010u);
    // Read as a stored block it would fit 16 bytes; as the run-length block it is, it cannot.
    const Bytes packed(16, 0x11);
    Bytes dest(16);
    PackedReader reader;
    reader.Prepare(packed, dest, 0xC0000010);
    EXPECT_EQ(reader.Unpack(), UnpackStatus::DestinationTooSmall);
}

// Prepare sets input, output and size word in one call; SetBuffers and SetSizeWord do the same in
// two calls for the next block. The second size word has no flag, so that block is LZSS: literal
// 'c', then a reference to 0xFEE with count 3. The result is 'cccc' only if the literal again
// lands at 0xFEE, so the ring write position starts over for the new block.
TEST(PackedReader, ReusesOneReaderForSeveralBlocks) {
    const Bytes first = {0x02, 0x61, 0x00, 0x01, 0x62};
    const Bytes second = {0x01, 0x63, 0xEE, 0xF0};
    Bytes out1(3), out2(4);
    PackedReader reader;
    reader.Prepare(first, out1, PACK_RLE_FLAG | 3);
    ASSERT_EQ(reader.Unpack(), UnpackStatus::Ok);
    EXPECT_EQ(out1, (Bytes{'a', 'a', 'b'}));
    // The run-length decode leaves the length without its flag in the size word.
    EXPECT_EQ(reader.m_sizeWord, 3u);
    reader.SetBuffers(second, out2);
    reader.SetSizeWord(4);
    ASSERT_EQ(reader.Unpack(), UnpackStatus::Ok);
    EXPECT_EQ(out2, (Bytes{'c', 'c', 'c', 'c'}));
}

// The plain decoder of the format, item by item with every bound tested; the reader's block-copy
// and unchecked paths must agree with it on every stream.
Bytes TextbookLzss(const Bytes& src, size_t length, bool& truncated) {
    Bytes out;
    uint8_t ring[LZSS_RING_SIZE] = {};
    uint32_t r = LZSS_START, flags = 0;
    size_t in = 0;
    truncated = false;
    while (out.size() < length) {
        // OR-ing 0xFF00 into each flag byte turns bit 8 into a counter. After k shifts, bit 8
        // holds original bit 8 + k, which is set for k up to 7 and clear at k = 8. So exactly
        // eight items are read before the next flag byte.
        flags >>= 1;
        if (!(flags & 0x100)) {
            // Every read is checked before it happens. Running out ends the loop, and the length
            // comparison below then sets truncated.
            if (in >= src.size()) break;
            flags = src[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= src.size()) break;
            out.push_back(src[in]);
            ring[r] = src[in++];
            r = (r + 1) & 0xFFF;
        } else {
            if (in + 2 > src.size()) break;
            // Worked: bytes 0xFE, 0xF1 give p = 0xFE | 0xF00 = 0xFFE and n = 1 + 3 = 4. Counts
            // therefore run from 3 to 18, and positions cover the whole 4096-byte ring.
            const uint32_t p = src[in] | ((src[in + 1] & 0xF0u) << 4), n = (src[in + 1] & 0x0Fu) + 3;
            in += 2;
            // Copying one byte at a time and writing each back into the ring lets a reference
            // overlap its own output. The second bound stops the copy partway through a reference
            // once the length is reached.
            for (uint32_t k = 0; k < n && out.size() < length; ++k) {
                const uint8_t x = ring[(p + k) & 0xFFF];
                out.push_back(x);
                ring[r] = x;
                r = (r + 1) & 0xFFF;
            }
        }
    }
    truncated = out.size() < length;
    return out;
}

TEST(PackedReader, LzssAgreesWithThePlainDecoderOnRandomStreams) {
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // References cluster near the write position (short distances overlap what they write) or
        // land anywhere in the ring (wrapping); literals are frequent enough to keep data varied.
        Bytes packed;
        const size_t items = random() % 3000;
        uint32_t r = LZSS_START;
        // r and produced track the decoder's write position and output count, so short references
        // can aim just behind r and lengths can be chosen against what the stream holds.
        size_t produced = 0;
        for (size_t k = 0; k < items; k += 8) {
            const uint8_t flags = static_cast<uint8_t>(random());
            packed.push_back(flags);
            for (int bit = 0; bit < 8 && k + bit < items; ++bit) {
                if (flags & (1 << bit)) {
                    packed.push_back(static_cast<uint8_t>(random() % 4));
                    r = (r + 1) & 0xFFF;
                    ++produced;
                    continue;
                }
                const uint32_t count = random() % 16 + 3;
                // Half the references point 1 to 20 bytes behind the write position and overlap
                // what they copy. The rest point anywhere in the ring, so many copies cross the
                // wrap.
                const uint32_t p = random() % 2 ? (r - 1 - random() % 20) & 0xFFF : random() % LZSS_RING_SIZE;
                packed.push_back(static_cast<uint8_t>(p & 0xFF));
                // The high byte packs bits 8..11 of p into its top nibble and count − 3 into its
                // low nibble, the inverse of the decoder's split.
                packed.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (count - 3)));
                r = (r + count) & 0xFFF;
                produced += count;
            }
        }
        // Lengths short of, equal to and beyond what the stream holds.
        const size_t length = round % 3 == 0   ? produced
                              : round % 3 == 1 ? random() % (produced + 1)
                                               : produced + 5;
        bool truncated = false;
        const Bytes expected = TextbookLzss(packed, length, truncated);
        Bytes dest(length);
        PackedReader reader;
        reader.Prepare(packed, dest, static_cast<uint32_t>(length));
        // The reader and the plain decoder must agree on whether the stream fell short, then on
        // every byte written.
        EXPECT_EQ(reader.Unpack() == UnpackStatus::Truncated, truncated);
        ASSERT_EQ(reader.m_outCount, expected.size());
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
    }
}

// The densest block of `packedBytes` bytes: all fill records of 255, or LZSS groups of eight
// count-18 references with a literal in an odd last byte.
Bytes DensestBlock(PackScheme scheme, size_t packedBytes) {
    Bytes out;
    if (scheme == PackScheme::Stored) return Bytes(packedBytes, 0x5A);
    if (scheme == PackScheme::RunLength) {
        // Each two-byte record fills 255 bytes, so n bytes give 255 × (n / 2). An odd last byte is
        // a fill count without its value and adds nothing.
        for (size_t k = 0; k < packedBytes / 2; ++k)
            out.insert(out.end(), {0xFF, 0x5A});
        if (packedBytes % 2) out.push_back(0x01);  // a fill record without its value byte
        return out;
    }
    // A 17-byte group is a zero flag byte and eight references of 0x00, 0xFF. Each reference has
    // position 0xF00 and count 15 + 3 = 18, so a group yields 144 bytes.
    for (size_t g = 0; g < packedBytes / 17; ++g) {
        out.push_back(0x00);
        for (int k = 0; k < 8; ++k)
            out.insert(out.end(), {0x00, 0xFF});
    }
    // After its flag byte, the remainder holds (rest − 1) / 2 references and, if one byte is left
    // over, a literal whose flag bit is set. rest = 6 gives two references and a flag of 1 << 2 =
    // 4, for 2 × 18 + 1 = 37 bytes. rest = 1 is a lone flag byte and yields nothing.
    if (const size_t rest = packedBytes % 17; rest > 0) {
        const size_t references = (rest - 1) / 2;
        out.push_back(static_cast<uint8_t>((rest - 1) % 2 ? 1u << references : 0u));
        for (size_t k = 0; k < references; ++k)
            out.insert(out.end(), {0x00, 0xFF});
        if ((rest - 1) % 2) out.push_back(0x5A);
    }
    return out;
}

// For every scheme and every size up to 40 bytes, the densest block decodes to the stated maximum
// and comes up short one byte later. So MaxUnpackedLength is tight for these blocks, and
// SizeWordFits accepts and refuses at the same boundary.
TEST(PackedReader, MaxUnpackedLengthIsReachedAndNotExceeded) {
    for (const PackScheme scheme : {PackScheme::Lzss, PackScheme::RunLength, PackScheme::Stored}) {
        for (size_t packedBytes = 0; packedBytes <= 40; ++packedBytes) {
            SCOPED_TRACE("scheme " + std::to_string(static_cast<int>(scheme)) + ", " +
                         std::to_string(packedBytes) + " packed bytes");
            const Bytes packed = DensestBlock(scheme, packedBytes);
            ASSERT_EQ(packed.size(), packedBytes);
            const uint64_t max = MaxUnpackedLength(scheme, packedBytes);
            const uint32_t flag = scheme == PackScheme::RunLength ? PACK_RLE_FLAG
                                  : scheme == PackScheme::Stored  ? PACK_STORED_FLAG
                                                                  : 0;
            // One spare byte, so the max + 1 run fails only for lack of input, never for lack of
            // room.
            Bytes dest(max + 1);
            PackedReader reader;
            reader.Prepare(packed, dest, flag | static_cast<uint32_t>(max));
            EXPECT_EQ(reader.Unpack(), UnpackStatus::Ok);
            reader.Prepare(packed, dest, flag | static_cast<uint32_t>(max + 1));
            EXPECT_EQ(reader.Unpack(), UnpackStatus::Truncated);
            EXPECT_TRUE(SizeWordFits(flag | static_cast<uint32_t>(max), packedBytes));
            EXPECT_FALSE(SizeWordFits(flag | static_cast<uint32_t>(max + 1), packedBytes));
        }
    }
    // Spelled out: 17 LZSS bytes give 8 × 18 = 144, and four run-length bytes give two fills of
    // 255, which is 510.
    EXPECT_EQ(MaxUnpackedLength(PackScheme::Lzss, 17), 144u);
    EXPECT_EQ(MaxUnpackedLength(PackScheme::RunLength, 4), 510u);
}

struct FileCase {
    const char* name;
    Bytes file;
    // The caller's cap on the unpacked length; "OverTheCallersLimit" shows a plausible block
    // refused by it alone.
    uint64_t limit;
    PackedFileStatus status;
    Bytes contents;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class PackedFile : public testing::TestWithParam<FileCase> {};

// out starts non-empty, so each case also shows what UnpackPackedFile leaves there. That is the
// whole block on Ok, nothing on refusal and the bytes decoded so far on Truncated. Every status
// must also have a description.
TEST_P(PackedFile, ChecksTheSizeWordBeforeAllocating) {
    const FileCase& c = GetParam();
    Bytes out = {1, 2, 3};
    EXPECT_EQ(UnpackPackedFile(c.file, out, c.limit), c.status);
    EXPECT_EQ(out, c.contents);
    EXPECT_STRNE(DescribePackedFileStatus(c.status), "");
}

// Files begin with a little-endian size word; "Ok" reads 0x80000005, a run-length block of five
// bytes. "AbsurdSizeWord" has no flag bits, so it is LZSS, and its two packed bytes cannot reach
// that length even with no caller limit. "OverTheCallersLimit" announces nine run-length bytes,
// which two bytes can produce, so only the limit of 8 refuses it. "BlockEndsEarly" announces nine
// bytes, but its records give only three 'A' and three 'B'.
INSTANTIATE_TEST_SUITE_P(
    Files, PackedFile,
    testing::Values(
        FileCase{"Ok",
                 {0x05, 0, 0, 0x80, 0x03, 0x41, 0x00, 0x02, 0x42, 0x43},
                 100,
                 PackedFileStatus::Ok,
                 {0x41, 0x41, 0x41, 0x42, 0x43}},
        FileCase{"EmptyBlock", {0, 0, 0, 0}, 100, PackedFileStatus::Ok, {}},
        FileCase{"ShorterThanItsSizeWord", {0x05, 0, 0}, 100, PackedFileStatus::TooShort, {}},
        // 0x3FFFFFFF bytes announced by two packed bytes: refused before a gigabyte is allocated.
        FileCase{"AbsurdSizeWord",
                 {0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x00},
                 UINT64_MAX,
                 PackedFileStatus::Implausible,
                 {}},
        FileCase{"OverTheCallersLimit", {0x09, 0, 0, 0x80, 0x09, 0x41}, 8, PackedFileStatus::TooLarge, {}},
        FileCase{"BlockEndsEarly",
                 {0x09, 0, 0, 0x80, 0x03, 0x41, 0x03, 0x42},
                 100,
                 PackedFileStatus::Truncated,
                 {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi
