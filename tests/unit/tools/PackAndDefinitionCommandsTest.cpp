// The built tsumugi-tool run as a user runs it: pack/unpack and mkdef/dumpdef round trips, help
// texts, and bad input refused with one line on stderr and a non-zero exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lib/PackedWriter.h"
#include "lib/SamplePicture.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

using test::IsOneLine;
using test::RunTool;
using test::ToolRun;

// Each method's file must match the library's packed bytes for the same input exactly. Unpacking
// it must give back the input.
TEST(PackCommands, PackThenUnpackGivesTheInputBackForEveryMethod) {
    test::TempDir dir;
    const Bytes picture = MakeSamplePicture(320, 240, 3);
    ASSERT_TRUE(dir.WriteFile("in.raw", picture));
    for (const char* method : {"lzss", "rle", "stored"}) {
        SCOPED_TRACE(method);
        const ToolRun pack =
            RunTool(dir, {"pack", "--method", method, dir.PathOf("in.raw"), dir.PathOf("out.pak")});
        ASSERT_EQ(pack.exitCode, 0) << pack.err;
        const Bytes packed = test::ReadFileBytes(dir.PathOf("out.pak"));
        EXPECT_EQ(packed, *MakePackedFile(picture, *ParsePackMethod(method)));
        const ToolRun unpack = RunTool(dir, {"unpack", dir.PathOf("out.pak"), dir.PathOf("back.raw")});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
        EXPECT_TRUE(test::ReadFileBytes(dir.PathOf("back.raw")) == picture);
    }
}

TEST(PackCommands, PacksAnEmptyFileAndDefaultsToLzss) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("empty", std::string_view()));
    ASSERT_EQ(RunTool(dir, {"pack", dir.PathOf("empty"), dir.PathOf("empty.pak")}).exitCode, 0);
    // Packing an empty file gives only the four-byte size word, holding 0.
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("empty.pak")), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(RunTool(dir, {"unpack", dir.PathOf("empty.pak"), dir.PathOf("empty.out")}).exitCode, 0);
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("empty.out")), Bytes{});
}

// The fixed seed 11 makes the garbage the same on every run.
TEST(PackCommands, UnpackRefusesBadFilesWithOneLineAndWritesNothing) {
    const Bytes good = *MakePackedFile(MakeSamplePicture(64, 64, 5), PackMethod::Lzss);
    std::mt19937 random(11);
    Bytes garbage(300);
    for (auto& b : garbage)
        b = static_cast<uint8_t>(random());
    garbage[3] = 0x3F;  // a 30-bit LZSS length of about a gigabyte
    const struct {
        const char* name;
        Bytes file;
        const char* mentions;
    } cases[] = {
        {"empty", {}, "shorter than its 4-byte size word"},
        {"three bytes", {1, 0, 0}, "shorter than its 4-byte size word"},
        {"huge size word", {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x41}, "more bytes than the packed data can hold"},
        {"garbage", garbage, "more bytes than the packed data can hold"},
        {"truncated block", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)),
         "ends before the unpacked length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ASSERT_TRUE(dir.WriteFile("bad.pak", c.file));
        const ToolRun run = RunTool(dir, {"unpack", dir.PathOf("bad.pak"), dir.PathOf("out")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_EQ(run.err.rfind("tsumugi-tool unpack: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // After a refusal the output file must not exist; access returns non-zero for a missing
        // path.
        EXPECT_NE(::access(dir.PathOf("out").c_str(), F_OK), 0);
    }
}

TEST(PackCommands, RefusesBadArguments) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("in", std::string_view("abc")));
    // The cases are an unknown method, a missing method value, an unknown option, a missing output
    // path, a missing input, and a directory given as the input file.
    const std::vector<std::vector<std::string>> cases = {
        {"pack", "--method", "zip", dir.PathOf("in"), dir.PathOf("out")},
        {"pack", "--method"},
        {"pack", "--level", "9", dir.PathOf("in"), dir.PathOf("out")},
        {"pack", dir.PathOf("in")},
        {"pack", dir.PathOf("missing"), dir.PathOf("out")},
        {"unpack", dir.PathOf("in")},
        {"unpack", dir.PathOf("missing"), dir.PathOf("out")},
        {"unpack", dir.Path(), dir.PathOf("out")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const ToolRun run = RunTool(dir, args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    }
}

TEST(PackCommands, EveryCommandHasHelpWithAnExample) {
    test::TempDir dir;
    for (const char* command : {"pack", "unpack", "mkdef", "dumpdef"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool(dir, {command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        // rfind at 0 requires the help text to begin with the usage line for that command.
        EXPECT_EQ(run.out.rfind(std::string("usage: tsumugi-tool ") + command, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("example: tsumugi-tool " + std::string(command)), std::string::npos)
            << run.out;
    }
}

// The comments end in CR LF, and the dumped text must match this string byte for byte.
const std::string kDefinitionSource =
    "//SinNo,1 ;番号\r\n,紬の物語 ;タイトル\r\n,TSUMUGI,SCENARIO.DAT,MUTEX_A,MUTEX_B,TSUMUGI.INI,TSMG,4,8192,"
    "TS,SV,紬,セーブ,10,420,780,150,790,590,//END,//NameStr,ソフィー,表示名,//END,//ChkNameStr,EV001,//END";

TEST(DefinitionCommands, MkdefThenDumpdefReproducesTheSource) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("def.txt", kDefinitionSource));
    const ToolRun make = RunTool(dir, {"mkdef", dir.PathOf("def.txt"), dir.PathOf("ms.mhu")});
    ASSERT_EQ(make.exitCode, 0) << make.err;
    // Empty stderr shows that building the file gave no warnings.
    EXPECT_EQ(make.err, "");
    const ToolRun dump = RunTool(dir, {"dumpdef", dir.PathOf("ms.mhu")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out, kDefinitionSource);
    EXPECT_EQ(dump.err, "");

    const ToolRun fields = RunTool(dir, {"dumpdef", "--fields", dir.PathOf("ms.mhu")});
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_NE(fields.out.find("m_title           \"紬の物語\""), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("section 7 //NameStr: count 2, room 49"), std::string::npos) << fields.out;
    // The count is 1 because //ChkNameStr holds only EV001. The name section's count of 2 is its
    // two items.
    EXPECT_NE(fields.out.find("event pictures (g_EventPictureCount): 1"), std::string::npos) << fields.out;
}

TEST(DefinitionCommands, MkdefNamesTheLinesOfCharactersShiftJisCannotHold) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("def.txt", std::string_view("//SinNo,1\n,Title 😀\n,ok\n")));
    const ToolRun run = RunTool(dir, {"mkdef", dir.PathOf("def.txt"), dir.PathOf("ms.mhu")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(dir.PathOf("def.txt") + ":2: U+1F600"), std::string::npos) << run.err;
    EXPECT_NE(::access(dir.PathOf("ms.mhu").c_str(), F_OK), 0);
}

TEST(DefinitionCommands, MkdefWarnsAboutMarkersThatAreOnlyItems) {
    test::TempDir dir;
    // //NameStr comes right after a line break, so it is only an item. mkdef still exits 0 and
    // warns with the line number.
    ASSERT_TRUE(dir.WriteFile("def.txt", std::string_view("//SinNo,1,T,//END,\r\n//NameStr,A,//END")));
    const ToolRun run = RunTool(dir, {"mkdef", dir.PathOf("def.txt"), dir.PathOf("ms.mhu")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find(":2: warning: \"//NameStr\""), std::string::npos) << run.err;
}

TEST(DefinitionCommands, DumpdefRefusesBadFilesWithOneLine) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"huge size word", {0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x00, 0x00}},
        {"truncated", {0x40, 0x00, 0x00, 0x00, 0xFF, 'a', 'b'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad file is tried with and without --fields, in a fresh folder each time. Both
        // forms must exit 1 with one prefixed line and print nothing on stdout.
        for (const bool fields : {false, true}) {
            test::TempDir dir;
            ASSERT_TRUE(dir.WriteFile("ms.mhu", c.file));
            std::vector<std::string> args = {"dumpdef", dir.PathOf("ms.mhu")};
            if (fields) args.insert(args.begin() + 1, "--fields");
            const ToolRun run = RunTool(dir, args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(IsOneLine(run.err)) << run.err;
            EXPECT_EQ(run.err.rfind("tsumugi-tool dumpdef: ", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace tsumugi::tool
