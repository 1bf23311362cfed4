// Engine tests of the script machine: a clean engine on the headless back-end whose scenario image is
// assembled in the test from source quoted beside it; Run() enters the machine once, as an input
// handler or a screen would, and the trace of what ran is at hand.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/Shell.h"
#include "platform/Trace.h"
#include "script/OpcodeDispatch.h"
#include "script/ScriptMachine.h"
#include "support/EngineFixture.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {

class ScriptFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_RunMessageLoop = 1;
        platform::trace::EnableFamily("ops", true);
    }
    void TearDown() override {
        platform::trace::EnableFamily("ops", false);
        EngineFixture::TearDown();
    }

    void Load(std::string_view source) {
        g_ScenarioImage = AssembleScenario(source);
        g_Pc = 0;
    }
    int32_t Run() { return RunScript(); }
    // Runs the instruction at g_Pc once, outside the loop (no pumping, no menu refresh afterwards).
    OpcodeResult Step() {
        const bool completing = g_PendingOpcode != 0;
        const uint16_t opcode =
            completing
                ? static_cast<uint16_t>(g_PendingOpcode)
                : static_cast<uint16_t>(g_ScenarioImage.at(g_Pc) | (g_ScenarioImage.at(g_Pc + 1) << 8));
        return RunInstruction(opcode, completing);
    }

    // Trace events named `ev` since the last ClearTrace, in order.
    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : platform::trace::Lines()) {
            auto e = nlohmann::json::parse(line);
            if (e.value("ev", "") == ev) out.push_back(std::move(e));
        }
        return out;
    }
    // Offsets of the instructions run since the last ClearTrace.
    std::vector<uint32_t> OpOffsets() const {
        std::vector<uint32_t> offsets;
        for (const auto& e : Events("op"))
            offsets.push_back(e["offset"].get<uint32_t>());
        return offsets;
    }
    void ClearTrace() { platform::trace::ClearLines(); }
};

}  // namespace tsumugi::test
