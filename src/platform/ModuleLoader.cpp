/*
 * Finds an engine module by trying candidate files in order: the folder of the running program
 * first, then the build's path. It keeps the first one whose entry point the caller accepts,
 * closing each rejected one before trying the next.
 */
#include "platform/ModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace tsumugi::platform {
namespace {

std::vector<std::filesystem::path> ModuleCandidates(const char* file, const char* builtPath) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back(self.parent_path() / file);
    // builtPath is skipped when it is empty or the same path as the first candidate, so one file
    // is not tried twice; when /proc/self/exe cannot be read, it is the only candidate.
    if (builtPath != nullptr && *builtPath != '\0' &&
        (out.empty() || out.front() != std::filesystem::path(builtPath)))
        out.emplace_back(builtPath);
    return out;
}

}  // namespace

bool LoadModule(const char* what, const char* file, const char* builtPath, const char* symbol,
                const std::function<bool(void* entryPoint)>& accept, std::string& error) {
    std::string reason;
    for (const std::filesystem::path& candidate : ModuleCandidates(file, builtPath)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(candidate, ec)) continue;
        // RTLD_NOW resolves every symbol on opening, so a module with unresolved symbols fails
        // here rather than later; RTLD_LOCAL keeps its symbols from binding later loads.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            reason = std::string("the ") + what + " module " + candidate.string() +
                     " cannot be loaded: " + (why ? why : "unknown reason");
            continue;
        }
        void* entryPoint = ::dlsym(handle, symbol);
        if (entryPoint == nullptr || !accept(entryPoint)) {
            reason =
                std::string("the ") + what + " module " + candidate.string() + " belongs to another build";
            ::dlclose(handle);
            continue;
        }
        return true;
    }
    // Each failure overwrites reason, so only the last candidate's failure is reported; when no
    // candidate file exists, reason stays empty and the missing message is given.
    error = reason.empty() ? std::string("the ") + what + " module " + file + " is missing" : reason;
    return false;
}

}  // namespace tsumugi::platform
