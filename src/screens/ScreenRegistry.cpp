/*
 * Keeps one pointer to the open widget screen, without owning it, and routes opening, closing and
 * teardown through it. ShowScreen records the screen, emits a trace event and hands it to the
 * renderer as the raised panel. HideScreen undoes both and has to run before the screen is
 * destroyed, or the registry and the renderer keep a pointer to freed memory. The state-dump
 * callback reads the same pointer and adds extra fields when it is the active save/load, settings
 * or gallery screen.
 */
#include "screens/ScreenRegistry.h"

#include <nlohmann/json.hpp>

#include "gfx/Renderer.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "screens/BacklogView.h"
#include "screens/ChoicePanel.h"
#include "screens/ExtrasMenu.h"
#include "screens/FourButtonPanel.h"
#include "screens/GalleryScreen.h"
#include "screens/SaveLoadScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/TitleMenu.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {
namespace {

WidgetScreen* g_OpenScreen = nullptr;

}  // namespace

WidgetScreen* OpenScreen() {
    return g_OpenScreen;
}

void SetOpenScreen(WidgetScreen* screen) {
    g_OpenScreen = screen;
}

// Comparing first means that destroying a screen that is not the open one leaves the open screen
// registered.
void ForgetOpenScreen(const WidgetScreen* screen) {
    if (g_OpenScreen == screen) g_OpenScreen = nullptr;
}

void ShowScreen(WidgetScreen* screen, const nlohmann::ordered_json& detail) {
    SetOpenScreen(screen);
    nlohmann::ordered_json fields = {{"what", "open"}, {"screen", screen->Name()}};
    // update copies detail's keys over the event's fields, so a key of the same name replaces
    // "what" or "screen". The default null detail adds nothing.
    if (detail.is_object()) fields.update(detail);
    platform::trace::Emit("screen", fields);
    if (g_Renderer) {
        g_Renderer->m_raisedPanel = screen;
        g_Renderer->Redraw();
    }
}

void HideScreen(const WidgetScreen* screen) {
    // The raised panel is cleared only when it is this screen, so a panel raised by something else
    // stays up.
    if (g_Renderer && g_Renderer->m_raisedPanel == screen) g_Renderer->m_raisedPanel = nullptr;
    ForgetOpenScreen(screen);
    platform::trace::Emit("screen", {{"what", "close"}, {"screen", screen->Name()}});
}

bool OpenScreenBusy() {
    return g_OpenScreen != nullptr && g_OpenScreen->Busy();
}

void DestroyAllScreens() {
    TakeDownChoicePanel();
    TakeDownTitleMenu();
    TakeDownFourButtonPanel();
    TakeDownSaveLoadScreen();
    TakeDownBacklogView();
    TakeDownSettingsScreen();
    TakeDownExtrasMenu();
    TakeDownGallery();
    // Cleared after all the takedowns, whether or not each one forgot its screen.
    g_OpenScreen = nullptr;
}

bool OpenScreenItemCentre(int n, int& x, int& y) {
    // The first panel that reports the item wins, in this order.
    return ChoiceItemCentre(n, x, y) || TitleItemCentre(n, x, y) || FourButtonCentre(n, x, y);
}

void RegisterScreenState() {
    platform::state::Register("screen", [](nlohmann::ordered_json& j) {
        j["screen"] = g_OpenScreen ? g_OpenScreen->Describe() : nlohmann::ordered_json(nullptr);
        // Added only when the open screen is the active save/load screen itself, not merely when
        // one exists.
        if (g_OpenScreen && g_OpenScreen == ActiveSaveLoadScreen())
            j["screen"]["saveLoad"] = ActiveSaveLoadScreen()->DescribeSaveLoad();
        const BacklogView* view = ActiveBacklogView();
        j["backlog"] = view ? view->DescribeBacklog() : nlohmann::ordered_json(nullptr);
        if (SettingsScreen* settings = ActiveSettingsScreen(); settings && g_OpenScreen == settings) {
            auto& groups = j["screen"]["groups"] = nlohmann::ordered_json::array();
            // GroupValue returns a negative value past the last group; that value ends the list.
            for (int g = 0; settings->GroupValue(g) >= 0; ++g)
                groups.push_back(settings->GroupValue(g));
        }
        if (GalleryScreen* gallery = ActiveGallery(); gallery && g_OpenScreen == gallery) {
            j["screen"]["page"] = gallery->Page();
            auto& cells = j["screen"]["cells"] = nlohmann::ordered_json::array();
            for (int c = 0; c < kGalleryCells; ++c) {
                const int entry = gallery->CellEntry(c);
                // Locked cells are left out of the dump.
                if (entry == kLockedCell) continue;
                cells.push_back({{"cell", c}, {"entry", entry}, {"text", gallery->CellText(c)}});
            }
        }
    });
}

}  // namespace tsumugi
