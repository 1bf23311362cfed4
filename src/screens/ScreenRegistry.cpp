#include "screens/ScreenRegistry.h"

#include <nlohmann/json.hpp>

#include "platform/StateDump.h"
#include "screens/BacklogView.h"
#include "screens/ChoicePanel.h"
#include "screens/FourButtonPanel.h"
#include "screens/SaveLoadScreen.h"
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

void ForgetOpenScreen(const WidgetScreen* screen) {
    if (g_OpenScreen == screen) g_OpenScreen = nullptr;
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
    g_OpenScreen = nullptr;
}

bool OpenScreenItemCentre(int n, int& x, int& y) {
    return ChoiceItemCentre(n, x, y) || TitleItemCentre(n, x, y) || FourButtonCentre(n, x, y);
}

void RegisterScreenState() {
    platform::state::Register("screen", [](nlohmann::ordered_json& j) {
        j["screen"] = g_OpenScreen ? g_OpenScreen->Describe() : nlohmann::ordered_json(nullptr);
        if (g_OpenScreen && g_OpenScreen == ActiveSaveLoadScreen())
            j["screen"]["saveLoad"] = ActiveSaveLoadScreen()->DescribeSaveLoad();
        const BacklogView* view = ActiveBacklogView();
        j["backlog"] = view ? view->DescribeBacklog() : nlohmann::ordered_json(nullptr);
    });
}

}  // namespace tsumugi
