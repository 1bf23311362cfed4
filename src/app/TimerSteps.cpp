// The window timer and its numbered steps: start-up work (step 0), entering the script machine (1),
// redrawing (8), idling (9) and the title timeout (97).
#include "app/DisplayMode.h"
#include "app/Input.h"
#include "core/Menu.h"
#include "app/MenuBar.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "core/ShellServices.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "platform/Keys.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/FlagStore.h"
#include "sound/SoundState.h"
#include "core/GameDefinition.h"
#include "script/ReturnToStart.h"
#include "script/ScriptMachine.h"
#include "text/GlyphCache.h"
#include "text/MessageWindow.h"

namespace tsumugi {
namespace {

// Steps that leave AppState alone when they start and stop.
bool IsQuietStep(int32_t step) {
    return step == 5 || step == STEP_REDRAW || step == STEP_IDLE;
}

const char kTrueColourUtf8[] =
    "%sは、CGがTrue Colorで作成されています。\n現在の画面モードではCGが正しく表示されない場合があります。\n"
    "画面モードを変更しますか？\n(キャンセルを押すとプログラムを終了します。）";
const char k256ColoursUtf8[] = "%sは、256色モードでは起動できません。";

// The picture shown over the game area from start-up on (a file of the CG folder).
constexpr std::string_view kBasePicture = "CG\\BASE";

std::string WithTitle(const char* utf8Template) {
    std::string text = platform::Utf8ToSjis(utf8Template);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, g_GameDef.m_title);
    return text;
}

// Step 0: the start-up work that needs the window.
void StartupWork() {
    auto& sys = platform::Sys();
    SetStepTimer(1, 0, 0);
    if (!CheckColourDepth()) return;

    SurveyDisplayModes(sys.DisplayModes(), sys.DesktopRefreshRate());
    // A game that starts full screen loses its menu bar before the renderer is built.
    g_FullScreen = Option(OptionKey::FULLSCREEN, 0) != 0 ? 1 : 0;
    if (g_FullScreen) HideMenuBar();

    // The renderer, composing in the presentation the window starts in; the base picture is read now
    // and shown once the window has its final shape.  The shared text image joins with the text
    // subsystem.
    if (!CreateRenderer(GameWidth(), GameHeight())) return;
    // The glyphs a game ships in its font cache files are drawn from the cache from the first page on.
    LoadFontCache();
    g_Renderer->InitScene();
    InitLayers();
    CreateMessageWindow();
    InstallMenuBar();
    g_Renderer->LoadPicture(kBasePicture);

    DeleteMenuItem(4, CMD_SCREENSHOT);
    DeleteMenuItem(4, CMD_PARAMETERS);
    DeleteMenuItem(4, CMD_BACK_TO_MENU_UNUSED);
    DeleteMenuItem(2, CMD_DIRECT3D);

    g_FullScreen = Option(OptionKey::FULLSCREEN, 0) != 0 ? 1 : 0;
    if (g_DesktopWidth <= GameWidth()) {
        // Too narrow a desktop for a window: full screen, and the command that would leave it is grey.
        SetMenuItemGrey(CMD_FULLSCREEN, true);
        SetOptionValue(OptionKey::FULLSCREEN, 1, 0);
        g_FullScreen = 1;
        HideMenuBar();
    }
    // The window starts in the full-screen state; a windowed game toggles out of it.
    LeaveStartupFullScreen();
    platform::trace::Emit("display", {{"fullScreen", g_FullScreen != 0},
                                      {"scale", {g_FullScreenScale[0], g_FullScreenScale[1]}},
                                      {"modes", g_DisplayModeCount}});

    if (sys.IsKeyDown(platform::vk::Shift)) g_StartMode = 1;

    // BASE as the background over the game area.
    TransitionParams base{};
    base.from2 = GameWidth();
    base.to2 = GameHeight();
    ShowBackground(kBasePicture, base);

    StartSound();
    LoadFlagFiles();
    g_ScriptBusy = 1;
    SetStepTimer(0, STEP_RUN_SCRIPT, 100);
}

}  // namespace

void SurveyDisplayModes(const std::vector<platform::DisplayMode>& modes, int refreshRate) {
    g_FullScreenMode = platform::DisplayMode{0, 0, 0, 0};
    g_DisplayModes.fill(platform::DisplayMode{0, 0, 0, 0});
    g_DisplayModeCount = 0;
    const int W = GameWidth();
    const int H = GameHeight();
    for (const auto& mode : modes) {
        if (mode.bitsPerPixel == g_ColourDepth && mode.width >= W && mode.height >= H) {
            if (mode.width == W && mode.height == H) g_FullScreenMode = mode;
        }
        if (mode.bitsPerPixel == g_ColourDepth && mode.refreshRate == refreshRate && mode.width >= W &&
            mode.height >= H) {
            g_DisplayModes[g_DisplayModeCount++] = mode;
            if (g_DisplayModeCount >= kMaxDisplayModes) break;
        }
    }
    // Descending by width, then by height: the pairwise exchange of the original keeps its result.
    for (int i = 0; i < g_DisplayModeCount; ++i) {
        for (int j = i + 1; j < g_DisplayModeCount; ++j) {
            const auto& a = g_DisplayModes[i];
            const auto& b = g_DisplayModes[j];
            if (a.width < b.width || (a.width == b.width && a.height < b.height))
                std::swap(g_DisplayModes[i], g_DisplayModes[j]);
        }
    }
    const int32_t fw = Option(OptionKey::FULLSZ, 0);
    const int32_t fh = Option(OptionKey::FULLSZ, 1);
    for (int i = 0; i < g_DisplayModeCount; ++i) {
        const auto& mode = g_DisplayModes[i];
        if (mode.width != fw || mode.height != fh) continue;
        g_DisplayModeIndex = i;
        g_FullScreenMode = mode;
        const int r = (mode.width * 100 + mode.height / 2) / mode.height;
        const int R = (W * 100 + H / 2) / H;
        if (r >= R)
            ReduceRatio(mode.height, H, g_FullScreenScale);
        else
            ReduceRatio(mode.width, W, g_FullScreenScale);
    }
}

int CheckColourDepth() {
    auto& sys = platform::Sys();
    g_ColourDepth = sys.DesktopBitsPerPixel();
    if (g_ColourDepth <= 16) {
        const int answer =
            ShowMessageDialog(WithTitle(kTrueColourUtf8), g_GameDef.m_title, MB_SET_YESNOCANCEL);
        if (answer == DIALOG_CANCEL) {
            g_ScriptBusy = 0;
            g_StartFailure = "the desktop has too few colours";
            ShutdownApp();
            return 0;
        }
        // The desktop's mode is never changed here; the depth is read again.
        g_ColourDepth = sys.DesktopBitsPerPixel();
        if (g_ColourDepth <= 8) {
            ShowMessageDialog(WithTitle(k256ColoursUtf8), g_GameDef.m_title, MB_SET_OK);
            g_ScriptBusy = 0;
            g_StartFailure = "the desktop has 256 colours or fewer";
            ShutdownApp();
            return 0;
        }
    }
    return 1;
}

int32_t RunStepTimer(int stop, int32_t step, uint32_t interval) {
    auto& sys = platform::Sys();
    if (!sys.HasWindow()) return 0;
    if (stop) {
        const int32_t running = g_TimerStep;
        if (running != 5 && running != STEP_REDRAW && running != STEP_IDLE && running != STEP_NONE) {
            SetAppState(g_SavedAppState);
        }
        g_SavedAppState = 0;
        if (running == STEP_NONE) return -1;
        // Stopping the redraw step hides the click-wait indicator.
        if (running == STEP_REDRAW) HideClickWait();
        const bool killed = sys.KillTimer(MAIN_TIMER_ID);
        g_TimerStep = STEP_NONE;
        platform::trace::Emit("timerstep", {{"step", STEP_NONE}, {"stopped", running}});
        return killed ? 1 : 0;
    }
    sys.SetTimer(MAIN_TIMER_ID, interval);
    g_TimerId = MAIN_TIMER_ID;
    g_TimerInterval = interval;
    g_TimerStep = step;
    g_SavedAppState = g_AppState;
    if (!IsQuietStep(step) && step != STEP_TITLE_TIMEOUT) SetAppState(APPSTATE_TIMER_WORK);
    platform::trace::Emit("timerstep", {{"step", step}, {"interval", interval}});
    return step;
}

void ArmTitleTimeout() {
    g_TitleDeadline = platform::Sys().TimeMs() + 300000;
    SetStepTimer(0, STEP_TITLE_TIMEOUT, 100);
    SetAppState(APPSTATE_TITLE_MENU);
}

void TimerTick() {
    Random(64);
    switch (g_TimerStep) {
        case STEP_STARTUP:
            StartupWork();
            break;
        case STEP_RUN_SCRIPT:
            if (g_ScriptBusy == 2) {
                SetStepTimer(1, 0, 0);
            } else {
                g_ScriptBusy = 1;
                SetStepTimer(1, 0, 0);
                RunScript();
            }
            break;
        case STEP_REDRAW:
            // The frame, and with it the click-wait indicator, moves on unless the backlog is shown.
            if (g_AppState != APPSTATE_BACKLOG && g_Renderer) g_Renderer->Redraw();
            break;
        case STEP_TITLE_TIMEOUT:
            if (static_cast<int32_t>(platform::Sys().TimeMs() - g_TitleDeadline) > 0) {
                SetStepTimer(1, 0, 0);
                platform::trace::Emit("screen", {{"what", "timeout"}, {"screen", "title"}});
                ReturnToStart();
            }
            break;
        default:
            break;
    }
}

}  // namespace tsumugi
