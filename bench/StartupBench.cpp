// Start-up: the whole headless process from exec to the demo's first wait for the player (its title
// menu; the opening movie is switched off, as NOMOVIE does) and exit, beside starting and ending a
// process that does nothing (the floor any program pays); and the engine's own start-up inside this
// process, from RunEngine to the same point.  `peak_kib` is the engine process's peak resident memory.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"

#if !defined(TSUMUGI_DEMO_DIR) || !defined(TSUMUGI_ENGINE_PATH)
#error "the start-up benchmark needs the demo game's folder and the engine program"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A private copy of the demo, so the runs' settings writes never touch the build's.
const fs::path& Game() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("tsumugi-startup-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::copy(TSUMUGI_DEMO_DIR, d, fs::copy_options::recursive);
        std::ofstream(d / "first.txt") << "wait idle\n";
        // The opening movie is played, not started up: NOMOVIE passes over it to the title menu.
        std::ifstream in(d / "DDEMO", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string settings = text.str();
        if (const auto at = settings.find("NOMOVIE=0"); at != std::string::npos) settings[at + 8] = '1';
        std::ofstream(d / "DDEMO", std::ios::binary) << settings;
        std::atexit([] { fs::remove_all(Game()); });
        return d;
    }();
    return dir;
}

// Runs argv to its end; false when it could not start or did not exit with 0.
bool Spawn(const std::vector<std::string>& args, long* peakKiB) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (peakKiB) *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ProcessToFirstPage(benchmark::State& state) {
    const fs::path& game = Game();
    const std::vector<std::string> args = {TSUMUGI_ENGINE_PATH, "--headless", "--input",
                                           (game / "first.txt").string(), game.string()};
    long peak = 0;
    for (auto _ : state) {
        if (!Spawn(args, &peak)) {
            state.SkipWithError("the engine did not start and end cleanly");
            break;
        }
    }
    state.counters["peak_kib"] = static_cast<double>(peak);
}
BENCHMARK(BM_ProcessToFirstPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ProcessDoingNothing(benchmark::State& state) {
    const std::vector<std::string> args = {"/bin/true"};
    for (auto _ : state) {
        if (!Spawn(args, nullptr)) {
            state.SkipWithError("/bin/true did not run");
            break;
        }
    }
}
BENCHMARK(BM_ProcessDoingNothing)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EngineToFirstPage(benchmark::State& state) {
    const fs::path& game = Game();
    const fs::path previous = fs::current_path();
    for (auto _ : state) {
        tsumugi::platform::headless::HeadlessConfig config;
        config.script = tsumugi::platform::headless::ParseInputScript("wait idle\n").commands;
        config.dumpDir = game.string();
        tsumugi::platform::headless::HeadlessPlatform platform(std::move(config));
        tsumugi::platform::SetPlatform(&platform);
        tsumugi::EngineOptions options;
        options.gameDir = game.string();
        const int code = tsumugi::RunEngine(options);
        tsumugi::platform::SetPlatform(nullptr);
        fs::current_path(previous);
        if (code != 0) {
            state.SkipWithError(("the engine ended with " + std::to_string(code)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_EngineToFirstPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
