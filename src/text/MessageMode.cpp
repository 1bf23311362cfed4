/*
 * Holds the message mode and skip flags. Fast-forward holds in mode 1, in auto mode (-1) with read
 * skip, or during a held skip.
 */
#include "text/MessageMode.h"

namespace tsumugi {

int32_t g_MessageMode = 0;
uint8_t g_ReadSkip = 0;
uint8_t g_HeldSkip = 0;
uint8_t g_MessageRead = 0;

bool FastForwardHolds() { return g_MessageMode == 1 || (g_MessageMode == -1 && g_ReadSkip) || g_HeldSkip == 1; }

void ResetMessageMode() {
    g_MessageMode = 0;
    g_ReadSkip = 0;
    g_HeldSkip = 0;
    g_MessageRead = 0;
}

}  // namespace tsumugi
