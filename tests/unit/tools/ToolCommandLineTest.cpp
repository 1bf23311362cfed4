// tsumugi-tool's command line as CLI11 parses it: every command is listed and has help, takes its
// option values as `--opt value` and `--opt=value`, and refuses what it does not know alike — one line
// "tsumugi-tool COMMAND: ... (see tsumugi-tool COMMAND --help)" and exit code 1; a command line without a
// known command exits 2.
#include <gtest/gtest.h>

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

// These are the commands the tool must know. Each is checked against the top-level --help list,
// its own help, and its refusal of an unknown option.
const char* const kCommands[] = {
    "asm",         "audit",        "disasm", "dumpdef", "dumpflags", "dumpfontcache", "dumpsave",
    "extract",     "extractvoice", "ls",     "lsvoice", "mkarchive", "mkdef",         "mkevinfo",
    "mkfontcache", "mkogg",        "mkpic",  "mkprobe", "mksample",  "mksettings",    "mktone",
    "mkvoice",     "mkvoicelist",  "pack",   "topng",   "unpack"};

TEST(ToolCommandLine, EveryCommandIsListedAndRefusesAnUnknownOptionAlike) {
    test::TempDir dir;
    const ToolRun list = RunTool(dir, {"--help"});
    ASSERT_EQ(list.exitCode, 0);
    // rfind(x, 0) == 0 is true only when the output begins with x.
    EXPECT_EQ(list.out.rfind("usage: tsumugi-tool [options] COMMAND\n", 0), 0u) << list.out;
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        // The two leading spaces and the trailing space keep "ls" from matching inside "lsvoice",
        // and "extract" inside "extractvoice".
        EXPECT_NE(list.out.find(std::string("  ") + command + " "), std::string::npos);
        const ToolRun help = RunTool(dir, {command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: tsumugi-tool ") + command + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("example: tsumugi-tool " + std::string(command)), std::string::npos);
        // An unknown option must give exit code 1 and a single stderr line. That line starts with
        // the command's prefix and ends with the hint to its own help, and nothing goes to stdout.
        const ToolRun bogus = RunTool(dir, {command, "--bogus"});
        EXPECT_EQ(bogus.exitCode, 1);
        EXPECT_TRUE(IsOneLine(bogus.err)) << bogus.err;
        const std::string prefix = std::string("tsumugi-tool ") + command + ": ";
        EXPECT_EQ(bogus.err.rfind(prefix, 0), 0u) << bogus.err;
        EXPECT_NE(bogus.err.find("(see tsumugi-tool " + std::string(command) + " --help)\n"),
                  std::string::npos)
            << bogus.err;
        EXPECT_TRUE(bogus.out.empty());
    }
}

TEST(ToolCommandLine, WithoutAKnownCommandExitsTwo) {
    test::TempDir dir;
    // With no arguments the usage text goes to stdout, with exit code 2.
    const ToolRun none = RunTool(dir, {});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out.rfind("usage: tsumugi-tool", 0), 0u);
    const ToolRun unknown = RunTool(dir, {"frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    // An unknown command gets exactly this line on stderr.
    EXPECT_EQ(unknown.err, "tsumugi-tool: unknown command 'frobnicate' (see tsumugi-tool --help)\n");
    // An unknown option before any command exits 2, where after a command it would exit 1.
    const ToolRun option = RunTool(dir, {"--bogus"});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_TRUE(IsOneLine(option.err)) << option.err;
}

// `--method=lzss` used to be refused: every option takes its value after "=" as well.
TEST(ToolCommandLine, OptionValuesFollowAnEqualsSign) {
    test::TempDir dir;
    // A 32x24 sample picture made from seed 5 is packed once by each method.
    const Bytes picture = MakeSamplePicture(32, 24, 5);
    ASSERT_TRUE(dir.WriteFile("in.raw", picture));
    for (const char* method : {"lzss", "rle", "stored"}) {
        SCOPED_TRACE(method);
        const ToolRun pack = RunTool(
            dir, {"pack", std::string("--method=") + method, dir.PathOf("in.raw"), dir.PathOf("o.pak")});
        ASSERT_EQ(pack.exitCode, 0) << pack.err;
        // The tool's file must equal the library's own packing of the same picture with the same
        // method.
        const Bytes expected = *MakePackedFile(picture, *ParsePackMethod(method));
        EXPECT_EQ(test::ReadWholeFile(dir.PathOf("o.pak")), std::string(expected.begin(), expected.end()));
    }
    // "--seed=7" and "--seed 7" must give byte-identical PNG files.
    ASSERT_EQ(RunTool(dir, {"mksample", "--seed=7", "8", "8", dir.PathOf("a.png")}).exitCode, 0);
    ASSERT_EQ(RunTool(dir, {"mksample", "--seed", "7", "8", "8", dir.PathOf("b.png")}).exitCode, 0);
    EXPECT_EQ(test::ReadWholeFile(dir.PathOf("a.png")), test::ReadWholeFile(dir.PathOf("b.png")));
}

// Numbers are checked before they are used: negative or too large ones are refused with their range,
// never wrapped around (an unsigned conversion would take "-5" as a huge number).
TEST(ToolCommandLine, NumbersOutsideTheirRangeAreRefusedWithIt) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message names the option or argument and its allowed range. "-5" and "-1" are refused,
    // not taken as large unsigned values, and "nan" is refused for --seconds.
    const Case cases[] = {
        {{"mksample", "--seed", "-5", "8", "8", "o.png"},
         "--seed: '-5' is not a number from 0 to 2147483647"},
        {{"mksample", "8", "99999999999999999999", "o.png"},
         "H: '99999999999999999999' is not a number from 1 to 4096"},
        {{"mkogg", "--channels", "-1", "o.ogg"}, "--channels: '-1' is not a number from 1 to 8"},
        {{"mkogg", "--seconds", "nan", "o.ogg"}, "--seconds: 'nan' is not a number of seconds from 0 to 600"},
        {{"mkpic", "--kind", "256", "a.png", "o.iaf"}, "--kind: '256' is not a number from 0 to 255"},
        {{"mkpic", "--offset", "1", "x", "a.png", "o.iaf"},
         "--offset: 'x' is not a number from -65536 to 65536"},
        {{"mksettings", "DEMO", "--size", "800", "700"}, "--size: '700' is not a number from 480 to 600"},
        {{"mkfontcache", "2", "24", "c.txt", "o.FNT"}, "SET: '2' is not a number from 0 to 1"},
        {{"extractvoice", "a.sud", "-0x10", "out"}, "is not a number from 0 to 4294967295"},
        {{"mkprobe", "--format", "-22050,16,1", "game"}, "8 or 16 bits"},
    };
    for (const Case& c : cases) {
        // Every case has at least three arguments, which the trace reads.
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        // The single error line begins with "tsumugi-tool COMMAND: ".
        EXPECT_EQ(run.err.rfind("tsumugi-tool " + c.args[0] + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tsumugi::tool
