// The scenario assembler and disassembler: a source using every defined instruction (AllOpcodes.tsa,
// beside this file) survives source -> bytes -> source -> bytes unchanged; conditions in both forms;
// labels; Shift-JIS strings and escapes; error messages with their lines; and a few thousand seeded
// random byte streams that disassemble to source assembling back to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lib/Assembler.h"
#include "lib/ConditionSyntax.h"
#include "lib/Disassembler.h"
#include "core/OperandDecoder.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

std::string ErrorsOf(const AssembleResult& r) {
    std::string text;
    for (const auto& e : r.errors)
        text += FormatAsmError(e, "src") + "\n";
    return text;
}

Bytes AssembleOk(const std::string& source) {
    const AssembleResult r = Assemble(source);
    EXPECT_TRUE(r.Ok()) << ErrorsOf(r) << "in:\n" << source;
    return r.bytes;
}

Bytes Words(std::initializer_list<uint16_t> words) {
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

std::string ReadSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Source -> bytes -> source -> bytes, and the second disassembly equals the first.
void ExpectRoundTrip(const Bytes& bytes) {
    const std::string text = Disassemble(bytes);
    const AssembleResult again = Assemble(text);
    ASSERT_TRUE(again.Ok()) << ErrorsOf(again) << "in:\n" << text;
    ASSERT_EQ(again.bytes, bytes) << text;
    EXPECT_EQ(Disassemble(again.bytes), text);
}

TEST(AssemblerTest, EveryDefinedInstructionSurvivesTheRoundTrip) {
    const std::string source = ReadSource(TSUMUGI_TEST_SOURCE_DIR "/unit/tools/AllOpcodes.tsa");
    ASSERT_FALSE(source.empty());
    const Bytes bytes = AssembleOk(source);

    // The source really uses every defined opcode: walk the instructions it assembled to.
    std::set<uint16_t> seen;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const DecodeResult r = DecodeInstruction(bytes, pos);
        if (!r.Ok()) break;  // the data directives at the end
        seen.insert(r.instruction->opcode);
        pos = r.instruction->End();
    }
    for (uint16_t n = kFirstOpcode; n <= kLastOpcode; ++n) {
        if (!IsDefinedOpcode(n)) continue;
        EXPECT_TRUE(seen.count(n)) << "opcode " << n << " is not used by AllOpcodes.tsa";
    }
    ExpectRoundTrip(bytes);
    // Offsets are comments only: the source without them assembles to the same bytes.
    DisassembleOptions bare;
    bare.offsets = false;
    const AssembleResult plain = Assemble(Disassemble(bytes, bare));
    EXPECT_TRUE(plain.Ok());
    EXPECT_EQ(plain.bytes, bytes);
}

TEST(AssemblerTest, InstructionsAssembleToTheirDocumentedEncoding) {
    struct Case {
        const char* source;
        Bytes bytes;
    };
    const Case cases[] = {
        {"bg \"BG01\", 0, -600, 0, 0, 255, 1, v5",
         Concat({Words({44}), Text("BG01"), Words({0, 0, 0xFDA8, 0xFFFF, 0, 0, 255, 1, 5})})},
        {"set v10, v11\nadd v10, 0x7FFF", Words({157, 10, 0x800B, 151, 10, 0x7FFF})},
        {"msg \"N1\", \"V0101\"(3, 0x1F40), \"M\"",
         Concat({Words({81, 3}), Text("N1"), Text("V0101"), Words({3, 0x1F40, 0}), Text("M")})},
        {"msg", Words({81, 0})},
        {"choices \"a\",\n   \"b\"", Concat({Words({82, 2}), Text("a"), Text("b")})},
        {"endpicture 255, \"\", 7", Concat({Words({147, 255}), Text(""), Words({7})})},
        {"endpicture 2, \"ED\", 1, 9", Concat({Words({147, 2}), Text("ED"), Words({1, 9})})},
        {"call -1", Words({42, 0xFFFF, 0xFFFF})},
        {"choose 1, 1, 0, 0, 0, 0, v40", Words({112, 1, 1, 0, 0, 0, 0, 40})},
        {".byte 1, -1, 0xFF\n.word -2\n.dword 0x12345678\n.string \"ab\", \"\"",
         Concat({{1, 0xFF, 0xFF}, Words({0xFFFE, 0x5678, 0x1234}), Text("ab"), Text("")})},
        {"MsgNo 3 ; mnemonics in any case", Words({39, 3})},
        {"\xEF\xBB\xBFmsgno 4\r\nmsgno 5\r\n", Words({39, 4, 39, 5})},  // a byte-order mark and CR LF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(AssembleOk(c.source), c.bytes);
    }
}

struct ConditionCase {
    const char* text;  // as the disassembler writes it
    std::vector<uint16_t> words;
};

// Readable forms, including the machine's edge cases: negation on the connector after its operand,
// a constant right side, a variable right side (bit 14).
const ConditionCase kReadable[] = {
    {"!v5 && v6", {0x8005, 0x8008, 0x8006}},
    {"v5 == 3", {0x8005, 0x8012, 0x8003}},
    {"v5 <= v7", {0x8005, 0x8016, 0xC007}},
    {"v5", {0x8005}},
    {"v5 == 3 && !v6 || v7 <= v9", {0x8005, 0x8012, 0x8003, 0x8000, 0x8006, 0x8009, 0x8007, 0x8016, 0xC009}},
    {"!(v1 > 2) || v3 != v16383", {0x8001, 0x8013, 0x8002, 0x8009, 0x8003, 0x8017, 0xFFFF}},
    {"v32767 >= 16383 && v0 < 0", {0xFFFF, 0x8015, 0xBFFF, 0x8000, 0x8000, 0x8014, 0x8000}},
};

// Lists only the raw form can hold.
const ConditionCase kRawOnly[] = {
    {"[]", {}},
    {"[0x8005, 0x8019, 0x8003]", {0x8005, 0x8019, 0x8003}},  // operator code 9
    {"[0x8005, 0x8011, 0x8003]", {0x8005, 0x8011, 0x8003}},  // operator code 1
    {"[0x8005, 0x8032, 0x8003]", {0x8005, 0x8032, 0x8003}},  // stray bit 5 on the operator
    {"[0x8005, 0x8002, 0x8006]", {0x8005, 0x8002, 0x8006}},  // connector code 2
    {"[0x8005, 0x8028, 0x8006]", {0x8005, 0x8028, 0x8006}},  // stray bit 5 on the connector
    {"[0x8005, 0x8012]", {0x8005, 0x8012}},                  // a comparison without its value word
    {"[0x8005, 0x8008]", {0x8005, 0x8008}},                  // a negating connector at the end
    {"[0x8005, 0x8012, 0x8003, 0x8013, 0x8004]", {0x8005, 0x8012, 0x8003, 0x8013, 0x8004}},  // chained
};

TEST(AssemblerTest, ConditionsAssembleToTheWordsTheMachineEvaluates) {
    using Table = std::span<const ConditionCase>;
    for (const Table table : {Table(kReadable), Table(kRawOnly)}) {
        for (const ConditionCase& c : table) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(FormatCondition(c.words), c.text);
            Bytes expected = Words({66});
            for (uint16_t w : c.words) {
                expected.push_back(static_cast<uint8_t>(w));
                expected.push_back(static_cast<uint8_t>(w >> 8));
            }
            EXPECT_EQ(AssembleOk(std::string("if ") + c.text), expected);
            // The raw form of a readable list gives the same words too.
            EXPECT_EQ(AssembleOk("if " + FormatRawCondition(c.words)), expected);
        }
    }
}

TEST(AssemblerTest, LabelsResolveForwardAndBackwardAndInJumpTables) {
    const Bytes bytes = AssembleOk(
        "top:\n"
        "    jump bottom\n"                  // 0: forward
        "middle: again:\n"                   // two labels on one offset
        "    switch v1, top, again, 0x99\n"  // 6
        "bottom:\n"
        "    call middle\n");  // 6 + 18 = 24
    EXPECT_EQ(bytes, Words({43, 24, 0, 161, 1, 3, 0, 0, 6, 0, 0x99, 0, 42, 6, 0}));

    // Labels come back for instruction starts; a target inside an instruction or beyond the end stays
    // a number.
    const Bytes odd = Words({43, 8, 0, 43, 2, 0, 43, 100, 0});  // to 8 (no start), 2 (mid), 100 (outside)
    const std::string text = Disassemble(odd);
    EXPECT_EQ(text.find("L_"), std::string::npos) << text;
    EXPECT_NE(text.find("jump 0x8"), std::string::npos) << text;
    EXPECT_NE(text.find("jump 0x64"), std::string::npos) << text;
    const std::string labelled = Disassemble(Words({43, 6, 0, 43, 0, 0}));
    EXPECT_NE(labelled.find("L_000000:\n"), std::string::npos) << labelled;
    EXPECT_NE(labelled.find("jump L_000006"), std::string::npos) << labelled;
    ExpectRoundTrip(odd);
}

TEST(AssemblerTest, StringsAreStoredAsShiftJisWithEscapesForAnyByte) {
    struct Case {
        const char* literal;
        Bytes sjis;
    };
    const Case cases[] = {
        {"「こんにちは」",
         {0x81, 0x75, 0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD, 0x81, 0x76}},
        {"ｱ漢A", {0xB1, 0x8A, 0xBF, 0x41}},
        {"\\x82", {0x82}},
        {"\\x82A\\xFF", {0x82, 0x41, 0xFF}},
        {"a\\\\b\\\"c\\n\\r\\t", {'a', '\\', 'b', '"', 'c', '\n', '\r', '\t'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        Bytes expected = Words({102});
        expected.insert(expected.end(), c.sjis.begin(), c.sjis.end());
        expected.push_back(0);
        const Bytes bytes = AssembleOk(std::string("caption \"") + c.literal + "\"");
        EXPECT_EQ(bytes, expected);
        ExpectRoundTrip(bytes);
    }
    // Every single byte and every byte pair survives the disassembler's literal.
    Bytes all = Words({102});
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<uint8_t>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 1; trail < 256; trail += 3) {
            all.push_back(static_cast<uint8_t>(lead));
            all.push_back(static_cast<uint8_t>(trail));
        }
    }
    all.push_back(0);
    ExpectRoundTrip(all);
}

TEST(AssemblerTest, BadSourceIsReportedWithItsLine) {
    struct Case {
        const char* source;
        int line;
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"msgno 1\nfrobnicate 3", 2, "unknown mnemonic 'frobnicate'"},
        {"\n\nbg \"BG\", 0, 0", 3, "missing operand 4 (word) of 'bg'"},
        {"msgno 1, 2", 1, "unexpected ',' after the operands of 'msgno'"},
        {"msgno", 1, "'msgno' needs operands"},
        {"msgno 70000", 1, "70000 does not fit a word"},
        {"set v1, 40000", 1, "does not fit a value constant"},
        {"set v1, v40000", 1, "expected a variable v0..v32767"},
        {"caption \"漢字한국\"", 1, "the character '한' cannot be stored in Shift-JIS"},
        {"caption \"abc", 1, "string without its closing quote"},
        {"caption \"a\\qb\"", 1, "unknown escape \\q"},
        {"caption \"a\\x00b\"", 1, "cannot hold a NUL byte"},
        {"caption \"a\\x4\"", 1, "\\x needs two hexadecimal digits"},
        {"\n\n\njump nowhere", 4, "undefined label 'nowhere'"},
        {"a:\nmsgno 1\na:", 3, "label 'a' is already defined on line 1"},
        {"v3: msgno 1", 1, "'v3' names a variable and cannot be a label"},
        {".bytes 1", 1, "unknown directive '.bytes'"},
        {".byte 256", 1, "256 does not fit a byte"},
        {".word", 1, "'.word' needs at least one value"},
        {"msg \"V01\"", 1, "a voice item needs its archive index and clip offset"},
        {"msg \"N1\"(3, 4)", 1, "only a voice item"},
        {"if v5 && !v6", 1, "the last item of a condition cannot be negated"},
        {"if !v5 == 3 && v6", 1, "write !(vN op value) to negate a comparison"},
        {"if v5 == 20000", 1, "a comparison constant must lie in 0..16383"},
        {"if v5 === 3", 1, "unexpected character '='"},
        {"if v5 v6", 1, "expected && or ||"},
        {"if [0x8005, 5]", 1, "a raw condition word must lie in 0x8000..0xFFFF"},
        {"if [0x8005", 1, "expected ',' or ']'"},
        {"endpicture 1, \"ED\", 2", 1, "needs name, start and end"},
        {"endpicture 255, \"\", 2, 3", 1, "unexpected ','"},
        {"msgno 1\nchoices \"a\",\n", 2, "ends with ',' at the end of the file"},
        {"msgno 12abc", 1, "malformed number '12abc'"},
        {"msgno 0x", 1, "malformed number '0x'"},
        {"jump v5", 1, "expected a label or an offset"},
        {"msgno 1 @", 1, "unexpected character '@'"},
        {"12 msgno", 1, "expected a mnemonic, a directive or a label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const AssembleResult r = Assemble(c.source);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.errors[0].line, c.line);
        EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
    }
    EXPECT_EQ(FormatAsmError(AsmError{7, "oops"}, "a.tsa"), "a.tsa:7: oops");
}

TEST(AssemblerTest, EveryBadLineIsReportedInOneRun) {
    const AssembleResult r = Assemble("msgno 1\nbogus\nmsgno 99999\njump missing\nmsgno 2\n");
    ASSERT_EQ(r.errors.size(), 3u) << ErrorsOf(r);
    EXPECT_EQ(r.errors[0].line, 2);
    EXPECT_EQ(r.errors[1].line, 3);
    EXPECT_EQ(r.errors[2].line, 4);
}

TEST(AssemblerTest, UndecodableBytesBecomeDataDirectives) {
    // An undefined opcode, an instruction cut off by the end, and an odd last byte.
    const Bytes bytes = Concat({Words({2, 39, 7, 44}), Text("BG"), {0x01}});
    const std::string text = Disassemble(bytes);
    EXPECT_NE(text.find(".word 0x0002"), std::string::npos) << text;
    EXPECT_NE(text.find("msgno 7"), std::string::npos) << text;
    EXPECT_NE(text.find("runs off the end of the image"), std::string::npos) << text;
    ExpectRoundTrip(bytes);
    ExpectRoundTrip({});
    ExpectRoundTrip({0x2B});
}

// Random streams: most words are opcodes, NULs and condition words so that instructions, strings and
// conditions of every kind appear among the garbage.
Bytes RandomStream(std::mt19937& rng) {
    Bytes b;
    const size_t length = rng() % 160;
    while (b.size() < length) {
        switch (rng() % 10) {
            case 0:
            case 1:
            case 2: {
                const uint16_t op = static_cast<uint16_t>(1 + rng() % 238);
                b.push_back(static_cast<uint8_t>(op));
                b.push_back(0);
                break;
            }
            case 3:
                b.push_back(0);
                break;
            case 4:
                b.push_back(static_cast<uint8_t>(rng() % 2 ? 'V' : 'v'));
                break;
            case 5: {
                const uint16_t w = static_cast<uint16_t>(0x8000 | (rng() % 0x40));
                b.push_back(static_cast<uint8_t>(w));
                b.push_back(static_cast<uint8_t>(w >> 8));
                break;
            }
            case 6:
                b.push_back(static_cast<uint8_t>(0x81 + rng() % 0x7C));
                break;
            default:
                b.push_back(static_cast<uint8_t>(rng()));
                break;
        }
    }
    return b;
}

TEST(AssemblerTest, RandomByteStreamsDisassembleToSourceThatRebuildsThem) {
    std::mt19937 rng(0x7500A);
    std::set<OperandKind> kinds;  // the streams must exercise every kind of operand
    for (int i = 0; i < 3000; ++i) {
        const Bytes bytes = RandomStream(rng);
        for (size_t pos = 0; pos < bytes.size();) {  // the disassembler's own walk
            const DecodeResult d = DecodeInstruction(bytes, pos);
            pos = d.Ok() ? d.instruction->End() : pos + 2;
            if (!d.Ok()) continue;
            for (const DecodedOperand& op : d.instruction->operands)
                kinds.insert(op.kind);
        }
        const std::string text = Disassemble(bytes);
        const AssembleResult r = Assemble(text);
        ASSERT_TRUE(r.Ok()) << "stream " << i << ":\n" << ErrorsOf(r) << text;
        ASSERT_EQ(r.bytes, bytes) << "stream " << i << ":\n" << text;
    }
    EXPECT_EQ(kinds.size(), 10u);
}

}  // namespace
}  // namespace tsumugi::tool
