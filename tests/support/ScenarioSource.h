// Scenarios written in the test beside the source text they are assembled from (scenario assembly,
// docs/scenario-assembly.md).  A source that does not assemble fails the test with the assembler's
// messages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tsumugi::test {

std::vector<uint8_t> AssembleScenario(std::string_view source);

// Pages 1 and 2 (message numbers 1 and 2) played twice, then the unread page 3: the second pass meets
// read pages, as skip mode and the skip key need.
extern const char kReadTwiceScenario[];

}  // namespace tsumugi::test
