// The extras instructions in the script machine: opening the extras menu or the picture gallery drops
// a wait code 3 the message window still holds (it would otherwise end the next wait of that kind at
// once), and leaves every other waiting state alone.
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "core/AppState.h"
#include "core/WaitState.h"

namespace tsumugi::test {
namespace {

struct WaitCodeCase {
    const char* name;
    const char* source;
    uint8_t state;  // the AppState the instruction suspends in
    int32_t before;
    int32_t after;
};

class ExtrasWaitCode : public ScriptFixture, public ::testing::WithParamInterface<WaitCodeCase> {};

TEST_P(ExtrasWaitCode, IsClearedOnlyWhenItIsThree) {
    const WaitCodeCase& c = GetParam();
    Load(c.source);
    g_WaitState = c.before;
    Step();
    EXPECT_EQ(g_AppState, c.state);
    EXPECT_EQ(g_WaitState, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtrasWaitCode,
    ::testing::Values(
        WaitCodeCase{"ExtrasMenuClearsThree", "extras v43\n", APPSTATE_EXTRAS_MENU, 3, 0},
        WaitCodeCase{"ExtrasMenuKeepsFive", "extras v43\n", APPSTATE_EXTRAS_MENU, 5, 5},
        WaitCodeCase{"PictureGalleryClearsThree", "gallery v44, v45\n", APPSTATE_PICTURE_GALLERY, 3, 0},
        WaitCodeCase{"PictureGalleryKeepsSix", "gallery v44, v45\n", APPSTATE_PICTURE_GALLERY, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
