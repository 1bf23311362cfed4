// Runs the built tsumugi-tool as a user runs it, with standard output and error captured.
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tsumugi::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs tsumugi-tool with `args`; the captured streams pass through files in `dir`.
ToolRun RunTool(const TempDir& dir, const std::vector<std::string>& args);

// Exactly one line (a clear one-line error message).
inline bool IsOneLine(const std::string& s) {
    return !s.empty() && s.find('\n') == s.size() - 1;
}

}  // namespace tsumugi::test
