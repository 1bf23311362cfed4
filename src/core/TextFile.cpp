#include "core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

#include "platform/FileSystem.h"

namespace tsumugi {

TextFile::~TextFile() {
    if (m_file) {
        // Dropped without Close: a write is abandoned, the old file stays.
        std::fclose(m_file);
        if (m_mode == kWrite) ::unlink(m_tempPath.c_str());
    }
}

bool TextFile::Open(std::string_view name, int mode) {
    if (m_file) Close();
    m_mode = mode;
    m_count = 0;
    m_pos = 0;
    m_failed = false;
    if (mode == kRead) {
        auto path = platform::fs::Resolve(name);
        if (!path) return false;
        m_file = std::fopen(path->c_str(), "rb");
        return m_file != nullptr;
    }
    auto path = platform::fs::ResolveForWrite(name);
    if (!path) return false;
    m_hostPath = *path;
    m_tempPath = m_hostPath + ".tmp-XXXXXX";
    const int fd = ::mkstemp(m_tempPath.data());
    if (fd < 0) return false;
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        ::unlink(m_tempPath.c_str());
        return false;
    }
    return true;
}

bool TextFile::FillBuffer() {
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
    while (line.size() + 1 < max) {
        if (m_pos >= static_cast<size_t>(m_count) && !FillBuffer()) break;
        const char c = m_buffer[m_pos++];
        any = true;
        if (c == '\n' && !line.empty() && line.back() == '\r') {
            line.back() = '\n';
            return line;
        }
        line += c;
    }
    if (!any) return std::nullopt;
    return line;
}

bool TextFile::FlushBuffer() {
    if (m_count > 0 &&
        std::fwrite(m_buffer, 1, static_cast<size_t>(m_count), m_file) != static_cast<size_t>(m_count))
        m_failed = true;
    m_count = 0;
    return !m_failed;
}

bool TextFile::Write(std::string_view text) {
    if (!m_file || m_mode != kWrite) return false;
    for (char c : text) {
        if (c == '\n') m_buffer[m_count++] = '\r';
        m_buffer[m_count++] = c;
        if (m_count >= static_cast<long>(kBufferSize) - 1) FlushBuffer();
    }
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
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    ok = ::fchmod(::fileno(m_file), 0644) == 0 && ok;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (!ok || ::rename(m_tempPath.c_str(), m_hostPath.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        return false;
    }
    const auto slash = m_hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : m_hostPath.substr(0, slash);
    if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

}  // namespace tsumugi
