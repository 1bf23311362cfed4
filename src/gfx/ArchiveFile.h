// A read-only file that the picture code reads at given offsets: a file of the game folder held open
// (the archives stay open as long as their owner lives), or bytes in memory (tools, tests, fuzzing).
// Every read names its offset and length and succeeds only when all of those bytes are in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi {

class ArchiveFile {
  public:
    // A regular file by host path; nullopt when it cannot be opened.
    static std::optional<ArchiveFile> OpenHost(const std::string& hostPath);
    static ArchiveFile FromBytes(std::vector<uint8_t> bytes);

    ArchiveFile(ArchiveFile&& other) noexcept;
    ArchiveFile& operator=(ArchiveFile&& other) noexcept;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile();

    // The length when the file was opened.
    uint64_t Size() const { return m_size; }
    // Reads exactly dest.size() bytes at `offset`; false (dest undefined) when they are not all there.
    bool ReadAt(uint64_t offset, std::span<uint8_t> dest) const;
    // Reads the whole file when it is at most maxBytes long.
    bool ReadAll(std::vector<uint8_t>& out, uint64_t maxBytes) const;

  private:
    ArchiveFile() = default;
    int m_fd = -1;
    uint64_t m_size = 0;
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
};

// Opens a file of the game folder by its engine path ("CG\EV.CGF": case-insensitive, never outside
// the folder); nullopt when it does not exist or cannot be opened.
std::optional<ArchiveFile> OpenGameFile(std::string_view enginePath);

// Opens a file by engine path: OpenGameFile in the engine, files in memory in tests and fuzzing.
using PictureFileOpener = std::function<std::optional<ArchiveFile>(std::string_view enginePath)>;

}  // namespace tsumugi
