#include "movie/MovieDecoder.h"

#include "movie/MovieModule.h"
#include "platform/ModuleLoader.h"

namespace tsumugi {
namespace {

struct LoadedModule {
    const MovieModuleEntry* entry = nullptr;
    std::string error;
};

const LoadedModule& Module() {
    static const LoadedModule loaded = [] {
        LoadedModule m;
#ifdef TSUMUGI_MOVIE_MODULE_PATH
        const char* builtPath = TSUMUGI_MOVIE_MODULE_PATH;
#else
        const char* builtPath = nullptr;
#endif
        platform::LoadModule(
            "movie decoder", kMovieModuleFile, builtPath, kMovieModuleSymbol,
            [&m](void* entryPoint) {
                using EntryFn = const MovieModuleEntry* (*)();
                const MovieModuleEntry* entry = reinterpret_cast<EntryFn>(entryPoint)();
                if (entry == nullptr || entry->interface != kMovieModuleInterface || !entry->openMovie ||
                    !entry->openSound)
                    return false;
                m.entry = entry;
                return true;
            },
            m.error);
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
