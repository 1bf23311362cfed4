/*
 * Loads a packed game definition file from a host path into the engine's global definition state
 * and locates the definition file for a file inside a game folder. LoadDefinitionFile resets the
 * globals first, then reads the file, unpacks it and parses the text; FindDefinitionFor only
 * searches directories and returns the path to load.
 */
#include "lib/DefinitionFile.h"

#include <dirent.h>
#include <strings.h>

#include <memory>
#include <vector>

#include "core/GameDefinition.h"
#include "core/PackedReader.h"
#include "lib/HostFile.h"

namespace tsumugi::tool {
namespace {

std::optional<std::string> FindInFolder(const std::string& folder) {
    // An empty folder means the current directory; the directory handle is closed when the scope
    // ends.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    while (const dirent* entry = ::readdir(dir.get())) {
        // The name is compared without regard to case; the returned path keeps the entry's own
        // spelling.
        if (::strcasecmp(entry->d_name, kGameDefinitionFileName) == 0)
            return (folder.empty() ? std::string(".") : folder) + "/" + entry->d_name;
    }
    return std::nullopt;
}

std::string Parent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A path with no '/' has an empty parent, which FindInFolder treats as ".".
    if (slash == std::string::npos) return "";
    return path.substr(0, slash);
}

}  // namespace

bool LoadDefinitionFile(const std::string& hostPath, std::string& error) {
    // Reset before any step so that every failure leaves the globals in their reset state.
    ResetGameDefinition();
    std::vector<uint8_t> file;
    if (!ReadHostFile(hostPath, file, error, kMaxGameDefinitionFileBytes)) return false;
    std::vector<uint8_t> text;
    // Unpacking is size-limited, and any non-Ok status becomes an error prefixed with the host
    // path.
    const PackedFileStatus status = UnpackPackedFile(file, text, kMaxGameDefinitionTextBytes);
    if (status != PackedFileStatus::Ok) {
        error = hostPath + ": " + DescribePackedFileStatus(status);
        return false;
    }
    ParseGameDefinitionText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    return true;
}

std::optional<std::string> FindDefinitionFor(const std::string& hostPath) {
    const std::string folder = Parent(hostPath);
    if (auto found = FindInFolder(folder)) return found;
    // A bare file name: the current folder, then "..".
    if (folder.empty()) return FindInFolder("..");
    const std::string up = Parent(folder);
    // For "/x/f" or "dir/f" the folder above is the root or the current folder.
    if (up.empty()) return FindInFolder(folder[0] == '/' ? "/" : ".");
    return FindInFolder(up);
}

}  // namespace tsumugi::tool
