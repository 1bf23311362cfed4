/*
 * Maps the engine's "SAVE\" folder to a host directory: the override when one is set, otherwise
 * the platform file system's resolution inside the game folder. SaveFilePath accepts only
 * two-component names whose first part is SAVE in any letter case, so every path it builds stays
 * inside that one folder.
 */
#include "save/SaveFolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/FileSystem.h"

namespace tsumugi {
namespace {

std::string g_SaveDirOverride;

constexpr std::string_view kSaveFolderName = "SAVE";

bool IsSaveFolderName(std::string_view name) {
    if (name.size() != kSaveFolderName.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // ASCII-only upper-casing, so "save" and "Save" both match.
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != kSaveFolderName[i]) return false;
    }
    return true;
}

bool IsHostFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetSaveFolder(std::string hostDir) {
    // Strips trailing slashes so "/x/" later joins as "/x/file"; a lone "/" is kept.
    while (hostDir.size() > 1 && hostDir.back() == '/')
        hostDir.pop_back();
    g_SaveDirOverride = std::move(hostDir);
}

const std::string& SaveFolderOverride() {
    return g_SaveDirOverride;
}

std::optional<std::string> SaveFolderPath(bool create) {
    if (!g_SaveDirOverride.empty()) {
        // The result of mkdir is not checked; the folder test after it decides.
        if (create && !IsHostFolder(g_SaveDirOverride)) ::mkdir(g_SaveDirOverride.c_str(), 0755);
        if (!IsHostFolder(g_SaveDirOverride)) return std::nullopt;
        return g_SaveDirOverride;
    }
    if (create && !platform::fs::MakeDirectory(kSaveFolderName)) return std::nullopt;
    return platform::fs::Resolve(kSaveFolderName);
}

std::optional<std::string> SaveFilePath(std::string_view engineName, bool create) {
    const auto parts = platform::fs::SplitEnginePath(engineName);
    if (!parts || parts->size() != 2 || !IsSaveFolderName((*parts)[0])) return std::nullopt;
    const auto folder = SaveFolderPath(create);
    if (!folder) return std::nullopt;
    if (!g_SaveDirOverride.empty()) return *folder + "/" + (*parts)[1];
    return platform::fs::ResolveForWrite(engineName);
}

}  // namespace tsumugi
