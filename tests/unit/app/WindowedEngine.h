// A clean engine on the headless back-end brought to windowed mode the way start-up step 0 does it:
// game area 800 x 600 at POSITION (40, 30), a 1920 x 1080 desktop, the full-screen mode 1024 x 768, the
// renderer with the drawn menu bar, the menu model, and the start-up toggle out of the full-screen state.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace tsumugi::test {

class WindowedEngine : public EngineFixture {
  protected:
    void SetUp() override;

    // Trace events named `ev` since the last ClearTrace, in order.
    std::vector<nlohmann::json> Events(const std::string& ev) const;
    void ClearTrace();
    // Takes every queued message; the numbers of the commands among them, in order.
    std::vector<int> DrainCommands();
};

}  // namespace tsumugi::test
