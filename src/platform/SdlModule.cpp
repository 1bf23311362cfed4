#include "platform/SdlModule.h"

#include "platform/ModuleLoader.h"

namespace tsumugi::platform {

std::unique_ptr<Platform> CreateSdlPlatformFromModule(const SdlPlatformOptions& options, std::string* error) {
    struct Loaded {
        const SdlModuleEntry* entry = nullptr;
        std::string error;
    };
    static const Loaded loaded = [] {
        Loaded l;
#ifdef TSUMUGI_SDL_MODULE_PATH
        const char* builtPath = TSUMUGI_SDL_MODULE_PATH;
#else
        const char* builtPath = nullptr;
#endif
        LoadModule(
            "window back-end", kSdlModuleFile, builtPath, kSdlModuleSymbol,
            [&l](void* entryPoint) {
                using EntryFn = const SdlModuleEntry* (*)();
                const SdlModuleEntry* entry = reinterpret_cast<EntryFn>(entryPoint)();
                if (entry == nullptr || entry->interface != kSdlModuleInterface || !entry->create)
                    return false;
                l.entry = entry;
                return true;
            },
            l.error);
        return l;
    }();
    if (loaded.entry == nullptr) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return loaded.entry->create(options, error);
}

}  // namespace tsumugi::platform
