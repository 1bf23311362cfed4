// The opcode table: every number 1..238 classified, the undefined numbers, mnemonic lookup, the
// suspension split, and the layouts of representative opcodes checked against hand-encoded bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/OpcodeTable.h"
#include "core/OperandDecoder.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// The table is usable at compile time, which is what lets a dispatcher check itself against it.
static_assert(GetOpcodeInfo(44).layout == "sddwwwwv");
// Opcode 112 has seven operand letters and reads six of them on its first run; kSplits checks the
// same split at run time.
static_assert(GetOpcodeInfo(112).FirstRunLetterCount() == 6);
// 0 and 239 sit just outside the 1..238 range, and 0xFFFF checks that a full 16-bit opcode word is
// refused as well.
static_assert(!IsDefinedOpcode(0) && !IsDefinedOpcode(239) && !IsDefinedOpcode(0xFFFF));

// There are 22 numbers inside 1..238 with no entry, which leaves 216 defined opcodes, the count
// the mnemonic test expects.
const std::set<int> kUndefined = {2,  3,   4,   30,  31,  40,  80,  84,  85,  86,  88,
                                  94, 115, 133, 140, 168, 186, 189, 190, 191, 237, 238};

// Requiring info.number to equal n makes every lookup return the entry for the number asked, not a
// neighbour.
TEST(OpcodeTableTest, EveryNumberIsDefinedExactlyWhenNotInTheUndefinedList) {
    for (int n = 1; n <= 238; ++n) {
        SCOPED_TRACE(n);
        const OpcodeInfo& info = GetOpcodeInfo(n);
        EXPECT_EQ(info.number, n);
        EXPECT_EQ(info.Defined(), kUndefined.count(n) == 0);
        // An undefined entry must carry no layout and no suspension.
        if (!info.Defined()) {
            EXPECT_TRUE(info.layout.empty());
            EXPECT_EQ(info.suspension, Suspension::None);
        }
    }
    // Numbers outside the table still return an entry, one reported as undefined; 0x10000 is past
    // any value a 16-bit opcode word can hold.
    EXPECT_FALSE(GetOpcodeInfo(0).Defined());
    EXPECT_FALSE(GetOpcodeInfo(239).Defined());
    EXPECT_FALSE(GetOpcodeInfo(0x10000).Defined());
}

// The loop is a round trip from each defined number to its mnemonic and back again.
TEST(OpcodeTableTest, EveryMnemonicFindsItsOwnOpcode) {
    size_t defined = 0;
    for (int n = 1; n <= 238; ++n) {
        const OpcodeInfo& info = GetOpcodeInfo(n);
        if (!info.Defined()) continue;
        ++defined;
        SCOPED_TRACE(std::string(info.mnemonic));
        // If two opcodes shared a mnemonic, the lookup could return only one of them, so this
        // check also requires every mnemonic to be distinct.
        EXPECT_EQ(FindOpcodeByMnemonic(info.mnemonic), n);
    }
    // 238 - 22 = 216, so every number outside kUndefined was visited as defined.
    EXPECT_EQ(defined, 238u - kUndefined.size());
    // A miss tests false; an empty name or one in the wrong case finds nothing.
    EXPECT_FALSE(FindOpcodeByMnemonic(""));
    EXPECT_FALSE(FindOpcodeByMnemonic("BG"));  // mnemonics are matched exactly, lower case
    EXPECT_FALSE(FindOpcodeByMnemonic("nosuch"));
}

// Each row gives the expected suspension class, the operand letters read on the first run, and the
// total; letters minus firstRun are the ones the completion reads.
struct SplitCase {
    int opcode;
    Suspension suspension;
    size_t firstRun;  // letters read on the first run
    size_t letters;
};

// The instructions that suspend, and where their operands split; a few that do not, for contrast.
const SplitCase kSplits[] = {
    {112, Suspension::Always, 6, 7},  {113, Suspension::Always, 6, 7},   {104, Suspension::Always, 1, 2},
    {109, Suspension::Always, 1, 2},  {206, Suspension::Always, 1, 2},   {103, Suspension::Always, 0, 1},
    {106, Suspension::Always, 0, 1},  {110, Suspension::Always, 0, 1},   {205, Suspension::Always, 0, 1},
    {15, Suspension::Always, 0, 0},   {32, Suspension::Always, 0, 0},    {233, Suspension::Always, 0, 0},
    {5, Suspension::Sometimes, 0, 4}, {70, Suspension::Sometimes, 0, 0}, {93, Suspension::Sometimes, 0, 0},
    {81, Suspension::PerPage, 1, 1},  {44, Suspension::None, 8, 8},      {163, Suspension::None, 3, 3},
};

TEST(OpcodeTableTest, SuspendingInstructionsSplitTheirOperandsWhereTheCompletionReadsThem) {
    // The loop counts every non-None suspension in the table. That count must equal the 16
    // non-None rows of kSplits, so an opcode that newly suspends fails here until it gets its own
    // row.
    size_t suspending = 0;
    for (int n = 1; n <= 238; ++n)
        suspending += GetOpcodeInfo(n).suspension != Suspension::None;
    EXPECT_EQ(suspending, 16u);  // every suspending instruction is in the table below
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(c.opcode);
        const OpcodeInfo& info = GetOpcodeInfo(c.opcode);
        EXPECT_EQ(info.suspension, c.suspension);
        EXPECT_EQ(info.FirstRunLetterCount(), c.firstRun);
        EXPECT_EQ(info.LetterCount(), c.letters);
    }
}

// Little-endian byte builder for hand-encoded instructions.
struct Encoder {
    Bytes bytes;
    // The low byte goes first: W(0x8007) pushes 0x07 and then 0x80.
    Encoder& W(uint16_t w) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        return *this;
    }
    // D(0x1234) pushes 34 12 00 00, low byte first like W.
    Encoder& D(uint32_t d) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(d >> (8 * i)));
        return *this;
    }
    // Each string ends with one NUL, so S("") adds a single zero byte.
    Encoder& S(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
};

// Only one of value and text is compared, chosen by kind: text for String, value for every other
// kind.
struct Expected {
    OperandKind kind;
    uint32_t value;    // numbers
    std::string text;  // strings
};

struct LayoutCase {
    const char* name;
    Bytes bytes;  // one instruction, hand-encoded from its documented operand list
    std::vector<Expected> operands;
};

Expected N(OperandKind kind, uint32_t value) {
    return {kind, value, {}};
}
Expected Str(const std::string& text) {
    return {OperandKind::String, 0, text};
}

// Each case holds one instruction with its operands in decode order. In the 44 case, D(-600) comes
// back as the unsigned 0xFFFFFDA8. The two 147 cases show that an index of 255 drops the last
// word, and in the 81 case only the V item is followed by an archive word and an offset dword.
std::vector<LayoutCase> LayoutCases() {
    using K = OperandKind;
    return {
        {"44 background: s, d x, d y, w, w, w duration, w wait kind, v",
         Encoder().W(44).S("BG01").D(0).D(static_cast<uint32_t>(-600)).W(0).W(0).W(255).W(1).W(7).bytes,
         {Str("BG01"), N(K::Dword, 0), N(K::Dword, 0xFFFFFDA8), N(K::Word, 0), N(K::Word, 0), N(K::Word, 255),
          N(K::Word, 1), N(K::Var, 7)}},
        {"53 whole scene: 4 s, 5 w, v",
         Encoder().W(53).S("A").S("B").S("C").S("BG").W(3).W(1).W(2).W(255).W(4).W(9).bytes,
         {Str("A"), Str("B"), Str("C"), Str("BG"), N(K::Word, 3), N(K::Word, 1), N(K::Word, 2),
          N(K::Word, 255), N(K::Word, 4), N(K::Var, 9)}},
        {"43 jump: d target", Encoder().W(43).D(0x1234).bytes, {N(K::Target, 0x1234)}},
        {"157 set: v, x", Encoder().W(157).W(10).W(0x8007).bytes, {N(K::Var, 10), N(K::Value, 0x8007)}},
        {"141 voice test: w, w, w, d",
         Encoder().W(141).W(1).W(2).W(5).D(0x12345).bytes,
         {N(K::Word, 1), N(K::Word, 2), N(K::Word, 5), N(K::Dword, 0x12345)}},
        {"98 free text: w, w, w, s",
         Encoder().W(98).W(0).W(120).W(80).S("T").bytes,
         {N(K::Word, 0), N(K::Word, 120), N(K::Word, 80), Str("T")}},
        {"134 title layout: s, s, 7 w",
         Encoder().W(134).S("T").S("B").W(1).W(4).W(16).W(20).W(320).W(60).W(100).bytes,
         {Str("T"), Str("B"), N(K::Word, 1), N(K::Word, 4), N(K::Word, 16), N(K::Word, 20), N(K::Word, 320),
          N(K::Word, 60), N(K::Word, 100)}},
        {"112 choice: 6 w, then v",
         Encoder().W(112).W(1).W(1).W(0).W(0).W(0).W(0).W(40).bytes,
         {N(K::Word, 1), N(K::Word, 1), N(K::Word, 0), N(K::Word, 0), N(K::Word, 0), N(K::Word, 0),
          N(K::Var, 40)}},
        {"82 choice texts: w n, n s",
         Encoder().W(82).W(2).S("yes").S("no").bytes,
         {N(K::Count, 2), Str("yes"), Str("no")}},
        {"161 computed jump: v, w n, n d",
         Encoder().W(161).W(3).W(2).D(0x10).D(0x20).bytes,
         {N(K::Var, 3), N(K::Count, 2), N(K::Target, 0x10), N(K::Target, 0x20)}},
        {"81 message: w n, items; a V item is followed by w archive, d offset",
         Encoder().W(81).W(3).S("N1").S("V0101").W(3).D(0x1F40).S("M").bytes,
         {N(K::Count, 3), Str("N1"), Str("V0101"), N(K::VoiceArchive, 3), N(K::VoiceOffset, 0x1F40),
          Str("M")}},
        {"147 ending picture: w index, s, w, w",
         Encoder().W(147).W(0).S("ED").W(1).W(9).bytes,
         {N(K::Word, 0), Str("ED"), N(K::Word, 1), N(K::Word, 9)}},
        {"147 ending picture with index 255: w, s, w",
         Encoder().W(147).W(255).S("").W(0).bytes,
         {N(K::Word, 255), Str(""), N(K::Word, 0)}},
        {"5 movie: s, w, w, w",
         Encoder().W(5).S("OP").W(0).W(0).W(30).bytes,
         {Str("OP"), N(K::Word, 0), N(K::Word, 0), N(K::Word, 30)}},
        {"60 prepared scene with fields: s, 10 w, v",
         Encoder().W(60).S("B").W(1).W(2).W(3).W(4).W(5).W(6).W(7).W(8).W(9).W(10).W(11).bytes,
         {Str("B"), N(K::Word, 1), N(K::Word, 2), N(K::Word, 3), N(K::Word, 4), N(K::Word, 5), N(K::Word, 6),
          N(K::Word, 7), N(K::Word, 8), N(K::Word, 9), N(K::Word, 10), N(K::Var, 11)}},
    };
}

TEST(OpcodeTableTest, RepresentativeLayoutsReadExactlyTheirHandEncodedBytes) {
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        // Trailing bytes of another instruction must not be consumed.
        Bytes image = c.bytes;
        // This appends the word 77 as the start of a following instruction. A decoder that read
        // past its layout would take these bytes, and the length check below would then fail.
        image.push_back(77);
        image.push_back(0);
        const DecodeResult r = DecodeInstruction(image, 0);
        ASSERT_TRUE(r.Ok()) << r.failure.Message();
        // The length must cover exactly the hand-encoded bytes: the opcode word plus every
        // operand.
        EXPECT_EQ(r.instruction->length, c.bytes.size());
        ASSERT_EQ(r.instruction->operands.size(), c.operands.size());
        for (size_t i = 0; i < c.operands.size(); ++i) {
            SCOPED_TRACE(i);
            const DecodedOperand& op = r.instruction->operands[i];
            EXPECT_EQ(op.kind, c.operands[i].kind);
            // Strings are compared by their bytes without the NUL; every other kind is compared by
            // its decoded number.
            if (op.kind == OperandKind::String) {
                EXPECT_EQ(std::string(op.bytes.begin(), op.bytes.end()), c.operands[i].text);
            } else {
                EXPECT_EQ(op.value, c.operands[i].value);
            }
        }
    }
}

TEST(OpcodeTableTest, EveryDefinedOpcodeDecodesASmallestEncodingOfItsLayout) {
    // Built from the letters alone: words and dwords zero, strings empty, counts zero, and a condition
    // of one term. Any letter the decoder read differently would change the length or fail.
    for (int n = 1; n <= 238; ++n) {
        const OpcodeInfo& info = GetOpcodeInfo(n);
        if (!info.Defined()) continue;
        SCOPED_TRACE(std::string(info.mnemonic));
        Encoder e;
        // The opcode word comes first, then one minimal encoding for each letter.
        e.W(static_cast<uint16_t>(n));
        // LetterCount covers both runs of a suspending instruction, so the bytes hold the whole
        // instruction.
        for (size_t i = 0; i < info.LetterCount(); ++i) {
            switch (info.Letter(i)) {
                case 'w':
                case 'v':
                case 'x':
                    e.W(0);
                    break;
                case 'd':
                case 't':
                    e.D(0);
                    break;
                case 's':
                    e.S("");
                    break;
                case 'c':
                    e.W(0x8001);
                    break;
                case 'T':
                case 'L':
                case 'M':
                    e.W(0);
                    break;
                case 'E':
                    e.S("").W(0).W(0);
                    break;  // index 0 before it: the long form
                // An unknown letter fails the test, so any letter added to the layouts has to be
                // given an encoding here.
                default:
                    FAIL() << "letter " << info.Letter(i);
            }
        }
        const DecodeResult r = DecodeInstruction(e.bytes, 0);
        ASSERT_TRUE(r.Ok()) << r.failure.Message();
        // The decoded length must equal the bytes the letters produced. A letter read with a
        // different width, or an extra read, would show up here as a wrong length.
        EXPECT_EQ(r.instruction->length, e.bytes.size());
    }
}

}  // namespace
}  // namespace tsumugi
