/*
 * Serves exact-range reads either from a host descriptor held open and read with pread, or from a
 * shared in-memory byte vector. OpenHost and FromBytes are the only builders; the move operations
 * hand the descriptor over and leave -1 behind, so only one object ever closes it. ReadAll sizes
 * its output from the length recorded at open and fills it through ReadAt. OpenGameFile turns an
 * engine path into a host path before calling OpenHost.
 */
#include "gfx/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/FileSystem.h"

namespace tsumugi {

std::optional<ArchiveFile> ArchiveFile::OpenHost(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // Directories and other non-regular files are refused, and the descriptor is closed so it does
    // not leak on this failure path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    ArchiveFile file;
    file.m_fd = fd;
    // The size is fixed here and every read is checked against it, so later growth of the file is
    // never seen.
    file.m_size = static_cast<uint64_t>(st.st_size);
    return file;
}

ArchiveFile ArchiveFile::FromBytes(std::vector<uint8_t> bytes) {
    ArchiveFile file;
    file.m_size = bytes.size();
    file.m_bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return file;
}

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_size(std::exchange(other.m_size, 0)),
      m_bytes(std::move(other.m_bytes)) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

ArchiveFile::~ArchiveFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool ArchiveFile::ReadAt(uint64_t offset, std::span<uint8_t> dest) const {
    // Written as a subtraction so offset + size cannot overflow: offset 10 with 8 bytes on a
    // 16-byte file gives 8 > 6, so false.
    if (offset > m_size || dest.size() > m_size - offset) return false;
    if (dest.empty()) return true;
    if (m_bytes) {
        if (m_bytes->size() < offset + dest.size()) return false;
        std::memcpy(dest.data(), m_bytes->data() + offset, dest.size());
        return true;
    }
    if (m_fd < 0) return false;
    size_t done = 0;
    while (done < dest.size()) {
        const ssize_t n =
            ::pread(m_fd, dest.data() + done, dest.size() - done, static_cast<off_t>(offset + done));
        // A signal that interrupts the read retries the same remaining range.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the file shrank since it was opened, or a read error
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ArchiveFile::ReadAll(std::vector<uint8_t>& out, uint64_t maxBytes) const {
    out.clear();
    if (m_size > maxBytes) return false;
    out.resize(static_cast<size_t>(m_size));
    if (!ReadAt(0, out)) {
        out.clear();
        return false;
    }
    return true;
}

std::optional<ArchiveFile> OpenGameFile(std::string_view enginePath) {
    const auto hostPath = platform::fs::Resolve(enginePath);
    if (!hostPath) return std::nullopt;
    return ArchiveFile::OpenHost(*hostPath);
}

}  // namespace tsumugi
