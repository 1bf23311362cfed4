/*
 * Builds a small game folder in a temporary directory for tests. GameFolder collects a definition
 * source, settings changes and a scenario through chained setters, and Write turns them into files
 * in one go. Each instance draws two random lock names, which its standard definition carries. The
 * settings text starts from the defaults, and SettingsTextWith rewrites one key line at a time.
 */
#include "support/GameFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "lib/GameDefinitionText.h"
#include "lib/ProbeWaveWriter.h"
#include "platform/FileSystem.h"

namespace tsumugi::test {
namespace {

std::string UniqueToken() {
    // The generator is seeded once and shared by every GameFolder in the process, so each call
    // yields a fresh 16-digit hex token.
    static std::random_device device;
    static std::mt19937_64 gen(device());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(gen()));
    return buffer;
}

}  // namespace

std::string SettingsTextWith(std::string text, OptionKey key, long value1, long value2) {
    const OptionKeyInfo& info = OPTION_KEYS[static_cast<int>(key)];
    // The key is searched with its leading newline, so it only matches at the start of a line.
    const std::string keyText = "\n" + std::string(info.format, info.keyLength);
    const size_t at = text.find(keyText);
    if (at == std::string::npos) throw std::runtime_error("settings key not found: " + keyText.substr(1));
    // The line ends at the next CRLF, which the replace keeps; if none follows, end is npos and
    // replace stops at the end of the text.
    const size_t end = text.find("\r\n", at + 1);
    // The new line is the key followed by value1, then ",value2" only for a two-value key; values
    // 3 and 7 give the key then "3,7", and value2 is dropped for one-value keys.
    std::string line = keyText.substr(1) + std::to_string(value1);
    if (info.valueCount == 2) line += "," + std::to_string(value2);
    text.replace(at + 1, end - (at + 1), line);
    return text;
}

// The two names get different prefixes and separately drawn tokens.
GameFolder::GameFolder() : m_mutex("TSUMUGI_T_" + UniqueToken()), m_otherMutex("TSUMUGI_U_" + UniqueToken()) {
    // StandardDefinition reads both lock names, so it is called in the body, after the
    // initialisers have set them.
    m_definition = StandardDefinition();
    // A scenario of one stop point: the machine suspends at once and the engine waits for the player.
    m_scenario = {93, 0};
}

std::string GameFolder::StandardDefinition() const {
    return "//SinNo,1 ;number,テストゲーム ;title,TEST,scenario.bin," + m_mutex + "," + m_otherMutex +
           ",TEST,TSMG,4,156243,T,S,name1,name2,0,440,800,160,780,580,//END,//NameStr,語り手,葵,//END,";
}

GameFolder& GameFolder::Definition(std::string source) {
    m_definition = std::move(source);
    return *this;
}

GameFolder& GameFolder::Setting(OptionKey key, long value1, long value2) {
    // Changes are kept in order and applied in that order, so a later change to the same key wins.
    m_settings.push_back({key, {value1, value2}});
    return *this;
}

GameFolder& GameFolder::Scenario(std::vector<uint8_t> bytes) {
    m_scenario = std::move(bytes);
    return *this;
}

GameFolder& GameFolder::WithoutSettings() {
    m_writeSettings = false;
    return *this;
}

GameFolder& GameFolder::WithoutScenario() {
    m_writeScenario = false;
    return *this;
}

GameFolder& GameFolder::WithoutProbeFiles() {
    m_writeProbeFiles = false;
    return *this;
}

std::string GameFolder::SettingsText() const {
    std::string text = DefaultSettingsText();
    for (const auto& [key, values] : m_settings)
        text = SettingsTextWith(text, key, values.first, values.second);
    return text;
}

void GameFolder::Write() {
    std::vector<tool::DefinitionSourceProblem> problems;
    // Only a null result counts as failure here; the collected problems are not inspected.
    auto file = tool::BuildDefinitionFile(m_definition, problems);
    if (!file) throw std::runtime_error("test definition does not build");
    WriteFile("ms.mhu", *file);
    if (m_writeSettings) WriteFile("DTEST", SettingsText());
    if (m_writeScenario) WriteFile("scenario.bin", m_scenario);
    if (m_writeProbeFiles) {
        // A game folder ships the probe files its sound buffers are made from, as tsumugi-tool mkprobe
        // writes them: into the folder "VOICES" in whatever case it already exists ("VoiceS" of the
        // random voices is the same folder).
        const auto folder = platform::fs::ResolveForWriteIn(Path(), "VOICES");
        if (!folder) throw std::runtime_error("no VOICES folder in the test game folder");
        std::filesystem::create_directories(*folder);
        for (const WaveFormat& format : tool::StandardProbeFormats()) {
            const auto file = platform::fs::ResolveForWriteIn(Path(), *ProbeWaveName(format));
            // One tenth of a second of samples per format, for example 4410 frames at 44100 per
            // second.
            const auto bytes = tool::MakeWaveFile(format, format.samplesPerSec / 10);
            // A path that cannot be resolved and a failed write both throw.
            if (!file || !platform::fs::WriteHostFileAtomic(*file, bytes))
                throw std::runtime_error("cannot write a probe file into the test game folder");
        }
    }
}

bool GameFolder::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return m_dir.WriteFile(name, std::span<const uint8_t>(bytes.data(), bytes.size()));
}

bool GameFolder::WriteFile(const std::string& name, const std::string& text) const {
    return m_dir.WriteFile(name, text);
}

std::string GameFolder::ReadFile(const std::string& name) const {
    // A file that cannot be opened yields no characters, so the result is an empty string.
    std::ifstream in(PathOf(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tsumugi::test
