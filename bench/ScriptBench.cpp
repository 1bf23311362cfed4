// The script machine's speed on an arithmetic-and-branch loop, in instructions per second.
//
// BM_ScriptMachine runs the real machine (RunScript on a clean engine over the headless back-end, whose
// virtual clock makes the 10 ms sleep of every turn free), so each instruction pays for what the machine
// does around it: the turn's sleep and message pump, decoding through the opcode table, the variable
// checks, the handler and the rewind record of every condition.  Two peers run the same bytes in the
// same program:
//   BM_DecodeOnly     the shared decoder (DecodeInstruction) over the very instructions the machine runs,
//                     in the same order: what reading operands through the table costs by itself;
//   BM_PlainSwitch    a bare switch interpreter of the same bytes (operands read inline, the same
//                     condition evaluator): the floor for interpreting this loop at all.
// The machine's distance from the decoder shows the cost of the loop and the handlers; its distance from
// the switch shows what table-driven, bounds-checked dispatch costs over trusting the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/AppState.h"
#include "app/Engine.h"
#include "app/Shell.h"
#include "lib/Assembler.h"
#include "platform/Trace.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/Condition.h"
#include "core/OperandDecoder.h"
#include "script/ScriptMachine.h"

namespace tsumugi {
namespace {

// 1000 rounds of four arithmetic instructions, a condition and a jump, then a stop point that suspends
// the machine: 6001 instructions per run.
const char kLoop[] = R"(
    loop:
        add v1, 1
        mul v2, 3
        add v2, v1
        mod v2, 1000
        if v1 < 1000
        jump done
        jump loop
    done:
        stoppoint
)";

// One engine for the whole program, built before any timing: the headless back-end with a window, a
// clean engine, the assembled loop in the scenario image, and the offsets of the instructions one run
// visits (taken from the machine's own trace).
struct Machine {
    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::vector<uint32_t> path;

    Machine() {
        platform::headless::HeadlessConfig config;
        config.maxTimeMs = UINT64_MAX / 4;  // virtual time runs 10 ms per instruction for ever
        platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(config));
        platform::SetPlatform(platform.get());
        platform->CreateMainWindow({});
        ResetEngine();
        g_RunMessageLoop = 1;
        g_ScenarioImage = tool::Assemble(kLoop).bytes;

        platform::trace::Capture(true);
        platform::trace::EnableFamily("ops", true);
        RunOnce();
        for (const auto& line : platform::trace::Lines()) {
            const auto e = nlohmann::json::parse(line);
            if (e.value("ev", "") == "op") path.push_back(e["offset"].get<uint32_t>());
        }
        platform::trace::EnableFamily("ops", false);
        platform::trace::Capture(false);
        platform::trace::ClearLines();
    }

    void RunOnce() {
        g_Pc = 0;
        g_PendingOpcode = 0;
        g_Vars[1] = 0;
        g_Vars[2] = 0;
        RunScript();
    }
};

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

void BM_ScriptMachine(benchmark::State& state) {
    Machine& m = TheMachine();
    if (m.path.size() != 6001 || g_ScriptStopped) {
        state.SkipWithError("the loop did not run as written");
        return;
    }
    for (auto _ : state) {
        m.RunOnce();
        benchmark::DoNotOptimize(g_Vars[2]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.path.size()));
}
BENCHMARK(BM_ScriptMachine)->Unit(benchmark::kMicrosecond);

void BM_DecodeOnly(benchmark::State& state) {
    Machine& m = TheMachine();
    const std::span<const uint8_t> image(g_ScenarioImage);
    for (auto _ : state) {
        for (uint32_t offset : m.path) {
            DecodeResult r = DecodeInstruction(image, offset);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.path.size()));
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMicrosecond);

// Runs the loop's bytes with a switch over the opcodes it uses; returns the instructions run.  Operands
// are read inline with only the checks that keep it inside the image and the variables.
uint64_t RunPlainSwitch(std::span<const uint8_t> image) {
    size_t pc = 0;
    uint64_t count = 0;
    auto word = [&]() -> uint16_t {
        if (pc + 2 > image.size()) return 0;
        const uint16_t w = static_cast<uint16_t>(image[pc] | (image[pc + 1] << 8));
        pc += 2;
        return w;
    };
    auto var = [&](uint16_t index) -> uint16_t& { return g_Vars[index & (kVarCount - 1)]; };
    auto value = [&](uint16_t x) -> uint16_t { return (x & 0x8000) ? var(x & 0x7FFF) : x; };
    while (true) {
        ++count;
        switch (word()) {
            case 151: {
                uint16_t& v = var(word());
                v = static_cast<uint16_t>(v + value(word()));
                break;
            }
            case 155: {
                uint16_t& v = var(word());
                v = static_cast<uint16_t>(v * value(word()));
                break;
            }
            case 156: {
                uint16_t& v = var(word());
                const uint16_t x = value(word());
                if (x != 0) v = static_cast<uint16_t>(v % x);
                break;
            }
            case 66: {
                const size_t start = pc;
                while (pc + 2 <= image.size() && (image[pc + 1] & 0x80) != 0)
                    pc += 2;
                if (EvalCondition(image.subspan(start, pc - start)).value != 0) pc += 6;
                break;
            }
            case 43: {
                const uint32_t low = word();
                pc = low | (static_cast<uint32_t>(word()) << 16);
                break;
            }
            default:
                return count;  // the stop point, or anything this loop does not use
        }
    }
}

void BM_PlainSwitch(benchmark::State& state) {
    Machine& m = TheMachine();
    const std::span<const uint8_t> image(g_ScenarioImage);
    uint64_t instructions = 0;
    for (auto _ : state) {
        g_Vars[1] = 0;
        g_Vars[2] = 0;
        instructions += RunPlainSwitch(image);
        benchmark::DoNotOptimize(g_Vars[2]);
    }
    if (instructions != state.iterations() * m.path.size())
        state.SkipWithError("the switch ran another path");
    state.SetItemsProcessed(static_cast<int64_t>(instructions));
}
BENCHMARK(BM_PlainSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tsumugi
