#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace tsumugi::platform {
namespace {
Platform* g_Platform = nullptr;
}

Platform& Sys() {
    if (!g_Platform) {
        // Engine code runs only under an installed back-end; reaching here is a programming error.
        std::fputs("tsumugi: no platform back-end installed\n", stderr);
        std::abort();
    }
    return *g_Platform;
}

bool HasPlatform() {
    return g_Platform != nullptr;
}

void SetPlatform(Platform* platform) {
    g_Platform = platform;
}

}  // namespace tsumugi::platform
