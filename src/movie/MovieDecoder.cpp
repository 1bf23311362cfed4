#include "movie/MovieDecoder.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "movie/MovieModule.h"

namespace tsumugi {
namespace {

namespace fs = std::filesystem;

// Where the module may lie: beside the running program (an installed or copied engine), then where this
// build put it.  Both are fixed by the build and the program, never by a game or the environment.
std::vector<fs::path> ModuleCandidates() {
    std::vector<fs::path> out;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back(self.parent_path() / kMovieModuleFile);
#ifdef TSUMUGI_MOVIE_MODULE_PATH
    if (out.empty() || out.front() != fs::path(TSUMUGI_MOVIE_MODULE_PATH))
        out.emplace_back(TSUMUGI_MOVIE_MODULE_PATH);
#endif
    return out;
}

struct LoadedModule {
    const MovieModuleEntry* entry = nullptr;
    std::string error;
};

const LoadedModule& Module() {
    static const LoadedModule loaded = [] {
        LoadedModule m;
        std::string tried;
        for (const fs::path& candidate : ModuleCandidates()) {
            std::error_code ec;
            if (!fs::is_regular_file(candidate, ec)) continue;
            void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                const char* why = ::dlerror();
                m.error = "the movie decoder module " + candidate.string() +
                          " cannot be loaded: " + (why ? why : "unknown reason");
                continue;
            }
            using EntryFn = const MovieModuleEntry* (*)();
            auto fn = reinterpret_cast<EntryFn>(::dlsym(handle, kMovieModuleSymbol));
            const MovieModuleEntry* entry = fn ? fn() : nullptr;
            if (entry == nullptr || entry->interface != kMovieModuleInterface || !entry->openMovie ||
                !entry->openSound) {
                m.error = "the movie decoder module " + candidate.string() + " belongs to another build";
                ::dlclose(handle);
                continue;
            }
            m.entry = entry;
            m.error.clear();
            return m;
        }
        if (m.error.empty())
            m.error = std::string("the movie decoder module ") + kMovieModuleFile + " is missing";
        return m;
    }();
    return loaded;
}

}  // namespace

bool LoadMovieModule(std::string& error) {
    const LoadedModule& m = Module();
    if (!m.entry) error = m.error;
    return m.entry != nullptr;
}

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& hostPath, std::string& error) {
    if (!LoadMovieModule(error)) return nullptr;
    return Module().entry->openMovie(hostPath, error);
}

std::unique_ptr<PcmSource> OpenMovieSound(const std::string& hostPath, std::string& error) {
    if (!LoadMovieModule(error)) return nullptr;
    return Module().entry->openSound(hostPath, error);
}

}  // namespace tsumugi
