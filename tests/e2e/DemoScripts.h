// The demo's end-to-end input scripts (tests/e2e/scripts), read by name.
#pragma once

#include <string>

#include "support/ToolRunner.h"

namespace tsumugi::test {

inline std::string DemoScript(const std::string& name) {
    return ReadWholeFile(std::string(TSUMUGI_TEST_SOURCE_DIR) + "/e2e/scripts/" + name);
}

}  // namespace tsumugi::test
