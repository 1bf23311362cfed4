// The player of the SDL end-to-end tests: a thread that pushes events into SDL's queue as the window
// system would deliver them (left clicks, the window's close button) while the engine runs on the main
// thread, and the run that ties the two together.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/Shell.h"
#include "platform/Platform.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {

// A left press and release at a window point.
inline void PushClick(int x, int y) {
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

inline void PushCloseRequest() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Polls `ready` every 100 ms for up to a minute of real time; false when it never held or the run ended.
inline bool WaitUntil(const std::function<bool()>& ready, const std::atomic<bool>& done) {
    for (int i = 0; i < 600 && !done; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Clicks at a window point, at most 20 times a second apart, until the trace file holds `needle`.
inline bool ClickUntilTraced(int x, int y, const std::string& tracePath, const std::string& needle,
                             const std::atomic<bool>& done) {
    const auto traced = [&] { return ReadWholeFile(tracePath).find(needle) != std::string::npos; };
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
        PushClick(x, y);
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (traced()) return true;
        }
    }
    return false;
}

// Presses the close button every 300 ms until the run has ended (a close is refused while the scenario
// runs); `eachTurn` answers whatever the close brings up.
inline void CloseUntilDone(const std::atomic<bool>& done, const std::function<void()>& eachTurn = {}) {
    while (!done) {
        PushCloseRequest();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (eachTurn) eachTurn();
    }
}

// Runs the engine on `platform` over the game folder with `player` on its own thread, which must end
// once `done` is set (set when the engine has returned).  Returns the engine's exit code.
inline int RunEngineWithPlayer(platform::Platform& platform, const std::string& gameDir,
                               const std::function<void(const std::atomic<bool>& done)>& player) {
    platform::SetPlatform(&platform);
    std::atomic<bool> done{false};
    std::thread thread([&] { player(done); });
    EngineOptions options;
    options.gameDir = gameDir;
    const auto previousDir = std::filesystem::current_path();
    const int code = RunEngine(options);
    std::filesystem::current_path(previousDir);  // the engine moved into the game folder
    done = true;
    thread.join();
    platform::SetPlatform(nullptr);
    return code;
}

}  // namespace tsumugi::test
