/*
 * Maps engine paths (Shift-JIS, separated by backslashes or slashes, relative to the working
 * folder) to host paths and performs the file operations the engine needs on them. SplitEnginePath
 * refuses absolute, drive-prefixed, NUL-containing and parent-climbing paths. Resolve then walks
 * the components one by one, matching each exactly or ignoring ASCII case, so the read-side calls
 * only ever reach existing entries. ResolveForWriteIn keeps matching existing components and
 * appends the rest as converted names; WriteFileAtomic and MakeDirectory build on it, and writes
 * go through a temporary file renamed over the target.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/ShiftJis.h"

namespace tsumugi::platform::fs {
namespace {

// Only A–Z are folded, so bytes of Shift-JIS or UTF-8 characters still compare exactly.
bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Engine names are Shift-JIS; host names are UTF-8.
std::string HostName(const std::string& component) {
    // Pure-ASCII components pass through unchanged; only the others are converted.
    return IsAscii(component) ? component : SjisToUtf8(component);
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// The host name of `name` inside `dir`: the exact name when it exists, otherwise the first entry that
// matches it ignoring ASCII case (sorted, so the choice is stable), otherwise nullopt.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    const std::string exact = Join(dir, name);
    // lstat, so an existing symbolic link counts as present even when its target is missing.
    if (::lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        // Several entries can match when names differ only in case, such as "A.TXT" and "a.txt";
        // sorting by byte order then picks "A.TXT".
        if (EqualNoCaseAscii(e->d_name, name)) matches.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

bool FsyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::optional<std::vector<std::string>> SplitEnginePath(std::string_view enginePath) {
    if (enginePath.empty()) return std::nullopt;
    // Leading separators and drive letters such as "C:" are refused, so every result stays
    // relative to the working folder.
    if (enginePath[0] == '\\' || enginePath[0] == '/') return std::nullopt;
    if (enginePath.size() >= 2 && enginePath[1] == ':') return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    // Ends one component: ".." fails the whole path, while empty and "." components are dropped,
    // so "a//./b" gives {"a", "b"}.
    auto flush = [&]() -> bool {
        if (current == "..") return false;
        if (!current.empty() && current != ".") parts.push_back(current);
        current.clear();
        return true;
    };
    for (size_t i = 0; i < enginePath.size(); ++i) {
        const auto c = static_cast<unsigned char>(enginePath[i]);
        // The second byte of a Shift-JIS character may be 0x5C ('\'); it is part of the character.
        if (IsSjisLeadByte(c) && i + 1 < enginePath.size()) {
            current += enginePath[i];
            current += enginePath[++i];
            continue;
        }
        // An embedded NUL would cut the host path short at c_str, so the whole path is refused.
        if (c == 0) return std::nullopt;
        if (c == '\\' || c == '/') {
            if (!flush()) return std::nullopt;
        } else {
            current += static_cast<char>(c);
        }
    }
    if (!flush()) return std::nullopt;
    return parts;
}

std::optional<std::string> Resolve(std::string_view enginePath) {
    auto parts = SplitEnginePath(enginePath);
    if (!parts) return std::nullopt;
    if (parts->empty()) return std::string(".");  // the game folder itself
    std::string path;
    for (const auto& part : *parts) {
        // Each component is looked up inside the host path found so far, so later lookups use the
        // real case of earlier folders.
        auto found = FindEntry(path, HostName(part));
        if (!found) return std::nullopt;
        path = Join(path, *found);
    }
    return path;
}

std::optional<std::string> ResolveForWrite(std::string_view enginePath) {
    return ResolveForWriteIn("", enginePath);
}

std::optional<std::string> ResolveForWriteIn(const std::string& hostDir, std::string_view enginePath) {
    auto parts = SplitEnginePath(enginePath);
    // An empty path (the game folder itself) cannot be written.
    if (!parts || parts->empty()) return std::nullopt;
    std::string path = hostDir;
    // Once one component is missing, the ones below it cannot exist either, so lookups stop and
    // names are appended as converted: with only "SAVE" on disk, "save\new\a.dat" gives
    // "SAVE/new/a.dat".
    bool matching = true;
    for (const auto& part : *parts) {
        const std::string host = HostName(part);
        if (matching) {
            if (auto found = FindEntry(path, host)) {
                path = Join(path, *found);
                continue;
            }
            matching = false;
        }
        path = Join(path, host);
    }
    return path;
}

bool Exists(std::string_view enginePath) {
    return Resolve(enginePath).has_value();
}

bool IsDirectory(std::string_view enginePath) {
    auto path = Resolve(enginePath);
    struct stat st;
    return path && ::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSize(std::string_view enginePath) {
    auto path = Resolve(enginePath);
    struct stat st;
    // Only regular files have a size here; directories and missing paths give nullopt.
    if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool ReadFile(std::string_view enginePath, std::vector<uint8_t>& out, uint64_t maxBytes) {
    out.clear();
    auto path = Resolve(enginePath);
    if (!path) return false;
    FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return false;
    struct stat st;
    // The size is checked on the opened file, so a file larger than maxBytes is refused before
    // anything is allocated.
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        std::fclose(f);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    // A short read leaves out holding the bytes actually read and returns false.
    out.resize(got);
    return got == static_cast<size_t>(st.st_size);
}

bool WriteHostFileAtomic(const std::string& hostPath, std::span<const uint8_t> bytes) {
    const auto slash = hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    // mkstemp replaces the trailing XXXXXX and creates the file beside the target, so the rename
    // stays within one file system.
    std::string temp = hostPath + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write is retried, and a short write continues from where it stopped.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // fchmod because mkstemp creates the file with mode 0600; fsync puts the data on disk before
    // the rename makes it visible.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // close runs even after a failure, so the descriptor is always released.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), hostPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncs the folder so that the rename itself persists; a failure here does not fail the write.
    FsyncPath(dir, O_RDONLY | O_DIRECTORY);
    return true;
}

bool WriteFileAtomic(std::string_view enginePath, std::span<const uint8_t> bytes) {
    auto path = ResolveForWrite(enginePath);
    if (!path) return false;
    return WriteHostFileAtomic(*path, bytes);
}

bool MakeDirectory(std::string_view enginePath) {
    // Checked first, so an existing folder succeeds without ResolveForWrite.
    if (IsDirectory(enginePath)) return true;
    auto path = ResolveForWrite(enginePath);
    if (!path) return false;
    // EEXIST is tolerated; the final IsDirectory check rejects a plain file of that name.
    if (::mkdir(path->c_str(), 0755) != 0 && errno != EEXIST) return false;
    return IsDirectory(enginePath);
}

std::vector<std::string> ListDirectory(std::string_view enginePath) {
    std::vector<std::string> names;
    auto path = Resolve(enginePath);
    if (!path) return names;
    DIR* d = ::opendir(path->c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    // Sorted, so callers see the same order on every run.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsOnDisc(const std::string& hostPath) {
    struct statfs sfs;
    if (::statfs(hostPath.c_str(), &sfs) != 0) return false;
    // File system type numbers that statfs reports for ISO 9660 and UDF.
    constexpr long kIso9660Magic = 0x9660;
    constexpr long kUdfMagic = 0x15013346;
    return sfs.f_type == kIso9660Magic || sfs.f_type == kUdfMagic;
}

}  // namespace tsumugi::platform::fs
