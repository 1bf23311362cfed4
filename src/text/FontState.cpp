/*
 * Stores and copies the one global font state; SetFont replaces every field at once.
 */
#include "text/FontState.h"

namespace tsumugi {

FontState g_FontState;

void SetFont(int32_t kind, int32_t height, int32_t weight, uint32_t textColour, uint32_t shadowColour) {
    g_FontState = FontState{kind, height, weight, textColour, shadowColour};
}

void GetFont(FontState& out) {
    out = g_FontState;
}

}  // namespace tsumugi
