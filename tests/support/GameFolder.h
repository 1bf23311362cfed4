// A small game folder built in a test: game definition (packed with LZSS), settings file and scenario,
// with a unique pair of instance-lock names so that tests running side by side never collide.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "support/TempDir.h"

namespace tsumugi::test {

class GameFolder {
  public:
    GameFolder();

    const std::string& Path() const { return m_dir.Path(); }
    std::string PathOf(const std::string& name) const { return m_dir.PathOf(name); }
    const std::string& MutexName() const { return m_mutex; }
    const std::string& OtherMutexName() const { return m_otherMutex; }

    // The definition source (UTF-8) used by Write(); defaults to StandardDefinition().
    GameFolder& Definition(std::string source);
    // Changes one key of the settings file written by Write() (a fresh installation's file otherwise).
    GameFolder& Setting(OptionKey key, long value1, long value2 = 0);
    GameFolder& Scenario(std::vector<uint8_t> bytes);
    GameFolder& WithoutSettings();
    GameFolder& WithoutScenario();
    // Leaves out the probe files "VOICES\vA440201.wav" and "VOICES\vA440202.wav" that Write() adds, as
    // a game folder that lost them.
    GameFolder& WithoutProbeFiles();

    // Writes ms.mhu, the settings file "DTEST", "scenario.bin" and the probe files of the sound buffers.
    void Write();
    bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    bool WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;

    // A definition whose settings name is "TEST" and scenario "scenario.bin", with this folder's locks.
    std::string StandardDefinition() const;
    // The settings text Write() produces.
    std::string SettingsText() const;

  private:
    TempDir m_dir;
    std::string m_mutex;
    std::string m_otherMutex;
    std::string m_definition;
    std::vector<std::pair<OptionKey, std::pair<long, long>>> m_settings;
    std::vector<uint8_t> m_scenario;
    bool m_writeSettings = true;
    bool m_writeScenario = true;
    bool m_writeProbeFiles = true;
};

// Replaces one key line of a settings text.
std::string SettingsTextWith(std::string text, OptionKey key, long value1, long value2 = 0);

}  // namespace tsumugi::test
