// Whole-file reading and writing by host path for tsumugi-tool's commands, with a size limit on
// reading and a one-line reason on failure.  (The engine's platform::fs resolves game-relative paths;
// tools take any path the user types.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tsumugi::tool {

constexpr uint64_t kHostFileReadLimit = 1ull << 30;

// False with `error` set ("cannot open IN: No such file or directory", "IN is larger than ...").
bool ReadHostFile(const std::string& path, std::vector<uint8_t>& out, std::string& error,
                  uint64_t maxBytes = kHostFileReadLimit);
// Replaces the file atomically (temporary file and rename).
bool WriteHostFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace tsumugi::tool
