// The tsumugi program as a player or a script runs it: options, exit codes, trace and dump files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/GameFolder.h"
#include "support/TempDir.h"

namespace tsumugi::test {
namespace {

const std::string kTsumugi = TSUMUGI_BINARY_DIR "/src/tsumugi";

struct Outcome {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

Outcome RunTsumugi(const std::string& args) {
    Outcome o;
    const std::string command = kTsumugi + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        o.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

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
    EXPECT_EQ(version.out.rfind("tsumugi ", 0), 0u);
}

TEST(CommandLine, BadArgumentsEndWithAOneLineReason) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c :
         {Case{"--bogus", "tsumugi: unknown option --bogus (see --help)\n"},
          Case{"--trace", "tsumugi: --trace needs a value (see --help)\n"},
          Case{"--max-time abc --headless", "tsumugi: --max-time takes a positive number of milliseconds\n"},
          Case{"--input x.txt", "tsumugi: --input needs --headless\n"},
          Case{"a b", "tsumugi: only one game folder can be given\n"}}) {
        SCOPED_TRACE(c.args);
        Outcome o = RunTsumugi(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, c.message);
    }
}

TEST(CommandLine, HeadlessRunWritesTraceAndDumpsAndIsRepeatable) {
    GameFolder game;
    game.Write();
    TempDir out;
    ASSERT_TRUE(out.WriteFile("play.txt",
                              "wait idle\nstate first.json\nframe first.png\nwait 500\nstate later.json\n"));
    const std::string common = "--headless --input " + out.PathOf("play.txt") + " " + game.Path();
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
    EXPECT_EQ(Slurp(out.PathOf("dumps/a/first.png")).substr(1, 3), "PNG");

    auto state = nlohmann::json::parse(Slurp(out.PathOf("dumps/a/later.json")));
    for (const char* field : {"t", "appState", "timerStep", "scriptBusy", "displayModes", "fullScreen"}) {
        EXPECT_TRUE(state.contains(field)) << field;
    }
    EXPECT_EQ(state["scriptBusy"], 0);
    EXPECT_EQ(state["fullScreen"], false);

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
    EXPECT_EQ(game.ReadFile("DTEST"), before) << "the settings file keeps the player's choice";
}

}  // namespace
}  // namespace tsumugi::test
