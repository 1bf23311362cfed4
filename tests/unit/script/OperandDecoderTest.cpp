// The bounds-checked decoder: every error case with the offset it names, conditions, jump tables,
// the completion reads of suspending instructions, message items, and random bytes at every offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/OperandDecoder.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds images little-endian: W(0x1234) appends 0x34 and then 0x12, and D appends its low word
// first. S appends the text followed by a NUL, so S("BG") takes three bytes. Every offset in the
// cases below is counted on these sizes.
struct Encoder {
    Bytes bytes;
    Encoder& B(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Encoder& W(uint16_t w) { return B(static_cast<uint8_t>(w)).B(static_cast<uint8_t>(w >> 8)); }
    Encoder& D(uint32_t d) { return W(static_cast<uint16_t>(d)).W(static_cast<uint16_t>(d >> 16)); }
    Encoder& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Encoder& S(const std::string& s) { return Text(s).B(0); }
};

struct ErrorCase {
    const char* name;
    Bytes image;
    // Where decoding starts. The failure must report it back as instructionOffset, even when the
    // byte that fails lies further on.
    size_t offset;
    DecodeError error;
    size_t failingAt;  // the offset the failure names
};

std::vector<ErrorCase> ErrorCases() {
    return {
        {"empty image", {}, 0, DecodeError::OpcodeCut, 0},
        {"one byte left for the opcode", {43}, 0, DecodeError::OpcodeCut, 0},
        {"offset past the end", {43, 0}, 5, DecodeError::OpcodeCut, 5},
        {"opcode 0", Encoder().W(0).bytes, 0, DecodeError::UnknownOpcode, 0},
        {"opcode 239", Encoder().W(239).bytes, 0, DecodeError::UnknownOpcode, 0},
        {"opcode 0xFFFF", Encoder().W(0xFFFF).bytes, 0, DecodeError::UnknownOpcode, 0},
        {"undefined opcode 2", Encoder().W(2).W(0).bytes, 0, DecodeError::UndefinedOpcode, 0},
        {"undefined opcode 238", Encoder().W(238).bytes, 0, DecodeError::UndefinedOpcode, 0},
        {"word operand cut", Encoder().W(39).B(1).bytes, 0, DecodeError::OperandCut, 2},
        {"word operand missing", Encoder().W(39).bytes, 0, DecodeError::OperandCut, 2},
        {"target cut", Encoder().W(43).B(1).B(2).B(3).bytes, 0, DecodeError::OperandCut, 2},
        {"string without NUL", Encoder().W(102).Text("abc").bytes, 0, DecodeError::StringUnterminated, 2},
        {"dword after a string cut", Encoder().W(44).S("BG").D(0).W(1).bytes, 0, DecodeError::OperandCut, 9},
        {"last operand of a later instruction", Encoder().W(39).W(1).W(64).W(3).B(4).bytes, 4,
         DecodeError::OperandCut, 8},
        {"string list count beyond the image", Encoder().W(82).W(5).S("a").S("b").bytes, 0,
         DecodeError::CountTooLarge, 2},
        {"string list runs out of strings", Encoder().W(82).W(3).S("a").Text("bc").bytes, 0,
         DecodeError::StringUnterminated, 6},
        {"jump table count 0xFFFF", Encoder().W(161).W(1).W(0xFFFF).D(0).bytes, 0, DecodeError::CountTooLarge,
         4},
        {"jump table one byte short", Encoder().W(161).W(1).W(2).D(0).W(0).B(0).bytes, 0,
         DecodeError::CountTooLarge, 4},
        {"message count beyond the image", Encoder().W(81).W(9).S("M").bytes, 0, DecodeError::CountTooLarge,
         2},
        {"message item without NUL", Encoder().W(81).W(2).S("N1").Text("M").bytes, 0,
         DecodeError::StringUnterminated, 7},
        {"voice item without its clip offset", Encoder().W(81).W(1).S("V01").W(3).W(0).bytes, 0,
         DecodeError::OperandCut, 10},
        {"lower-case voice item without operands", Encoder().W(81).W(1).S("v").bytes, 0,
         DecodeError::OperandCut, 6},
        {"ending picture without its end word", Encoder().W(147).W(0).S("ED").W(5).bytes, 0,
         DecodeError::OperandCut, 9},
        {"completion variable cut", Encoder().W(112).W(1).W(1).W(1).W(1).W(1).W(1).B(0).bytes, 0,
         DecodeError::OperandCut, 14},
    };
}

// Each case must match three things: the error, the offset of the byte that could not be read, and
// the offset of the instruction that byte belongs to. SCOPED_TRACE names the case when any of them
// differs.
TEST(OperandDecoderTest, BadBytesGiveTheErrorAndTheOffsetWhereTheyFail) {
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.name);
        const DecodeResult r = DecodeInstruction(c.image, c.offset);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.failure.error, c.error);
        EXPECT_EQ(r.failure.offset, c.failingAt);
        EXPECT_EQ(r.failure.instructionOffset, c.offset);
    }
}

// Offset 4 holds opcode 82, and its count of 40 sits at 6..7. Only "a" and its NUL follow, which
// is where "the 2 that remain" comes from. Offsets print as six hex digits. The message for the
// undefined opcode carries no name in parentheses.
TEST(OperandDecoderTest, FailureMessagesNameTheOffsetTheOpcodeAndTheCause) {
    const Bytes image = Encoder().W(39).W(1).W(82).W(40).S("a").bytes;
    const DecodeResult r = DecodeInstruction(image, 4);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(
        r.failure.Message(),
        "offset 0x000004: opcode 82 (choices): the count 40 at 0x000006 needs more bytes than the 2 that "
        "remain");
    const DecodeResult undefined = DecodeInstruction(Encoder().W(40).bytes, 0);
    EXPECT_EQ(undefined.failure.Message(), "offset 0x000000: opcode 40 is undefined");
}

struct ConditionCase {
    const char* name;
    Bytes image;  // opcode 66 and what follows
    std::vector<uint16_t> terms;
    // Bytes the whole instruction takes, opcode word included: three terms give 2 + 3 × 2 = 8.
    size_t length;
};

// The condition is always a single operand, however many words it spans. It stops at the first
// word without bit 15 (opcode 43 is 0x002B), at the end of the image, or before a lone trailing
// byte that cannot form a word. Bit 14 does not end it, so 0xC007 is still a term. A word of
// 0x7FFF right after the opcode gives an empty condition of length 2 rather than an error.
TEST(OperandDecoderTest, AConditionIsTheRunOfWordsWithBit15Set) {
    const ConditionCase cases[] = {
        {"ended by the next opcode",
         Encoder().W(66).W(0x8005).W(0x8012).W(0x8003).W(43).D(0).bytes,
         {0x8005, 0x8012, 0x8003},
         8},
        {"ended by the end of the image",
         Encoder().W(66).W(0x8005).W(0x8008).W(0x8006).bytes,
         {0x8005, 0x8008, 0x8006},
         8},
        {"an odd last byte is not a term", Encoder().W(66).W(0x8005).B(0x80).bytes, {0x8005}, 4},
        {"empty: the next word lacks bit 15", Encoder().W(66).W(0x7FFF).bytes, {}, 2},
        {"value words with bit 14",
         Encoder().W(66).W(0x8005).W(0x8016).W(0xC007).W(0).bytes,
         {0x8005, 0x8016, 0xC007},
         8},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult r = DecodeInstruction(c.image, 0);
        ASSERT_TRUE(r.Ok()) << r.failure.Message();
        EXPECT_EQ(r.instruction->length, c.length);
        ASSERT_EQ(r.instruction->operands.size(), 1u);
        const DecodedOperand& op = r.instruction->operands[0];
        EXPECT_EQ(op.kind, OperandKind::Condition);
        std::vector<uint16_t> terms;
        for (size_t i = 0; i < op.TermCount(); ++i)
            terms.push_back(op.Term(i));
        EXPECT_EQ(terms, c.terms);
    }
}

// Opcode 162, variable 7 and count 3 take six bytes, and three dword targets follow at 6, 10 and
// 14. That makes the length 18, and the trailing opcode 150 is not part of it. Targets come back
// exactly as read, 0xFFFFFFFF included, with no check against the image size. A count of 0 is
// accepted and yields a six-byte instruction.
TEST(OperandDecoderTest, JumpTablesListTheirTargetsAfterTheCount) {
    const Bytes image = Encoder().W(162).W(7).W(3).D(0x10).D(0xFFFFFFFF).D(6).W(150).bytes;
    const DecodeResult r = DecodeInstruction(image, 0);
    ASSERT_TRUE(r.Ok()) << r.failure.Message();
    EXPECT_EQ(r.instruction->length, 6u + 12u);
    const auto& ops = r.instruction->operands;
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].kind, OperandKind::Var);
    EXPECT_EQ(ops[0].value, 7u);
    EXPECT_EQ(ops[1].kind, OperandKind::Count);
    EXPECT_EQ(ops[1].value, 3u);
    const uint32_t targets[] = {0x10, 0xFFFFFFFF, 6};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ops[2 + i].kind, OperandKind::Target);
        EXPECT_EQ(ops[2 + i].value, targets[i]);
        EXPECT_EQ(ops[2 + i].offset, 6 + 4 * i);
    }
    const DecodeResult empty = DecodeInstruction(Encoder().W(161).W(1).W(0).bytes, 0);
    ASSERT_TRUE(empty.Ok());
    EXPECT_EQ(empty.instruction->length, 6u);
}

// Image layout: opcode 39 at 0 with word 5 at 2, then opcode 104 at 4 with 61 at 6 and 62 at 8,
// then opcode 44 at 10. Decoding at 4 sets completionOffset to 8, where the completion word
// starts. End is still 10, so the first step's length covers both reads.
TEST(OperandDecoderTest, SuspendingInstructionsReportWhereTheirCompletionOperandsStart) {
    // 104: a variable read at first, a variable read on completion.
    const Bytes image = Encoder().W(39).W(5).W(104).W(61).W(62).W(44).bytes;
    const DecodeResult r = DecodeInstruction(image, 4);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.instruction->completionOffset, 8u);
    EXPECT_EQ(r.instruction->End(), 10u);
    // operands[1] is the word at 8, and it is the only one flagged as a completion operand.
    EXPECT_FALSE(r.instruction->operands[0].completion);
    EXPECT_TRUE(r.instruction->operands[1].completion);

    // The dispatcher's second step: only the completion variable, read where the first step stopped.
    const DecodeResult done = DecodeCompletionOperands(image, 8, 104);
    ASSERT_TRUE(done.Ok());
    ASSERT_EQ(done.instruction->operands.size(), 1u);
    EXPECT_EQ(done.instruction->operands[0].value, 62u);
    EXPECT_EQ(done.instruction->End(), 10u);

    // At 11 only one byte of the image remains, which is too few for the completion word.
    const DecodeResult cut = DecodeCompletionOperands(image, 11, 104);
    EXPECT_FALSE(cut.Ok());
    EXPECT_EQ(cut.failure.error, DecodeError::OperandCut);
    // Opcode 2 is undefined, so the second step fails even though offset 0 lies inside the image.
    EXPECT_FALSE(DecodeCompletionOperands(image, 0, 2).Ok());

    // Without a split the completion offset is the end, and there is nothing to read on completion.
    const DecodeResult plain = DecodeInstruction(image, 0);
    EXPECT_EQ(plain.instruction->completionOffset, plain.instruction->End());
    // Opcode 39 has no completion operands, so the second step succeeds with a zero-length
    // instruction.
    const DecodeResult none = DecodeCompletionOperands(image, 2, 39);
    ASSERT_TRUE(none.Ok());
    EXPECT_EQ(none.instruction->length, 0u);
}

// Layout: "N1" and its NUL at 0..2, "v0203" and its NUL at 3..8, archive word 36 at 9..10 and clip
// offset 0x12345678 at 11..14. Then come an empty item at 15, "V" and its NUL at 16..17, and a
// word at 18..19. A voice item's length covers its text, NUL, word and dword: 6 + 2 + 4 = 12. The
// archive comes from the word operand, not from the digits in the text.
TEST(OperandDecoderTest, MessageItemsAreReadOneAtATimeWithTheirVoiceOperands) {
    const Bytes image = Encoder().S("N1").S("v0203").W(36).D(0x12345678).S("").S("V").W(1).bytes;
    const MessageItemResult speaker = DecodeMessageItem(image, 0);
    ASSERT_TRUE(speaker.Ok());
    EXPECT_FALSE(speaker.item->voice);
    EXPECT_EQ(speaker.item->length, 3u);

    const MessageItemResult voice = DecodeMessageItem(image, 3);
    ASSERT_TRUE(voice.Ok());
    EXPECT_TRUE(voice.item->voice);
    EXPECT_EQ(voice.item->archive, 36);
    EXPECT_EQ(voice.item->clipOffset, 0x12345678u);
    EXPECT_EQ(voice.item->length, 6u + 6u);

    const MessageItemResult empty = DecodeMessageItem(image, 15);
    ASSERT_TRUE(empty.Ok());
    EXPECT_TRUE(empty.item->text.empty());
    EXPECT_FALSE(empty.item->voice);

    // The upper-case voice item has its archive word at 18 but no bytes for the clip offset at 20.
    // The failure therefore names 20, not the item's start at 16.
    const MessageItemResult cut = DecodeMessageItem(image, 16);
    ASSERT_FALSE(cut.Ok());
    EXPECT_EQ(cut.failure.error, DecodeError::OperandCut);
    EXPECT_EQ(cut.failure.offset, 20u);
    // An offset beyond the image fails instead of reading outside it.
    EXPECT_FALSE(DecodeMessageItem(image, image.size() + 1).Ok());
}

TEST(OperandDecoderTest, RandomBytesDecodeWithinTheImageAtEveryOffset) {
    // Bytes biased toward defined opcodes, NULs and condition words, so most paths are reached; every
    // decoded instruction and operand must lie inside the image.
    std::mt19937 rng(20240611);
    size_t decoded = 0;
    for (int round = 0; round < 300; ++round) {
        // Images of 0 to 95 bytes; the empty image reaches only the failure path.
        Bytes image(rng() % 96);
        for (auto& b : image) {
            // Of eight outcomes, three give a byte from 1 to 238 and two give a NUL. One gives
            // 0x80, the high byte of a condition word, and the last two give any byte.
            const uint32_t r = rng() % 8;
            b = r < 3   ? static_cast<uint8_t>(1 + rng() % 238)
                : r < 5 ? 0
                : r < 6 ? 0x80
                        : static_cast<uint8_t>(rng());
        }
        // The offset runs up to image.size() inclusive, so decoding right at the end is tried too.
        // Failed decodes are skipped, since only successful ones have bounds to check.
        for (size_t offset = 0; offset <= image.size(); ++offset) {
            const DecodeResult r = DecodeInstruction(image, offset);
            if (!r.Ok()) continue;
            ++decoded;
            ASSERT_LE(r.instruction->End(), image.size());
            for (const DecodedOperand& op : r.instruction->operands) {
                ASSERT_LE(op.offset + op.size, r.instruction->End());
                // Operands start after the two-byte opcode, never on it.
                ASSERT_GE(op.offset, offset + 2);
            }
        }
    }
    // Guards the bias. If few offsets decoded, the bounds checks above would prove little.
    EXPECT_GT(decoded, 1000u);
}

}  // namespace
}  // namespace tsumugi
