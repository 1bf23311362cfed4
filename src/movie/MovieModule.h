// What the movie decoder module offers the engine: one entry point returning the module's interface
// number and its two openers.  The engine loads the module on the first movie and refuses one whose
// interface number is not its own (a module left from another build).
#pragma once

#include <memory>
#include <string>

#include "movie/MovieDecoder.h"
#include "sound/PcmSource.h"

namespace tsumugi {

// Raised whenever MovieDecoder, PcmSource or this entry change shape.
constexpr int kMovieModuleInterface = 1;
// The module's file name, looked for beside the engine's program first.
constexpr const char* kMovieModuleFile = "tsumugi-movie.so";
constexpr const char* kMovieModuleSymbol = "TsumugiMovieModuleEntry";

struct MovieModuleEntry {
    int interface;
    std::unique_ptr<MovieDecoder> (*openMovie)(const std::string& hostPath, std::string& error);
    std::unique_ptr<PcmSource> (*openSound)(const std::string& hostPath, std::string& error);
};

}  // namespace tsumugi
