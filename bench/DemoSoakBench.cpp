// Soak: the demo game played 100 times in skip mode in one engine run on the headless back-end, the
// game's own "quit?" answered no at each end so that the scenario returns to its start.  The peak
// resident memory is sampled at the first page of every run (through the state dump the input script
// asks for); the peak after the first run and after the last must be the same — memory that grows run
// after run is a leak or a cache without a bound.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "platform/Platform.h"
#include "platform/StateDump.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"

#ifndef TSUMUGI_DEMO_DIR
#error "the soak needs the demo game's folder"
#endif

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 100;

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

// Each run: a state dump at its first page (the sample), "no" to the quit question at its end, skip mode
// from its first page.  After the last run a final sample and a close request answered yes.
std::string SoakScript() {
    std::string script = "wait idle\n";
    for (int run = 1; run <= kRuns; ++run)
        script += "state soak.json\nanswer no\nmenu 32920\nwait idle\n";
    script += "state soak.json\nanswer yes\nquit\n";
    return script;
}

// The engine clears every state writer when it starts; the soak's own is added once the window exists.
class SoakPlatform : public tsumugi::platform::headless::HeadlessPlatform {
  public:
    SoakPlatform(tsumugi::platform::headless::HeadlessConfig config, std::vector<long>& peaks)
        : HeadlessPlatform(std::move(config)), m_peaks(peaks) {}
    bool CreateMainWindow(const tsumugi::platform::WindowDesc& desc) override {
        tsumugi::platform::state::Register(
            "soak", [this](nlohmann::ordered_json&) { m_peaks.push_back(PeakResidentKiB()); });
        return HeadlessPlatform::CreateMainWindow(desc);
    }

  private:
    std::vector<long>& m_peaks;
};

void BM_DemoSoak(benchmark::State& state) {
    const fs::path game = PrepareGame();
    const fs::path previous = fs::current_path();
    for (auto _ : state) {
        std::vector<long> peaks;
        tsumugi::platform::state::Register(
            "soak", [&](nlohmann::ordered_json&) { peaks.push_back(PeakResidentKiB()); });
        tsumugi::platform::headless::HeadlessConfig config;
        auto parsed = tsumugi::platform::headless::ParseInputScript(SoakScript());
        config.script = std::move(parsed.commands);
        config.dumpDir = game.string();
        SoakPlatform platform(std::move(config), peaks);
        tsumugi::platform::SetPlatform(&platform);
        tsumugi::EngineOptions options;
        options.gameDir = game.string();
        const int code = tsumugi::RunEngine(options);
        tsumugi::platform::SetPlatform(nullptr);
        tsumugi::platform::state::Unregister("soak");
        fs::current_path(previous);

        // peaks[k] is the peak when run k + 1 begins, which is the peak of runs 1 to k.
        if (code != 0 || static_cast<int>(peaks.size()) != kRuns + 1) {
            state.SkipWithError(("the demo did not play through 100 times: exit code " +
                                 std::to_string(code) + ", " + std::to_string(peaks.size()) + " runs begun")
                                    .c_str());
            break;
        }
        const long afterFirst = peaks[1];
        const long afterLast = peaks[kRuns];
        state.counters["runs"] = kRuns;
        state.counters["peak_kib_first_run"] = static_cast<double>(afterFirst);
        state.counters["peak_kib_last_run"] = static_cast<double>(afterLast);
        if (afterLast > afterFirst) {
            std::string growth;
            for (size_t k = 0; k < peaks.size(); k += 10)
                growth += " " + std::to_string(peaks[k]);
            state.SkipWithError(("peak memory grew from the first run to the last (KiB every ten runs:" +
                                 growth + " " + std::to_string(afterLast) + ")")
                                    .c_str());
        }
    }
    fs::remove_all(game);
}
BENCHMARK(BM_DemoSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
