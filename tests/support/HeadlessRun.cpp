/*
 * Runs the engine once in this process on a fresh headless back-end and gathers its exit code,
 * start-up failure and trace. Each trace line is parsed as one JSON event, and RunResult's queries
 * filter those events by their "ev" field.
 */
#include "support/HeadlessRun.h"

#include <filesystem>
#include <stdexcept>

#include "app/Shell.h"
#include "platform/Trace.h"

namespace tsumugi::test {

std::vector<nlohmann::json> RunResult::Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
        if (e.value("ev", "") == ev) out.push_back(e);
    }
    return out;
}

std::string RunResult::ExitReason() const {
    auto exits = Events("exit");
    // The last exit event wins; with none the reason is empty.
    return exits.empty() ? std::string() : exits.back().value("reason", "");
}

RunResult RunHeadless(const std::string& gameDir, const RunOptions& options) {
    platform::headless::HeadlessConfig config;
    auto parsed = platform::headless::ParseInputScript(options.inputScript);
    if (!parsed.ok()) throw std::runtime_error("bad input script: " + parsed.error);
    config.script = std::move(parsed.commands);
    config.dumpDir = gameDir;
    // The hook runs after the script and dump folder are set, so it can override either.
    if (options.configure) options.configure(config);

    RunResult result;
    result.platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(config));
    // The current directory is saved so that it can be restored after the run.
    const auto previousDir = std::filesystem::current_path();
    platform::trace::ClearLines();
    platform::trace::Capture(true);
    platform::SetPlatform(result.platform.get());
    EngineOptions engine;
    engine.gameDir = gameDir;
    engine.traceOps = options.traceOps;
    engine.fullScreen = options.fullScreen;
    engine.muteInBackground = options.muteInBackground;
    engine.saveDir = options.saveDir;
    result.exitCode = RunEngine(engine);
    // The start-up failure reason is read right after the run, before anything else can change it.
    result.failure = g_StartFailure;
    platform::SetPlatform(nullptr);
    platform::trace::Capture(false);
    std::filesystem::current_path(previousDir);
    // Lines are copied out before clearing, so the next run starts with an empty trace.
    result.traceLines = platform::trace::Lines();
    platform::trace::ClearLines();
    for (const auto& line : result.traceLines)
        result.events.push_back(nlohmann::json::parse(line));
    return result;
}

}  // namespace tsumugi::test
