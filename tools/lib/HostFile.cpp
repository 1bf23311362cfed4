/*
 * Whole-file reads and writes for the tools, reporting failure as text. Reads refuse anything that
 * is not a regular file, or that is over a byte limit, and writes go through the platform's atomic
 * write.
 */
#include "lib/HostFile.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"

namespace tsumugi::tool {

// `out` is cleared on entry and again on a failed read, so it is empty whenever the result is
// false.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        error = path + " is not a regular file";
        return false;
    }
    // The limit is checked before `resize`, so an oversized file allocates nothing.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        std::fclose(f);
        error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    // An empty file skips fread, since out.data() may be null. A short read is caught by comparing
    // `got` with the size from fstat.
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || got != out.size()) {
        error = "cannot read " + path;
        out.clear();
        return false;
    }
    return true;
}

bool WriteHostFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    if (platform::fs::WriteHostFileAtomic(path, bytes)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace tsumugi::tool
