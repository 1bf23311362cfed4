/*
 * Implements TextFile over POSIX calls. Reading goes through a 1024-byte buffer that FillBuffer
 * refills and ReadLine cuts into lines. Writing fills the same buffer, turning LF into CR LF, and
 * flushes it into a mkstemp temporary file beside the target. Close commits with fsync, restores
 * mode and owner, renames over the target and fsyncs the folder. Each failing step records its
 * reason in m_error through Fail. RemoveLeftovers finds old temporaries by the same suffix and
 * name length.
 */
#include "core/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"

namespace tsumugi {
namespace {

// What mkstemp puts after the file name; leftovers are recognised by it.
constexpr std::string_view kTempSuffix = ".tmp-";
// mkstemp rewrites exactly six trailing X characters, so each leftover has this many characters
// after the suffix.
constexpr size_t kTempRandomChars = 6;

// For example, "DGAME" gives ".", "/DGAME" gives "/" and "cfg/DGAME" gives "cfg".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write of `path` must replace: the final target when `path` is a symbolic link (followed
// even when the target does not exist yet), `path` itself otherwise.
std::string WriteTarget(std::string path) {
    // Forty hops bound a loop of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // A link's st_size is the length of its target text. When it reports 0, 255 is assumed.
        // The extra byte lets a full buffer reveal a cut-off target.
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        // A result that fills the whole buffer may have been cut short, so the path is returned as
        // it stands.
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return path;
        const std::string next(target.data(), static_cast<size_t>(n));
        // A relative target counts from the link's folder. For example, link "cfg/DGAME" pointing
        // to "save/D" gives "cfg/save/D".
        path = next.empty() || next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;  // a loop of links: the rename below then fails and says so
}

}  // namespace

TextFile::~TextFile() {
    if (m_file) {
        // Dropped without Close: a write is abandoned, the old file stays.
        std::fclose(m_file);
        // Only a write has a temporary file. Removing it leaves the target as it was.
        if (m_mode == kWrite) ::unlink(m_tempPath.c_str());
    }
}

bool TextFile::Fail(const std::string& why) {
    m_error = why;
    return false;
}

bool TextFile::Open(std::string_view name, int mode) {
    // Reopening first closes the open file, which commits a pending write.
    if (m_file) Close();
    m_mode = mode;
    m_count = 0;
    m_pos = 0;
    m_failed = false;
    m_missing = false;
    m_error.clear();
    m_keepMode.reset();
    m_keepOwner.reset();
    if (mode == kRead) {
        auto path = platform::fs::Resolve(name);
        if (!path) {
            m_missing = true;
            return Fail("missing");
        }
        // Opened without blocking and checked before anything is read: opening a named pipe for
        // reading would otherwise wait for a writer forever.
        const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Only ENOENT counts as missing. Other errors, such as a refused permission, leave
            // m_missing false.
            m_missing = errno == ENOENT;
            return Fail(std::strerror(errno));
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Fail("not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = ::fdopen(fd, "rb");
        if (!m_file) {
            const int error = errno;
            ::close(fd);
            return Fail(std::strerror(error));
        }
        return true;
    }
    auto path = platform::fs::ResolveForWrite(name);
    if (!path) return Fail("the name is refused");
    m_hostPath = WriteTarget(*path);
    // Mode and owner are kept only when the target already exists as a regular file. Otherwise
    // Close uses 0644.
    if (struct stat st; ::stat(m_hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        m_keepMode = st.st_mode & 07777;
        m_keepOwner = std::make_pair(static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
    }
    // For example, "DGAME.tmp-XXXXXX", which mkstemp rewrites in place.
    m_tempPath = m_hostPath + std::string(kTempSuffix) + std::string(kTempRandomChars, 'X');
    const int fd = ::mkstemp(m_tempPath.data());
    if (fd < 0) return Fail(std::strerror(errno));
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int error = errno;
        ::close(fd);
        ::unlink(m_tempPath.c_str());
        return Fail(std::strerror(error));
    }
    return true;
}

int TextFile::RemoveLeftovers(std::string_view name) {
    auto path = platform::fs::ResolveForWrite(name);
    if (!path) return 0;
    const std::string target = WriteTarget(*path);
    const std::string folder = FolderOf(target);
    const std::string prefix = BaseOf(target) + std::string(kTempSuffix);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view file = entry->d_name;
        // The name must be exactly the prefix plus six characters.
        if (file.size() != prefix.size() + kTempRandomChars || file.substr(0, prefix.size()) != prefix)
            continue;
        const std::string leftover = folder + "/" + std::string(file);
        struct stat st;
        // lstat keeps a link or folder that happens to match the name from being removed.
        if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(leftover.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool TextFile::FillBuffer() {
    // A count of −1 marks the end of the file, so no more reads are tried.
    if (m_count < 0) return false;
    const size_t got = std::fread(m_buffer, 1, kBufferSize, m_file);
    if (got == 0) {
        m_count = -1;
        return false;
    }
    m_count = static_cast<long>(got);
    m_pos = 0;
    return true;
}

std::optional<std::string> TextFile::ReadLine(size_t max) {
    if (!m_file || m_mode != kRead || m_count < 0 || max == 0) return std::nullopt;
    std::string line;
    bool any = false;
    // Stops at max − 1 bytes; for example, max 260 gives at most 259 bytes, and the rest stays
    // buffered for the next call.
    while (line.size() + 1 < max) {
        if (m_pos >= static_cast<size_t>(m_count) && !FillBuffer()) break;
        const char c = m_buffer[m_pos++];
        any = true;
        // Only a CR directly before an LF ends the line, and that CR becomes the LF, so "a\r\n"
        // returns "a\n".
        if (c == '\n' && !line.empty() && line.back() == '\r') {
            line.back() = '\n';
            return line;
        }
        line += c;
    }
    // nullopt only when no byte was read at all. A last line without CR LF is returned as it is.
    if (!any) return std::nullopt;
    return line;
}

bool TextFile::FlushBuffer() {
    if (m_count > 0 &&
        std::fwrite(m_buffer, 1, static_cast<size_t>(m_count), m_file) != static_cast<size_t>(m_count)) {
        // Keeps the first error's text; later failures do not overwrite it.
        if (!m_failed) m_error = std::strerror(errno);
        m_failed = true;
    }
    m_count = 0;
    return !m_failed;
}

bool TextFile::Write(std::string_view text) {
    if (!m_file || m_mode != kWrite) return false;
    for (char c : text) {
        // Flushing once 1023 bytes are held means at most 1022 are held when a character arrives,
        // leaving room for the two bytes an LF needs.
        if (c == '\n') m_buffer[m_count++] = '\r';
        m_buffer[m_count++] = c;
        if (m_count >= static_cast<long>(kBufferSize) - 1) FlushBuffer();
    }
    // Each Write ends with a flush, so the buffer is empty between calls.
    FlushBuffer();
    return !m_failed;
}

bool TextFile::Close() {
    if (!m_file) return false;
    if (m_mode == kRead) {
        std::fclose(m_file);
        m_file = nullptr;
        return true;
    }
    const int fd = ::fileno(m_file);
    bool ok = !m_failed;
    // fsync before the rename so the new bytes are on disk before the file takes the old name.
    if (ok && (std::fflush(m_file) != 0 || ::fsync(fd) != 0)) ok = Fail(std::strerror(errno));
    // The new file takes the old one's place with its permissions (a new file gets the usual 0644), and
    // with its owner where this process may give it.
    if (ok && ::fchmod(fd, m_keepMode.value_or(0644)) != 0) ok = Fail(std::strerror(errno));
    if (ok && m_keepOwner && ::fchown(fd, m_keepOwner->first, m_keepOwner->second) != 0) {
        // Not allowed for an ordinary user, whose new file is then simply their own.
    }
    // fclose also closes fd.
    if (std::fclose(m_file) != 0 && ok) ok = Fail(std::strerror(errno));
    m_file = nullptr;
    // rename replaces the old file in one step, so readers see either the old file or the new one.
    if (ok && ::rename(m_tempPath.c_str(), m_hostPath.c_str()) != 0) ok = Fail(std::strerror(errno));
    if (!ok) {
        ::unlink(m_tempPath.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable.
    if (const int dir = ::open(FolderOf(m_hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tsumugi
