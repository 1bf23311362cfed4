// Soak: the demo game played 100 times in skip mode in one engine run on the headless back-end, the
// game's own "quit?" answered no at each end so that the scenario returns to its title menu (and yes at
// the last).  The input script picks start on the title menu and an item at each choice (the first
// items in odd runs, the second in even ones, so both branches are played over and over), and takes
// the skip up again after each choice, which ends it.  The peak resident memory is sampled as each run ends,
// when that question is answered; the peak after the second run and after the last must be the same — memory
// that grows run after run is a leak or a cache without a bound.  (The second run, not the first: the first
// return to the start puts the live heap, equal at every run's end, at other addresses once, and the peak of
// run 2 lies about half a megabyte above that of run 1; from then on it stays flat.)  TSUMUGI_SOAK_RUNS sets
// another number of runs (at least 2), for a quicker look or a run under a memory profiler.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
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

#ifndef TSUMUGI_DEMO_DIR
#error "the soak needs the demo game's folder"
#endif

namespace {

namespace fs = std::filesystem;
constexpr int kDefaultRuns = 100;

int Runs() {
    const char* text = std::getenv("TSUMUGI_SOAK_RUNS");
    const long runs = text ? std::strtol(text, nullptr, 10) : kDefaultRuns;
    return runs >= 2 && runs <= 100000 ? static_cast<int>(runs) : kDefaultRuns;
}

// The kernel's peak resident set size of this process, in KiB (0 when /proc is not there).
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// A copy of the demo game with unread pages skippable (MIDOKU 1), so skip mode runs each story through.
fs::path PrepareGame() {
    const fs::path dir = fs::temp_directory_path() / ("tsumugi-soak-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(TSUMUGI_DEMO_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "DDEMO", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string settings = text.str();
    const auto at = settings.find("MIDOKU=0");
    if (at != std::string::npos) settings.replace(at, 8, "MIDOKU=1");
    std::ofstream(dir / "DDEMO", std::ios::binary) << settings;
    return dir;
}

// Start from the title menu and skip mode from the first page.  A choice ends the skip: the script
// picks and, at the branch's first page, skips on.  The return to the title menu ends the skip too, so
// each run picks start and turns the skip on again at its first page.  The game's question at the
// end of each run takes the next answer: no to go round again, yes after the last run.  (Samples taken
// by commands of the script itself could not tell one run's end from another's, so the platform takes
// them as the question is answered.)
std::string SoakScript(int runs) {
    std::string script = "wait idle\nchoose 1\nwait idle\n";
    for (int run = 1; run < runs; ++run)
        script += "answer no\n";
    script += "answer yes\nmenu 32920\n";
    for (int run = 1; run <= runs; ++run) {
        if (run > 1) script += "wait 1\nwait idle\nchoose 1\nwait idle\nmenu 32920\n";  // title, skip again
        const std::string item = run % 2 == 1 ? "1" : "2";
        for (int choice = 0; choice < 2; ++choice)
            script += "wait 1\nwait idle\nchoose " + item + "\nwait idle\nmenu 32920\n";
    }
    return script;
}

struct Sample {
    uint64_t time;  // virtual ms
    long peakKiB;
};

// Samples the peak each time the game's drawn question takes a scripted answer: the end of a run.
class SoakPlatform : public tsumugi::platform::headless::HeadlessPlatform {
  public:
    SoakPlatform(tsumugi::platform::headless::HeadlessConfig config, std::vector<Sample>& samples)
        : HeadlessPlatform(std::move(config)), m_samples(samples) {}
    int ScriptedDialogAnswer(tsumugi::platform::MessageBoxButtons buttons) override {
        const int answer = HeadlessPlatform::ScriptedDialogAnswer(buttons);
        if (answer != 0) m_samples.push_back({Now(), PeakResidentKiB()});
        return answer;
    }

  private:
    std::vector<Sample>& m_samples;
};

void BM_DemoSoak(benchmark::State& state) {
    const fs::path game = PrepareGame();
    const fs::path previous = fs::current_path();
    const int runs = Runs();
    for (auto _ : state) {
        std::vector<Sample> samples;
        tsumugi::platform::headless::HeadlessConfig config;
        auto parsed = tsumugi::platform::headless::ParseInputScript(SoakScript(runs));
        config.script = std::move(parsed.commands);
        config.dumpDir = game.string();
        // A run takes about 66 s of virtual time; the default limit of an hour would end the soak early.
        config.maxTimeMs = std::min<uint64_t>(uint64_t{180000} * static_cast<uint64_t>(runs), UINT32_MAX);
        SoakPlatform platform(std::move(config), samples);
        tsumugi::platform::SetPlatform(&platform);
        tsumugi::EngineOptions options;
        options.gameDir = game.string();
        const int code = tsumugi::RunEngine(options);
        tsumugi::platform::SetPlatform(nullptr);
        fs::current_path(previous);

        // samples[k] is taken as run k + 1 ends: the peak of runs 1 to k + 1.  Each run takes time.
        bool apart = true;
        for (size_t k = 1; k < samples.size(); ++k)
            apart = apart && samples[k].time > samples[k - 1].time;
        if (code != 0 || static_cast<int>(samples.size()) != runs || !apart) {
            state.SkipWithError(("the demo did not play through " + std::to_string(runs) +
                                 " times: exit code " + std::to_string(code) + ", " +
                                 std::to_string(samples.size()) + " runs ended" +
                                 (apart ? "" : ", some at the same time"))
                                    .c_str());
            break;
        }
        const long afterSecond = samples[1].peakKiB;
        const long afterLast = samples.back().peakKiB;
        state.counters["runs"] = runs;
        state.counters["peak_kib_first_run"] = static_cast<double>(samples.front().peakKiB);
        state.counters["peak_kib_second_run"] = static_cast<double>(afterSecond);
        state.counters["peak_kib_last_run"] = static_cast<double>(afterLast);
        state.counters["virtual_s_per_run"] =
            static_cast<double>(samples.back().time - samples.front().time) / 1000.0 / (runs - 1);
        if (afterLast > afterSecond) {
            // The peaks after runs 1, 1 + step, ... and the last, about ten of them.
            const size_t step = std::max<size_t>(1, samples.size() / 10);
            std::string growth;
            for (size_t k = 0; k + 1 < samples.size(); k += step)
                growth += " " + std::to_string(samples[k].peakKiB);
            state.SkipWithError(("peak memory grew from the second run to the last (KiB after every " +
                                 std::to_string(step) + " runs:" + growth + " " + std::to_string(afterLast) +
                                 ")")
                                    .c_str());
        }
    }
    fs::remove_all(game);
}
BENCHMARK(BM_DemoSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
