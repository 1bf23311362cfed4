// Loads one of the engine's own modules (a shared object built beside the program, such as the movie
// decoder or the window back-end) and finds its entry point.  The module is looked for beside the running
// program first, then where the build put it: both places are fixed by the build and the program, never
// by a game folder or the environment.  A module stays loaded for the rest of the process, since what it
// made may outlive any caller.
#pragma once

#include <functional>
#include <string>

namespace tsumugi::platform {

// Opens the module and hands the address of its entry point `symbol` to `accept`, which calls it and
// tells whether the module belongs to this build (keeping what it needs); the first candidate file that
// is accepted wins.  False with the reason in `error` ("the <what> module <file> is missing",
// "... cannot be loaded: <why>", "... belongs to another build").
bool LoadModule(const char* what, const char* file, const char* builtPath, const char* symbol,
                const std::function<bool(void* entryPoint)>& accept, std::string& error);

// A module's entry table as LoadModuleEntry found it, or the reason there is none.
template <class Entry>
struct ModuleEntry {
    const Entry* entry = nullptr;
    std::string error;
};

// LoadModule for an entry point that returns `const Entry*`; `belongs(const Entry&)` tells whether the
// table is this build's (its interface number, its functions present).
template <class Entry, class Belongs>
ModuleEntry<Entry> LoadModuleEntry(const char* what, const char* file, const char* builtPath,
                                   const char* symbol, Belongs belongs) {
    ModuleEntry<Entry> m;
    LoadModule(
        what, file, builtPath, symbol,
        [&m, &belongs](void* entryPoint) {
            const Entry* entry = reinterpret_cast<const Entry* (*)()>(entryPoint)();
            if (entry == nullptr || !belongs(*entry)) return false;
            m.entry = entry;
            return true;
        },
        m.error);
    return m;
}

}  // namespace tsumugi::platform
