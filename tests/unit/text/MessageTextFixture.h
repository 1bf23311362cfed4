// An engine with a renderer and the message window built, inside a game folder that holds the message
// window's pictures and a fresh installation's settings file, for tests that drive the message window's
// functions directly.  The definition's window is 800 × 160 at (0, 440); speaker 1 is "葵".
#pragma once

#include <cstdint>
#include <string>

#include "core/Settings.h"
#include "support/EngineFixture.h"

namespace tsumugi::test {

class MessageTextTest : public EngineFixture {
  protected:
    void SetUp() override;

    // Changes an option in memory and in the settings file.
    void Set(OptionKey key, int32_t value1, int32_t value2 = 0);
    // The pixel at game-area (x, y) of the last presented frame.
    uint32_t Shown(int x, int y) const;
    // Presents a frame of the current state.
    void Present();
};

// Shift-JIS of a UTF-8 literal.
std::string Sjis(const char* utf8);

}  // namespace tsumugi::test
