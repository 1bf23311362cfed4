/*
 * Loads the window back-end module and has its entry create the Platform. The entry is accepted
 * only when its interface number matches this build and its create pointer is set.
 */
#include "platform/SdlModule.h"

#include "platform/ModuleLoader.h"

namespace tsumugi::platform {

std::unique_ptr<Platform> CreateSdlPlatformFromModule(const SdlPlatformOptions& options, std::string* error) {
#ifdef TSUMUGI_SDL_MODULE_PATH
    constexpr const char* kBuiltPath = TSUMUGI_SDL_MODULE_PATH;
#else
    constexpr const char* kBuiltPath = nullptr;
#endif
    // Because this is static, the load happens once; later calls return the first failure again
    // instead of retrying.
    static const ModuleEntry<SdlModuleEntry> loaded = LoadModuleEntry<SdlModuleEntry>(
        "window back-end", kSdlModuleFile, kBuiltPath, kSdlModuleSymbol,
        [](const SdlModuleEntry& e) { return e.interface == kSdlModuleInterface && e.create != nullptr; });
    if (loaded.entry == nullptr) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return loaded.entry->create(options, error);
}

}  // namespace tsumugi::platform
