// The built tsumugi-tool's asm and disasm commands as a user runs them: a file round trip, output to
// standard output or a file, help texts, and bad input refused with a one-line message and exit 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::tool {
namespace {

using test::RunTool;
using test::ToolRun;

// Writes the source to a file, assembles it, and then checks that the disassembly reassembles to
// the same image; the label "top" sits at offset 0, so the disassembler names it L_000000.
TEST(AsmCommandsTest, SourceAssemblesAndDisassemblesBackThroughFiles) {
    test::TempDir dir;
    ASSERT_TRUE(
        dir.WriteFile("a.tsa", std::string_view("top:\n    msgno 3\n    caption \"回想\"\n    jump top\n")));
    const std::string tsa = dir.PathOf("a.tsa"), bin = dir.PathOf("a.bin"), back = dir.PathOf("b.tsa");

    const ToolRun assembled = RunTool(dir, {"asm", tsa, bin});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.err;
    const std::string bytes = test::ReadWholeFile(bin);
    // The exact image is pinned here so the later comparison with c.bin checks the round trip
    // against known bytes.
    EXPECT_EQ(bytes, std::string("\x27\0\x03\0\x66\0\x89\xF1\x91\x7A\0\x2B\0\0\0\0\0", 17));

    const ToolRun listed = RunTool(dir, {"disasm", bin});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("jump L_000000"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("caption \"回想\""), std::string::npos) << listed.out;

    // --no-offsets drops the "; 0x" offset comments and -o sends the listing to a file instead of
    // standard output; reassembling that file must still give the same bytes.
    ASSERT_EQ(RunTool(dir, {"disasm", "--no-offsets", "-o", back, bin}).exitCode, 0);
    EXPECT_EQ(test::ReadWholeFile(back).find("; 0x"), std::string::npos);
    ASSERT_EQ(RunTool(dir, {"asm", back, dir.PathOf("c.bin")}).exitCode, 0);
    EXPECT_EQ(test::ReadWholeFile(dir.PathOf("c.bin")), bytes);
}

TEST(AsmCommandsTest, HelpShowsUsageAndAnExample) {
    test::TempDir dir;
    for (const char* command : {"asm", "disasm"}) {
        SCOPED_TRACE(command);
        const ToolRun help = RunTool(dir, {command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        // The usage line names the subcommand, so each help text is checked against its own
        // command.
        EXPECT_NE(help.out.find("usage: tsumugi-tool " + std::string(command)), std::string::npos);
        EXPECT_NE(help.out.find("example:"), std::string::npos);
    }
}

TEST(AsmCommandsTest, BadInputIsRefusedWithOneLine) {
    test::TempDir dir;
    // The unknown mnemonic sits on the second line, which is the line number the expected
    // "bad.tsa:2:" message carries.
    ASSERT_TRUE(dir.WriteFile("bad.tsa", std::string_view("msgno 1\nbogus 2\n")));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"asm"}, "SOURCE.tsa is required"},
        {{"asm", dir.PathOf("missing.tsa"), dir.PathOf("x.bin")}, "cannot open"},
        {{"asm", dir.PathOf("bad.tsa"), dir.PathOf("x.bin")}, "bad.tsa:2: unknown mnemonic 'bogus'"},
        {{"disasm"}, "IN.bin is required"},
        {{"disasm", "--frobnicate", "x"}, "the following argument was not expected: --frobnicate"},
        {{"disasm", "-o"}, "-o: 1 required OUT.tsa missing"},
        {{"disasm", dir.PathOf("missing.bin")}, "cannot open"},
    };
    for (const Case& c : cases) {
        // The trace shows the command and its first argument, or the command alone when it has
        // none.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refusal writes only to standard error; standard output stays empty.
        EXPECT_TRUE(run.out.empty());
    }
    // Two refused asm cases named x.bin as their output, so the file must be empty after both.
    EXPECT_TRUE(test::ReadWholeFile(dir.PathOf("x.bin")).empty());  // a failed assembly writes nothing
}

}  // namespace
}  // namespace tsumugi::tool
