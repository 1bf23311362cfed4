// The tsumugi program as a player or a script runs it: options, exit codes, trace and dump files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/GameFolder.h"
#include "support/TempDir.h"

namespace tsumugi::test {
namespace {

// The path of the built program, joined at compile time from the build directory macro.
const std::string kTsumugi = TSUMUGI_BINARY_DIR "/src/tsumugi";

// exitCode stays -1 when the pipe could not be opened or the child did not exit normally.
struct Outcome {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

// The command goes through the shell, so quoted arguments such as '' reach the program as empty
// arguments. Appending 2>&1 merges stderr into the same output, so a message can be compared as
// one whole string.
Outcome RunTsumugi(const std::string& args) {
    Outcome o;
    const std::string command = kTsumugi + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads in 4096-byte blocks until fread returns 0, at end of output or on an error.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        o.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A child killed by a signal is reported as -1 rather than as an exit code.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// A file that cannot be opened gives an empty string, which the tests read as not written.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CommandLine, HelpAndVersion) {
    Outcome help = RunTsumugi("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: tsumugi [options] [GAME_DIR]"), std::string::npos);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    Outcome version = RunTsumugi("--version");
    EXPECT_EQ(version.exitCode, 0);
    // rfind at position 0 checks that the version text begins with "tsumugi ".
    EXPECT_EQ(version.out.rfind("tsumugi ", 0), 0u);
}

// Each bad command line must exit with code 2, and its whole output must be exactly the one-line
// reason, with nothing else printed.
TEST(CommandLine, BadArgumentsEndWithAOneLineReason) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c :
         {Case{"--bogus", "tsumugi: the following argument was not expected: --bogus (see --help)\n"},
          Case{"--trace", "tsumugi: --trace: 1 required FILE missing (see --help)\n"},
          Case{"--max-time abc --headless",
               "tsumugi: --max-time: 'abc' is not a number of milliseconds from 1 to 4294967295 (see "
               "--help)\n"},
          Case{"--input x.txt", "tsumugi: --input requires --headless (see --help)\n"},
          Case{"a b", "tsumugi: the following argument was not expected: b (see --help)\n"}}) {
        SCOPED_TRACE(c.args);
        Outcome o = RunTsumugi(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, c.message);
    }
}

// Values a hostile or careless command line gives are refused before anything runs: limits that
// would be negative, zero or past the engine's 32-bit clock (none of them may switch the limit off),
// a folder given as the input script, an empty name for the game folder (which would otherwise mean
// the bundled demo, played and written into) or for any other path.
TEST(CommandLine, RefusesValuesThatWouldRunSomethingElse) {
    TempDir dir;
    // The part of the --max-time message that every out-of-range value shares.
    const std::string range = "is not a number of milliseconds from 1 to 4294967295 (see --help)\n";
    struct Case {
        std::string args;
        std::string message;
    };
    // The shell passes the quoted '' as an empty argument; the trailing /nonexistent fills the
    // GAME_DIR slot, so each of those cases fails on the empty path option itself.
    const Case cases[] = {
        {"--headless --max-time -5", "tsumugi: --max-time: '-5' " + range},
        {"--headless --max-time -1", "tsumugi: --max-time: '-1' " + range},
        {"--headless --max-time=-1", "tsumugi: --max-time: '-1' " + range},
        {"--headless --max-time 0", "tsumugi: --max-time: '0' " + range},
        {"--headless --max-time 99999999999999999999",
         "tsumugi: --max-time: '99999999999999999999' " + range},
        {"--headless --max-time 4294967296", "tsumugi: --max-time: '4294967296' " + range},
        {"--headless --max-time 1e3", "tsumugi: --max-time: '1e3' " + range},
        {"--headless --input " + dir.Path(), "tsumugi: the input script " + dir.Path() + " is a folder\n"},
        {"--headless ''", "tsumugi: GAME_DIR: an empty name names no file or folder (see --help)\n"},
        {"--headless --trace '' /nonexistent",
         "tsumugi: --trace: an empty name names no file or folder (see --help)\n"},
        {"--headless --dump-dir '' /nonexistent",
         "tsumugi: --dump-dir: an empty name names no file or folder (see --help)\n"},
        {"--headless --input '' /nonexistent",
         "tsumugi: --input: an empty name names no file or folder (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = RunTsumugi(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, c.message);
    }
}

// Options take their value after "=" as well; the last of --windowed and --fullscreen wins.
TEST(CommandLine, OptionsTakeValuesAfterAnEqualsSign) {
    GameFolder game;
    game.Write();
    TempDir out;
    ASSERT_TRUE(out.WriteFile("s.txt", "wait idle\nstate s.json\n"));
    // --fullscreen comes after --windowed, so the state dump must show fullScreen true.
    Outcome o = RunTsumugi("--headless --max-time=600000 --windowed --fullscreen --dump-dir=" + out.Path() +
                           " --input=" + out.PathOf("s.txt") + " " + game.Path());
    ASSERT_EQ(o.exitCode, 0) << o.out;
    auto state = nlohmann::json::parse(Slurp(out.PathOf("s.json")));
    EXPECT_EQ(state["fullScreen"], true);
}

// Help and version text that cannot be written (a full disk, a closed pipe) is a failure, not a success.
TEST(CommandLine, HelpThatCannotBeWrittenExitsNonZero) {
    // The companion tool, with its pack subcommand, is held to the same rule as the player.
    const std::string tool = TSUMUGI_BINARY_DIR "/tools/tsumugi-tool";
    for (const std::string& command :
         {kTsumugi + " --help", kTsumugi + " --version", tool + " --help", tool + " pack --help"}) {
        SCOPED_TRACE(command);
        // Writing to /dev/full fails with no space left on the device, and stderr is discarded, so
        // the exit code alone shows whether that failure was noticed.
        const int status = std::system((command + " > /dev/full 2> /dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        // The same command writing to /dev/null must succeed, which shows the nonzero code came
        // from the failed write and not from the command.
        const int written = std::system((command + " > /dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(written), 0);
    }
}

// A frame or state dump the run cannot write makes the run fail (exit code 4) once it has ended;
// the dumps that could be written are there, and the trace marks the failed one.
TEST(CommandLine, AFailedDumpMakesTheRunFail) {
    GameFolder game;
    game.Write();
    TempDir out;
    struct Case {
        const char* script;
        const char* message;
    };
    for (const Case& c :
         {Case{"wait idle\nframe missing/first.png\nstate later.json\n", "cannot write frame dump "},
          Case{"wait idle\nstate missing/first.json\nstate later.json\n", "cannot write state dump "}}) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(out.WriteFile("play.txt", c.script));
        // later.json is removed before each case so that the check below sees this case's dump,
        // not one left over from the previous case.
        std::remove(out.PathOf("later.json").c_str());
        Outcome o = RunTsumugi("--headless --dump-dir " + out.Path() + " --trace " + out.PathOf("t.jsonl") +
                               " --input " + out.PathOf("play.txt") + " " + game.Path());
        // The missing subfolder makes the first dump fail; the run goes on, writes later.json, and
        // only then exits with 4.
        EXPECT_EQ(o.exitCode, 4);
        EXPECT_NE(o.out.find(std::string("tsumugi: ") + c.message + out.PathOf("missing/first.")),
                  std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("tsumugi: 1 dump(s) could not be written\n"), std::string::npos) << o.out;
        EXPECT_FALSE(Slurp(out.PathOf("later.json")).empty());
        // The trace records the failed dump with "ok":false.
        EXPECT_NE(Slurp(out.PathOf("t.jsonl")).find("\"ok\":false"), std::string::npos);
    }
}

TEST(CommandLine, HeadlessRunWritesTraceAndDumpsAndIsRepeatable) {
    GameFolder game;
    game.Write();
    TempDir out;
    ASSERT_TRUE(out.WriteFile("play.txt",
                              "wait idle\nstate first.json\nframe first.png\nwait 500\nstate later.json\n"));
    const std::string common = "--headless --input " + out.PathOf("play.txt") + " " + game.Path();
    // The two runs share the game folder and the input script but write to separate trace and dump
    // paths, so their outputs can be compared byte for byte.
    Outcome a = RunTsumugi("--trace " + out.PathOf("a.jsonl") + " --dump-dir " + out.PathOf("dumps/a") + " " +
                           common);
    Outcome b = RunTsumugi("--trace " + out.PathOf("b.jsonl") + " --dump-dir " + out.PathOf("dumps/b") + " " +
                           common);
    ASSERT_EQ(a.exitCode, 0) << a.out;
    ASSERT_EQ(b.exitCode, 0) << b.out;
    const std::string traceA = Slurp(out.PathOf("a.jsonl"));
    EXPECT_FALSE(traceA.empty());
    EXPECT_EQ(traceA, Slurp(out.PathOf("b.jsonl")));
    EXPECT_EQ(Slurp(out.PathOf("dumps/a/first.json")), Slurp(out.PathOf("dumps/b/first.json")));
    EXPECT_EQ(Slurp(out.PathOf("dumps/a/first.png")), Slurp(out.PathOf("dumps/b/first.png")));
    // Bytes 1 to 3 of a PNG file spell "PNG", after the signature's first byte.
    EXPECT_EQ(Slurp(out.PathOf("dumps/a/first.png")).substr(1, 3), "PNG");

    auto state = nlohmann::json::parse(Slurp(out.PathOf("dumps/a/later.json")));
    for (const char* field : {"t", "appState", "timerStep", "scriptBusy", "displayModes", "fullScreen"}) {
        EXPECT_TRUE(state.contains(field)) << field;
    }
    EXPECT_EQ(state["scriptBusy"], 0);
    EXPECT_EQ(state["fullScreen"], false);

    // Each trace line must be one JSON object with a time field; the run must open with a start
    // event and close with an exit event.
    std::istringstream lines(traceA);
    std::string line, firstEv, lastEv;
    while (std::getline(lines, line)) {
        auto event = nlohmann::json::parse(line);
        ASSERT_TRUE(event.contains("t"));
        if (firstEv.empty()) firstEv = event["ev"];
        lastEv = event["ev"];
    }
    EXPECT_EQ(firstEv, "start");
    EXPECT_EQ(lastEv, "exit");
}

TEST(CommandLine, StartFailuresShowTheMessageAndExitNonZero) {
    GameFolder game;
    game.WithoutScenario();
    game.Write();
    TempDir out;
    // A game folder without its scenario must fail at start with exit code 1; the console gets the
    // English message while the trace keeps the engine's own text.
    Outcome o = RunTsumugi("--headless --trace " + out.PathOf("t.jsonl") + " " + game.Path());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "tsumugi: the scenario file scenario.bin could not be opened\n");
    EXPECT_NE(Slurp(out.PathOf("t.jsonl")).find("シナリオファイルのオープンに失敗しました！"),
              std::string::npos);

    Outcome missing = RunTsumugi("--headless /nonexistent/game/folder");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("cannot enter the game folder /nonexistent/game/folder"), std::string::npos);
}

TEST(CommandLine, BadInputScriptIsReportedWithItsLine) {
    GameFolder game;
    game.Write();
    TempDir out;
    ASSERT_TRUE(out.WriteFile("bad.txt", "wait idle\nclick here\n"));
    Outcome o = RunTsumugi("--headless --input " + out.PathOf("bad.txt") + " " + game.Path());
    // A malformed line in the input script is a usage error (exit code 2), reported with the file,
    // the line number and the form the command takes.
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "tsumugi: " + out.PathOf("bad.txt") + ": line 2: click takes X Y [BUTTON]\n");
}

TEST(CommandLine, WindowedAndFullScreenOverrideWithoutWriting) {
    GameFolder game;
    game.Write();
    const std::string before = game.ReadFile("DTEST");
    TempDir out;
    ASSERT_TRUE(out.WriteFile("s.txt", "wait idle\nstate s.json\n"));
    Outcome o = RunTsumugi("--headless --fullscreen --dump-dir " + out.Path() + " --input " +
                           out.PathOf("s.txt") + " " + game.Path());
    ASSERT_EQ(o.exitCode, 0) << o.out;
    auto state = nlohmann::json::parse(Slurp(out.PathOf("s.json")));
    EXPECT_EQ(state["fullScreen"], true);
    // The settings file must be byte for byte the same afterwards, so --fullscreen changed the run
    // only and was not saved.
    EXPECT_EQ(game.ReadFile("DTEST"), before) << "the settings file keeps the player's choice";
}

}  // namespace
}  // namespace tsumugi::test
