/*
 * Assembles scenario source text for tests, reporting each assembler error as a non-fatal test
 * failure, and holds a shared scenario whose second pass replays read pages.
 */
#include "support/ScenarioSource.h"

#include <gtest/gtest.h>

#include "lib/Assembler.h"

namespace tsumugi::test {

std::vector<uint8_t> AssembleScenario(std::string_view source) {
    // Errors do not stop the function, so the caller still gets whatever bytes the assembler
    // produced.
    tool::AssembleResult result = tool::Assemble(source);
    for (const auto& error : result.errors)
        ADD_FAILURE() << tool::FormatAsmError(error, "scenario");
    return result.bytes;
}

const char kReadTwiceScenario[] = R"(
        font    0, 24, 400
start:
        msgno   1
        msg     "N0", "一ページ目", "M"
        msgno   2
        msg     "N0", "二ページ目", "M"
        if      v1 == 1
        jump    first_pass              ; taken on the first pass (v1 is 0)
        msgno   3
        msg     "N0", "三ページ目", "M"
        endmode 0
        stoppoint
first_pass:
        set     v1, 1
        jump    start
)";

}  // namespace tsumugi::test
