// The packed-block encoders: every method's output decodes with the engine's PackedReader to exactly
// its input, on the inputs that stress an LZSS or run-length encoder; LZSS really compresses; the size
// word and file form are right.
#include "lib/PackedWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/SamplePicture.h"
#include "core/PackedReader.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
    return out;
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

struct InputCase {
    const char* name;
    std::function<Bytes()> make;
};

const InputCase kInputs[] = {
    {"Empty", [] { return Bytes{}; }},
    {"OneByte", [] { return Bytes{0x42}; }},
    {"OneZeroByte", [] { return Bytes{0x00}; }},
    {"TwoBytes",
     [] {
         return Bytes{0x42, 0x43};
     }},
    {"Repeat18", [] { return Bytes(18, 0x61); }},
    {"Repeat19", [] { return Bytes(19, 0x61); }},
    {"Zeros4096", [] { return Bytes(4096, 0); }},
    {"Zeros4097", [] { return Bytes(4097, 0); }},
    {"Zeros10000", [] { return Bytes(10000, 0); }},
    {"Run255And256",
     [] {
         Bytes b(255, 7);
         b.insert(b.end(), 256, 9);
         return b;
     }},
    // A short period: matches overlap the bytes they are writing.
    {"PeriodThree",
     [] {
         Bytes b;
         for (int k = 0; k < 1000; ++k)
             b.push_back(static_cast<uint8_t>("abc"[k % 3]));
         return b;
     }},
    {"PairsOfRepeats",
     [] {
         Bytes b;
         for (int k = 0; k < 600; ++k)
             b.insert(b.end(), 2, static_cast<uint8_t>(k));
         return b;
     }},
    // The same random block again exactly 4096 and 4097 bytes later: the farthest reachable match and
    // one just out of reach.
    {"RepeatAtRingDistance",
     [] {
         Bytes head = RandomBytes(4096, 1);
         Bytes b = head;
         b.insert(b.end(), head.begin(), head.begin() + 100);
         b.push_back(0xEE);
         b.insert(b.end(), head.begin() + 1, head.begin() + 200);
         return b;
     }},
    {"Random", [] { return RandomBytes(20000, 2); }},
    {"RandomSmallAlphabet", [] { return RandomBytes(20000, 3, 3); }},
    {"Text",
     [] {
         std::string s;
         for (int k = 0; k < 300; ++k)
             s += "The quick brown fox " + std::to_string(k * 7 % 13) + " jumps. ";
         return Text(s);
     }},
    {"Picture800x600", [] { return MakeSamplePicture(800, 600, 7); }},
};

struct RoundTripCase {
    const InputCase* input;
    PackMethod method;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.input->name << "/" << PackMethodName(c.method);
}

std::vector<RoundTripCase> AllRoundTrips() {
    std::vector<RoundTripCase> cases;
    for (const auto& input : kInputs) {
        for (const auto method : {PackMethod::Lzss, PackMethod::RunLength, PackMethod::Stored}) {
            cases.push_back({&input, method});
        }
    }
    return cases;
}

Bytes Decode(const PackedBlock& block, UnpackStatus& status) {
    Bytes out(UnpackedLengthOf(block.sizeWord));
    PackedReader reader;
    reader.Prepare(block.bytes, out, block.sizeWord);
    status = reader.Unpack();
    return out;
}

class PackedWriterRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PackedWriterRoundTrip, DecodesToTheExactInput) {
    const Bytes input = GetParam().input->make();
    const auto block = PackBlock(input, GetParam().method);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(SchemeOfSizeWord(block->sizeWord), static_cast<PackScheme>(GetParam().method));
    EXPECT_EQ(UnpackedLengthOf(block->sizeWord), input.size());
    EXPECT_TRUE(SizeWordFits(block->sizeWord, block->bytes.size()));
    UnpackStatus status;
    const Bytes decoded = Decode(*block, status);
    ASSERT_EQ(status, UnpackStatus::Ok);
    // Compare without printing megabytes on failure.
    EXPECT_TRUE(decoded == input) << "decoded output differs from the input";
}

INSTANTIATE_TEST_SUITE_P(Inputs, PackedWriterRoundTrip, testing::ValuesIn(AllRoundTrips()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.input->name) + "_" +
                                    PackMethodName(info.param.method);
                         });

TEST(PackedWriter, LzssCompressesRepetitiveData) {
    const struct {
        const char* name;
        Bytes input;
        size_t atMost;
    } cases[] = {
        // 4096 zeros match the initial ring from the first byte: 228 references of 18 bytes, 29 flags.
        {"zeros", Bytes(4096, 0), 4096 / 18 * 2 + 2 + 4096 / 18 / 8 + 2},
        {"one byte repeated", Bytes(100000, 0x5A), 100000 / 18 * 2 * 9 / 8 + 16},
        {"period 3",
         [] {
             Bytes b;
             for (int k = 0; k < 9000; ++k)
                 b.push_back(static_cast<uint8_t>("xyz"[k % 3]));
             return b;
         }(),
         9000 / 18 * 2 * 9 / 8 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(PackLzss(c.input).size(), c.atMost);
    }
    // A picture of gradients and flat shapes packs to well under half its size.
    const Bytes picture = MakeSamplePicture(800, 600, 7);
    EXPECT_LT(PackLzss(picture).size(), picture.size() / 2);
    // Random bytes cannot shrink; the overhead is one flag byte per eight literals.
    const Bytes noise = RandomBytes(8000, 9);
    EXPECT_LE(PackLzss(noise).size(), noise.size() + noise.size() / 8 + 1);
}

TEST(PackedWriter, RunLengthUsesFillRecordsForRunsAndLiteralRecordsOtherwise) {
    EXPECT_EQ(PackRunLength(Bytes(600, 0x41)), (Bytes{255, 0x41, 255, 0x41, 90, 0x41}));
    EXPECT_EQ(PackRunLength(Bytes{1, 2, 2, 3}), (Bytes{0, 4, 1, 2, 2, 3}));
    EXPECT_EQ(PackRunLength(Bytes{1, 2, 2, 2, 3}), (Bytes{0, 1, 1, 3, 2, 0, 1, 3}));
    // A literal record holds at most 255 bytes.
    Bytes distinct;
    for (int k = 0; k < 300; ++k)
        distinct.push_back(static_cast<uint8_t>(k));
    Bytes expected = {0, 255};
    expected.insert(expected.end(), distinct.begin(), distinct.begin() + 255);
    expected.insert(expected.end(), {0, 45});
    expected.insert(expected.end(), distinct.begin() + 255, distinct.end());
    EXPECT_EQ(PackRunLength(distinct), expected);
    EXPECT_EQ(PackRunLength(Bytes{}), Bytes{});
}

TEST(PackedWriter, SizeWordsCarryTheMethodAndRefuseLengthsThatDoNotFit) {
    EXPECT_EQ(SizeWordFor(PackMethod::Lzss, 5), 5u);
    EXPECT_EQ(SizeWordFor(PackMethod::RunLength, 5), 0x80000005u);
    EXPECT_EQ(SizeWordFor(PackMethod::Stored, 5), 0x40000005u);
    EXPECT_EQ(SizeWordFor(PackMethod::Lzss, 0x3FFFFFFF), 0x3FFFFFFFu);
    EXPECT_EQ(SizeWordFor(PackMethod::Lzss, 0x40000000), std::nullopt);
    EXPECT_EQ(SizeWordFor(PackMethod::Stored, 0x40000000), std::nullopt);
    EXPECT_EQ(SizeWordFor(PackMethod::RunLength, 0x7FFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(SizeWordFor(PackMethod::RunLength, 0x80000000ull), std::nullopt);
}

TEST(PackedWriter, TheFileFormIsALittleEndianSizeWordThenTheBlock) {
    const Bytes input = Text("hello hello hello hello");
    const auto file = MakePackedFile(input, PackMethod::RunLength);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(Bytes(file->begin(), file->begin() + 4), (Bytes{23, 0, 0, 0x80}));
    EXPECT_EQ(Bytes(file->begin() + 4, file->end()), PackRunLength(input));
    Bytes back;
    ASSERT_EQ(UnpackPackedFile(*file, back, 1000), PackedFileStatus::Ok);
    EXPECT_EQ(back, input);
}

TEST(PackedWriter, MethodNamesRoundTrip) {
    for (const auto method : {PackMethod::Lzss, PackMethod::RunLength, PackMethod::Stored}) {
        EXPECT_EQ(ParsePackMethod(PackMethodName(method)), method);
    }
    EXPECT_EQ(ParsePackMethod("zip"), std::nullopt);
}

}  // namespace
}  // namespace tsumugi::tool
