// A clean engine on an installed headless back-end with its window created, for tests that call
// engine functions directly (timer steps, the close request, settings, shell services).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/HeadlessPlatform.h"
#include "support/TempDir.h"

namespace tsumugi::test {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the back-end with one that runs `script` (input script text).
    void UseScript(const std::string& script);

    std::unique_ptr<TempDir> m_dir;  // the current directory during the test
    std::unique_ptr<platform::headless::HeadlessPlatform> m_platform;
};

}  // namespace tsumugi::test
