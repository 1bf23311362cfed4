/*
 * Implements the lock on flock. A mutex name is encoded into a file name, and the lock folders are
 * tried in order until one lock file opens and can be locked exclusively without waiting. The
 * descriptor kept in m_fd is what holds the lock, so it lasts until Release or destruction and
 * ends with the process. IsHeld probes the same files with a shared lock attempt and never creates
 * one.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tsumugi::platform {
namespace {

// Encoded names longer than this are cut and given a hash of the whole name: file names are limited to
// 255 bytes, and a game definition's mutex name is not.
constexpr size_t kMaxEncodedName = 80;

// Empty and absolute folders come back unchanged, and a relative one stays as given when the
// current folder cannot be read; otherwise "locks" under "/home/u" becomes "/home/u/locks".
std::string MakeAbsolute(const std::string& folder) {
    if (folder.empty() || folder[0] == '/') return folder;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return folder;
    return std::string(cwd) + "/" + folder;
}

std::string JoinLockPath(const std::string& folder, const std::string& file) {
    return folder.empty() || folder.back() == '/' ? folder + file : folder + "/" + file;
}

// A folder a lock file could be created in, as far as can be told without creating one.
bool CanCreateIn(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// 64-bit FNV-1a over the name's bytes, used here only to tell apart long names that share the kept
// prefix.
uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::vector<std::string> InstanceLock::Folders() {
    std::vector<std::string> folders;
    for (const char* variable : {"TSUMUGI_LOCK_DIR", "XDG_RUNTIME_DIR"}) {
        if (const char* dir = std::getenv(variable); dir && *dir) folders.push_back(MakeAbsolute(dir));
    }
    const char* temp = std::getenv("TMPDIR");
    // This entry is always added, so the list is never empty and PathFor can take its front.
    folders.push_back(temp && *temp ? MakeAbsolute(temp) : std::string("/tmp"));
    return folders;
}

std::string InstanceLock::FileName(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string encoded;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits, '_' and '-' are kept; every other byte becomes '%' and two lowercase
        // hex digits, so "a b" encodes as "a%20b" and gives "tsumugi-a%20b.lock".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    if (encoded.size() > kMaxEncodedName) {
        const uint64_t hash = Fnv1a(name);
        // 63 kept characters plus '#' and 16 hex digits make exactly 80; the cut may split a %XX
        // triple, but the appended hash still depends on the whole name.
        encoded.resize(kMaxEncodedName - 17);
        encoded += '#';
        for (int shift = 60; shift >= 0; shift -= 4)
            encoded += kHex[(hash >> shift) & 0xF];
    }
    return "tsumugi-" + encoded + ".lock";
}

std::string InstanceLock::PathFor(std::string_view name) {
    return JoinLockPath(Folders().front(), FileName(name));
}

InstanceLock::Result InstanceLock::TryAcquire(std::string_view name,
                                              const std::vector<std::string>& folders) {
    Release();
    Result result;
    const std::string file = FileName(name);
    for (const std::string& folder : folders) {
        const std::string path = JoinLockPath(folder, file);
        // O_NOFOLLOW makes the open fail on a symbolic link at the lock path; O_CLOEXEC keeps the
        // descriptor, and with it the lock, out of programs this one starts.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            result.why += (result.why.empty() ? "" : "; ") + path + ": " + std::strerror(errno);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            // A lock held by another process ends the search at once, without trying later
            // folders, and is reported as the game already running.
            if (error == EWOULDBLOCK) {
                result.outcome = Outcome::HeldElsewhere;
                result.path = path;
                return result;
            }
            result.why += (result.why.empty() ? "" : "; ") + path + ": " + std::strerror(error);
            continue;
        }
        m_fd = fd;
        result.outcome = Outcome::Acquired;
        result.path = path;
        result.why.clear();
        return result;
    }
    // Reached only when every folder failed; `why` then lists each path with its error, joined by
    // "; ".
    result.outcome = Outcome::Unavailable;
    return result;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
}

bool InstanceLock::IsHeld(std::string_view name, const std::vector<std::string>& folders) {
    const std::string file = FileName(name);
    for (const std::string& folder : folders) {
        // There is no O_CREAT, so a missing file simply means no lock in this folder and the probe
        // leaves nothing behind.
        const int fd =
            ::open(JoinLockPath(folder, file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) {
            bool held = false;
            // flock locks on separate opens conflict even within one process, so a lock this
            // process holds through another descriptor also makes this fail with EWOULDBLOCK; any
            // other error counts as not held.
            if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
                held = (errno == EWOULDBLOCK);
            } else {
                ::flock(fd, LOCK_UN);
            }
            ::close(fd);
            if (held) return true;
        }
        // A copy started like this one makes its lock in the first usable folder; later ones are not
        // where it would be.
        if (CanCreateIn(folder)) return false;
    }
    return false;
}

}  // namespace tsumugi::platform
