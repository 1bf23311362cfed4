#include "app/Shell.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Accelerators.h"
#include "app/DisplayMode.h"
#include "app/Engine.h"
#include "app/Input.h"
#include "app/MenuBar.h"
#include "battle/ActionPanel.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/Menu.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"
#include "save/SaveFolder.h"
#include "script/ScriptMachine.h"
#include "sound/SoundState.h"
#include "text/FontLocator.h"

namespace tsumugi {

namespace {

// The single-instance lock held from start-up to the end of the run, and the folders it is tried in
// (taken before the engine changes into the game folder, so that relative ones mean what they say).
platform::InstanceLock g_InstanceLock;
std::vector<std::string> g_LockFolders;

const char kFontsMissingUtf8[] =
    "表示に必要なフォントデータが見つかりません。\nFont data required for a display is not found. \n";

// The processor check: the game needs MMX, which every x86 processor this runs on has; other
// architectures have no such instruction set and pass.
bool CheckProcessor() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("mmx");
#else
    return true;
#endif
}

void RegisterShellState() {
    platform::state::Register("shell", [](nlohmann::ordered_json& j) {
        j["t"] = platform::Sys().TimeMs();
        j["appState"] = g_AppState;
        j["timerStep"] = g_TimerStep;
        j["scriptBusy"] = g_ScriptBusy;
        nlohmann::ordered_json modes = nlohmann::ordered_json::array();
        for (int i = 0; i < g_DisplayModeCount; ++i) {
            modes.push_back({{"width", g_DisplayModes[i].width}, {"height", g_DisplayModes[i].height}});
        }
        j["displayModes"] = modes;
        j["fullScreen"] = g_FullScreen != 0;
    });
}

// The last part of the run, after the message loop: release what start-up took.
void Teardown() {
    g_InstanceLock.Release();
    if (g_FullScreen && g_ScreenSaverWasActive) platform::Sys().SetScreenSaverEnabled(true);
    if (platform::Sys().HasWindow()) platform::Sys().DestroyMainWindow();
    FreeScenario();
}

// Takes the single-instance lock; false when another running copy holds either of the game's locks.
// When no lock can be made at all the game is played without one, and the player is told why.
bool TakeInstanceLock() {
    using platform::InstanceLock;
    if (InstanceLock::IsHeld(g_GameDef.m_mutexName, g_LockFolders) ||
        InstanceLock::IsHeld(g_GameDef.m_otherMutexName, g_LockFolders)) {
        platform::trace::Emit("instance", {{"refused", true}});
        return false;
    }
    const InstanceLock::Result lock = g_InstanceLock.TryAcquire(g_GameDef.m_mutexName, g_LockFolders);
    if (lock.outcome == InstanceLock::Outcome::HeldElsewhere) {
        platform::trace::Emit("instance", {{"refused", true}});
        return false;
    }
    if (lock.outcome == InstanceLock::Outcome::Unavailable) {
        std::fprintf(stderr, "tsumugi: no single-instance lock could be made (%s); playing without one\n",
                     lock.why.c_str());
        platform::trace::Emit("instance", {{"refused", false}, {"locked", false}, {"why", lock.why}});
    }
    return true;
}

// Start-up up to the message loop, then the loop.  Returns the exit code.
int StartAndRun(const EngineOptions& options) {
    auto& sys = platform::Sys();
    if (!CheckProcessor()) {
        g_StartFailure = "the processor lacks the MMX instruction set";
        return 1;
    }
    g_RunMessageLoop = 1;

    const GameDefinitionResult def = LoadGameDefinition();
    if (def != GameDefinitionResult::Ok) {
        ShowMessageDialog(kGameDefinitionOpenFailedMessage, "", MB_SET_OK);
        g_ScriptBusy = 0;
        ShutdownApp();
        // Without a game definition there is nothing to run; going on would only add a misleading
        // "not installed" message about a settings file that has no name.
        g_StartFailure =
            def == GameDefinitionResult::Missing ? "ms.mhu could not be opened" : "ms.mhu is damaged";
        return 1;
    }
    platform::trace::Emit("gamedef", {{"title", platform::SjisToUtf8(g_GameDef.m_title)},
                                      {"scenario", platform::SjisToUtf8(g_GameDef.m_scenarioFile)}});

    if (!TakeInstanceLock()) return 0;

    g_OsVersion = OsVersion{};
    {
        char cwd[4096];
        g_StartedFromDisc = (::getcwd(cwd, sizeof cwd) && platform::fs::IsOnDisc(cwd)) ? 1 : 0;
    }

    if (!LoadSettings()) return 1;
    if (options.fullScreen) {
        SetOptionValue(OptionKey::FULLSCREEN, *options.fullScreen ? 1 : 0);
        g_PresentationFromCommandLine = 1;
    }

    if (!SetEngineDefaults()) return 1;  // its message has been shown

    BuildMainMenu();
    platform::WindowDesc desc;
    desc.titleUtf8 = platform::SjisToUtf8(g_GameDef.m_title);
    desc.x = Option(OptionKey::POSITION, 0);
    desc.y = Option(OptionKey::POSITION, 1);
    desc.width = GameWidth();
    desc.height = GameHeight();
    desc.menuBarHeight = kMenuBarHeight;
    if (!sys.CreateMainWindow(desc)) {
        ShowMessageDialog("RegisterClassEx Error", g_GameDef.m_title, MB_SET_OK);
        g_StartFailure = "the window could not be created";
        return 1;
    }

    g_FontFamilyCount = CountMessageFontFamilies();
    if (g_FontFamilyCount < 2) {
        ShowMessageDialog(platform::Utf8ToSjis(kFontsMissingUtf8), "", MB_SET_OK);
        g_StartFailure = "the gothic and mincho message fonts were not found";
        return 1;
    }

    sys.ShowMainWindow();
    // Showing the window activates it before anything else runs, as a sent activation would.
    MainWndProc(platform::msg::Activate, platform::ActivateActive, 0);
    SetStepTimer(0, STEP_STARTUP, 100);

    int exitCode = 0;
    platform::Message m;
    while (g_RunMessageLoop) {
        if (!sys.Get(m)) {
            exitCode = static_cast<int>(m.wParam);
            break;
        }
        if (TranslateAccelerator(m)) continue;
        DispatchMessage(m);
    }
    return exitCode;
}

}  // namespace

int RunEngine(const EngineOptions& options) {
    auto& sys = platform::Sys();
    ResetEngine();
    SetMuteWhenInactive(options.muteInBackground);
    SetSaveFolder(options.saveDir);
    g_StartFailure.clear();
    platform::trace::EnableFamily("ops", options.traceOps);
    platform::trace::Emit("start", {{"backend", sys.Name()}, {"gameDir", options.gameDir}});
    g_LockFolders = platform::InstanceLock::Folders();
    if (!options.gameDir.empty() && ::chdir(options.gameDir.c_str()) != 0) {
        g_StartFailure = "cannot enter the game folder " + options.gameDir + ": " + std::strerror(errno);
        platform::trace::Emit("exit", {{"code", 1}, {"reason", g_StartFailure}});
        return 1;
    }
    sys.SetIdleProbe([] { return EngineWaitsForPlayer() && !OpenScreenBusy(); });
    sys.SetItemProbe(
        [](int n, int& x, int& y) { return OpenScreenItemCentre(n, x, y) || ActionPanelCentre(n, x, y); });
    RegisterShellState();

    int exitCode = 0;
    std::string reason = "normal end";
    try {
        exitCode = StartAndRun(options);
    } catch (const platform::RunEnded& ended) {
        // An automated run came to rest: end as a closed window would.
        exitCode = ended.exitCode;
        reason = ended.reason;
        DestroyScreens();
        DestroyEngine();
    }
    if (!g_StartFailure.empty()) {
        reason = g_StartFailure;
        if (exitCode == 0) exitCode = 1;
    }
    Teardown();
    sys.SetIdleProbe(nullptr);
    sys.SetItemProbe(nullptr);
    platform::trace::Emit("exit", {{"code", exitCode}, {"reason", reason}});
    return exitCode;
}

namespace {

void ShellDispatchMessage(const platform::Message& m) {
    g_LastMessageTime = m.time;
    MainWndProc(m.message, m.wParam, m.lParam);
}

void ShellShutdownApp() {
    DestroyScreens();
    DestroyEngine();
    platform::Sys().PostQuit(0);
}

void ShellDestroyScreens() {
    SetAppState(APPSTATE_IDLE);
    DestroyAllScreens();
    TakeDownActionPanel();
}

}  // namespace

void InstallShellHooks() {
    g_ShellHooks.dispatchMessage = ShellDispatchMessage;
    g_ShellHooks.setStepTimer = RunStepTimer;
    g_ShellHooks.shutdownApp = ShellShutdownApp;
    g_ShellHooks.destroyScreens = ShellDestroyScreens;
    g_ShellHooks.showMessageDialog = ShowDrawnMessageDialog;
    g_ShellHooks.menuModelChanged = MenuBarModelChanged;
    g_ShellHooks.movieDisplayMode = [](bool entering) {
        entering ? SetMovieDisplayMode() : RestoreDesktopMode();
    };
}

void DestroyEngine() {
    // Engine objects (text image, sound players, renderer) are released by their owners' teardown,
    // called here in the order the players must stop before the device goes.
    ResetSound();
    DestroyRenderer();
}

void ResetShell() {
    ResetShellState();
    g_LastMessageTime = 0;
    g_InstanceLock.Release();
}

}  // namespace tsumugi
