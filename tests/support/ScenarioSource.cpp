#include "support/ScenarioSource.h"

#include <gtest/gtest.h>

#include "lib/Assembler.h"

namespace tsumugi::test {

std::vector<uint8_t> AssembleScenario(std::string_view source) {
    tool::AssembleResult result = tool::Assemble(source);
    for (const auto& error : result.errors)
        ADD_FAILURE() << tool::FormatAsmError(error, "scenario");
    return result.bytes;
}

}  // namespace tsumugi::test
