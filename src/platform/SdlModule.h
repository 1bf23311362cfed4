// The window back-end players run (SDL2) lives in a module beside the program ("tsumugi-sdl.so"),
// loaded only when a window is wanted: SDL2 pulls in some fifty libraries (X11, Wayland, PulseAudio, ...)
// whose loading alone would cost a headless run a good part of its start-up.  This is what the module
// offers and how the program loads it.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace tsumugi::platform {

struct SdlPlatformOptions {
    // Scale the picture by whole factors only (sharp pixels, wider bars) instead of filling the window.
    bool integerScaling = false;
    // Ask for a GPU renderer first; software presentation is used when this is off or the GPU one fails.
    bool acceleratedPresentation = true;
    // Let a presented frame wait for the display's refresh.
    bool vsync = false;
};

// Raised whenever Platform, TextInputPort, AudioSource, SdlPlatformOptions or this entry change shape.
constexpr int kSdlModuleInterface = 1;
// The module's file name, looked for beside the engine's program first.
constexpr const char* kSdlModuleFile = "tsumugi-sdl.so";
constexpr const char* kSdlModuleSymbol = "TsumugiSdlModuleEntry";

struct SdlModuleEntry {
    int interface;
    std::unique_ptr<Platform> (*create)(const SdlPlatformOptions& options, std::string* error);
};

// Loads the module (once per process, never unloaded) and creates the back-end; null with the reason when
// the module is missing or from another build, or when the back-end cannot start (no display, ...).
std::unique_ptr<Platform> CreateSdlPlatformFromModule(const SdlPlatformOptions& options, std::string* error);

}  // namespace tsumugi::platform
