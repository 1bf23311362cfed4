/*
 * Links picture instructions to the message window. Each helper acts only while
 * g_MessageWindowOverlay is non-null, so calls made before the text subsystem hands the window
 * over, or after it clears it, do nothing.
 */
#include "gfx/PictureWindow.h"

#include "core/MessageMode.h"
#include "core/ScriptState.h"
#include "core/Settings.h"

namespace tsumugi {

MessageWindowOverlay* g_MessageWindowOverlay = nullptr;

void CloseWindowUnlessKept() {
    if (!g_KeepWindow && g_MessageWindowOverlay) g_MessageWindowOverlay->CloseWindow();
}

int32_t PictureDuration(int32_t duration) {
    if (duration < 0) return duration;
    return Option(OptionKey::OVERLAP) == 0 || FastForwardHolds() ? 0 : duration;
}

void ShowWindowLayer() {
    if (g_MessageWindowOverlay) g_MessageWindowOverlay->SetVisible(true);
}

}  // namespace tsumugi
