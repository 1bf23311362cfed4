#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace tsumugi::platform {
namespace {

std::string LockFolder() {
    if (const char* dir = std::getenv("TSUMUGI_LOCK_DIR"); dir && *dir) return dir;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return dir;
    return "/tmp";
}

}  // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::PathFor(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string file = "tsumugi-";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-') {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 0xF];
        }
    }
    return LockFolder() + "/" + file + ".lock";
}

bool InstanceLock::Acquire(std::string_view name) {
    Release();
    const std::string path = PathFor(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
}

bool InstanceLock::IsHeld(std::string_view name) {
    const std::string path = PathFor(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no such lock file: nobody holds it
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        held = (errno == EWOULDBLOCK);
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return held;
}

}  // namespace tsumugi::platform
