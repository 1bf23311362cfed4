// Scenarios written in the test beside the source text they are assembled from (scenario assembly,
// docs/scenario-assembly.md).  A source that does not assemble fails the test with the assembler's
// messages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tsumugi::test {

std::vector<uint8_t> AssembleScenario(std::string_view source);

}  // namespace tsumugi::test
