// The entry point of the window back-end module: the one symbol the module exports.
#include "platform/SdlModule.h"
#include "platform/sdl/SdlPlatform.h"

namespace tsumugi::platform {
namespace {

std::unique_ptr<Platform> CreateFromModule(const SdlPlatformOptions& options, std::string* error) {
    return CreateSdlPlatform(options, error);
}

constexpr SdlModuleEntry kEntry{kSdlModuleInterface, &CreateFromModule};

}  // namespace
}  // namespace tsumugi::platform

extern "C" __attribute__((visibility("default"))) const tsumugi::platform::SdlModuleEntry*
TsumugiSdlModuleEntry() {
    return &tsumugi::platform::kEntry;
}
