// Files as the engine names them: Windows-style relative paths in Shift-JIS ("CG\EV.CGF",
// "SAVE\SaveData.SAV"), opened relative to the game folder (the current directory).  '\' and '/' both
// separate components; each existing component is matched case-insensitively, because data copied from
// a Windows disc comes in any case.  New files and folders get the case the engine asks for.
//
// Paths come from game data and are untrusted: absolute paths, drive letters and ".." components are
// refused, so a data file can never make the engine read or write outside the game folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::platform::fs {

// The host path of an existing file or folder; nullopt when it does not exist or the name is refused.
std::optional<std::string> Resolve(std::string_view enginePath);
// The host path to create a file at: existing folders matched as above, the rest taken as given.
// nullopt when the name is refused.
std::optional<std::string> ResolveForWrite(std::string_view enginePath);
// The same under the host folder `hostDir` instead of the current one (tools that write into a game
// folder they are given): "game/voices/vA440201.wav" for "VOICES\vA440201.wav" where "voices" exists.
std::optional<std::string> ResolveForWriteIn(const std::string& hostDir, std::string_view enginePath);

bool Exists(std::string_view enginePath);
bool IsDirectory(std::string_view enginePath);
std::optional<uint64_t> FileSize(std::string_view enginePath);

// Reads a whole file.  Files larger than maxBytes are refused (false), so a damaged or hostile file
// cannot make the engine allocate without bound.
constexpr uint64_t kDefaultReadLimit = 512ull << 20;
bool ReadFile(std::string_view enginePath, std::vector<uint8_t>& out, uint64_t maxBytes = kDefaultReadLimit);

// Replaces a file: writes a temporary file in the same folder, flushes it to disk, renames it over
// the old one and syncs the folder.  An interrupted write leaves the old file as it was.
bool WriteFileAtomic(std::string_view enginePath, std::span<const uint8_t> bytes);
// The same for a host path (tools and tests).
bool WriteHostFileAtomic(const std::string& hostPath, std::span<const uint8_t> bytes);

// Creates a folder (one level) when it is missing; true when it exists afterwards.
bool MakeDirectory(std::string_view enginePath);

// Names of the entries of a folder (host names, UTF-8), sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(std::string_view enginePath);

// The components of an engine path, split at '\' and '/', empty and "." components dropped (no
// components: the game folder itself).  nullopt when the path is empty or absolute, names a drive or
// holds "..".
std::optional<std::vector<std::string>> SplitEnginePath(std::string_view enginePath);

// True when the folder lies on an optical-disc file system (ISO 9660 or UDF).
bool IsOnDisc(const std::string& hostPath);

}  // namespace tsumugi::platform::fs
