// Replacing a file so that a kill, a power cut or a full disk at any moment leaves either the old file
// or the new one: the bytes go to a temporary file beside it, which is flushed to disk, renamed over the
// old name and followed by a flush of the folder.  A write that fails says why and changes nothing; a
// temporary file left by a run that died is removed at the next start.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tsumugi {

struct DurableWriteResult {
    bool ok = false;
    int error = 0;     // errno of the step that failed
    std::string step;  // "create", "write", "sync", "rename" when not ok
};

// Replaces `hostPath` with `bytes` (mode 0644).
DurableWriteResult ReplaceFileDurably(const std::string& hostPath, std::span<const uint8_t> bytes);

// The temporary name's mark: "<name>.tmp-XXXXXX".
constexpr const char* kDurableTempMark = ".tmp-";

// Removes the temporary files a write cut short left in `hostDir`; returns their names.
std::vector<std::string> RemoveInterruptedWrites(const std::string& hostDir);

// Every write(2) of the temporary file goes through this when set (tests inject short writes, ENOSPC
// and EIO, or end the process in the middle of a write); it has write(2)'s contract.
extern std::function<ssize_t(int fd, const void* data, size_t count)> g_DurableWriteCall;

}  // namespace tsumugi
