/*
 * Forwards movie and movie-sound opening to the decoder module, whose entry is looked up once and
 * kept for the process. Each opener first calls LoadMovieModule, so a module that failed to load
 * becomes a nullptr result with its stored reason.
 */
#include "movie/MovieDecoder.h"

#include "movie/MovieModule.h"
#include "platform/ModuleLoader.h"

namespace tsumugi {
namespace {

const platform::ModuleEntry<MovieModuleEntry>& Module() {
#ifdef TSUMUGI_MOVIE_MODULE_PATH
    constexpr const char* kBuiltPath = TSUMUGI_MOVIE_MODULE_PATH;
#else
    constexpr const char* kBuiltPath = nullptr;
#endif
    // A function-local static, so the lookup runs once even with several callers, and a failed
    // lookup is kept and never retried. The check refuses an entry whose interface number differs
    // or that lacks either opener.
    static const platform::ModuleEntry<MovieModuleEntry> loaded = platform::LoadModuleEntry<MovieModuleEntry>(
        "movie decoder", kMovieModuleFile, kBuiltPath, kMovieModuleSymbol, [](const MovieModuleEntry& e) {
            return e.interface == kMovieModuleInterface && e.openMovie != nullptr && e.openSound != nullptr;
        });
    return loaded;
}

}  // namespace

bool LoadMovieModule(std::string& error) {
    const auto& m = Module();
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
