/*
 * Gives each test a temporary current directory, a headless back-end installed as the platform
 * with its main window created, a reset engine and captured trace. TearDown undoes these,
 * resetting the engine while the platform is still installed.
 */
#include "support/EngineFixture.h"

#include "app/Engine.h"
#include "platform/Trace.h"

namespace tsumugi::test {

void EngineFixture::SetUp() {
    m_dir = std::make_unique<TempDir>(TempDir::Enter::Yes);
    UseScript("");
    ResetEngine();
    platform::trace::ClearLines();
    platform::trace::Capture(true);
}

void EngineFixture::UseScript(const std::string& script) {
    platform::headless::HeadlessConfig config;
    auto parsed = platform::headless::ParseInputScript(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    config.script = parsed.commands;
    // Dumps go into the test's temporary directory, so they go away with it.
    config.dumpDir = m_dir->Path();
    m_platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(config));
    platform::SetPlatform(m_platform.get());
    m_platform->CreateMainWindow({});
}

void EngineFixture::TearDown() {
    platform::trace::Capture(false);
    platform::trace::ClearLines();
    ResetEngine();
    platform::SetPlatform(nullptr);
    m_platform.reset();
    m_dir.reset();
}

}  // namespace tsumugi::test
