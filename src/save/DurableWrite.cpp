#include "save/DurableWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace tsumugi {

std::function<ssize_t(int fd, const void* data, size_t count)> g_DurableWriteCall;

namespace {

std::string DurableFolderOf(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

DurableWriteResult Failed(const char* step, int error) {
    DurableWriteResult result;
    result.error = error;
    result.step = step;
    return result;
}

ssize_t WriteSome(int fd, const uint8_t* data, size_t count) {
    return g_DurableWriteCall ? g_DurableWriteCall(fd, data, count) : ::write(fd, data, count);
}

// The temporary file's name as mkstemp made it: "<name>.tmp-" and six characters.
bool IsTemporaryName(std::string_view name) {
    const auto mark = name.rfind(kDurableTempMark);
    return mark != std::string_view::npos && mark > 0 &&
           name.size() - mark == std::string_view(kDurableTempMark).size() + 6;
}

}  // namespace

DurableWriteResult ReplaceFileDurably(const std::string& hostPath, std::span<const uint8_t> bytes) {
    std::string temp = hostPath + kDurableTempMark + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Failed("create", errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that makes no progress is a full disk even when no errno says so.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            return Failed("write", error);
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Failed("sync", error);
    }
    // close() can report a deferred write error (NFS and others): the file is then not trusted.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failed("sync", error);
    }
    if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failed("rename", error);
    }
    // The rename is durable once the folder is; a folder that cannot be flushed (some file systems
    // refuse fsync on folders) still holds the whole new file under the name.
    const int dir = ::open(DurableFolderOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    DurableWriteResult result;
    result.ok = true;
    return result;
}

std::vector<std::string> RemoveInterruptedWrites(const std::string& hostDir) {
    std::vector<std::string> removed;
    DIR* d = ::opendir(hostDir.c_str());
    if (!d) return removed;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (IsTemporaryName(name)) removed.push_back(name);
    }
    ::closedir(d);
    std::sort(removed.begin(), removed.end());
    std::erase_if(removed, [&](const std::string& name) {
        const std::string path = hostDir + "/" + name;
        struct stat st;
        return ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(path.c_str()) != 0;
    });
    return removed;
}

}  // namespace tsumugi
