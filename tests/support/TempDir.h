// A temporary folder for one test: created under /tmp, optionally made the current directory for the
// test's lifetime (engine code opens game files relative to it), and removed with everything in it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::test {

class TempDir {
  public:
    enum class Enter : bool { No, Yes };
    explicit TempDir(Enter enter = Enter::No);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Host path of `name` inside the folder.
    std::string PathOf(std::string_view name) const;
    // Writes a file inside the folder (creating nothing but the file); false on failure.
    bool WriteFile(std::string_view name, std::span<const uint8_t> bytes) const;
    bool WriteFile(std::string_view name, std::string_view text) const;

  private:
    std::string m_path;
    std::string m_previousDir;  // non-empty when the constructor entered the folder
};

// A whole file's bytes (empty when it cannot be read).
std::string ReadWholeFile(const std::string& path);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace tsumugi::test
