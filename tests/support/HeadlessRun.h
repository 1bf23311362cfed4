// Runs the whole engine in this process on the headless back-end and collects what it did: the exit
// code, the trace and the platform's recorded output.  Each run starts from a clean engine.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"

namespace tsumugi::test {

struct RunResult {
    int exitCode = -1;
    std::vector<std::string> traceLines;
    std::vector<nlohmann::json> events;
    std::unique_ptr<platform::headless::HeadlessPlatform> platform;  // kept for inspection
    std::string failure;                                             // the start-up failure reason, if any

    // Events named `ev`, in order.
    std::vector<nlohmann::json> Events(const std::string& ev) const;
    bool Has(const std::string& ev) const { return !Events(ev).empty(); }
    // The "exit" event's reason.
    std::string ExitReason() const;
};

struct RunOptions {
    std::string inputScript{};  // input script text
    std::function<void(platform::headless::HeadlessConfig&)> configure{};
    bool traceOps = false;
    std::optional<bool> fullScreen{};
    bool muteInBackground = false;
    std::string saveDir{};  // --save-dir
};

RunResult RunHeadless(const std::string& gameDir, const RunOptions& options = {});

}  // namespace tsumugi::test
