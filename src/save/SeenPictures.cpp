/*
 * Tracks which entries of the definition's event-picture list have been shown. MarkPictureSeen
 * finds the first entry with a matching base name, stores that entry's bit in its own byte, traces
 * it and calls the change hook. IsPictureSeen tests the same byte, and ResetSeenPictures clears
 * every byte and drops the hook.
 */
#include "save/SeenPictures.h"

#include <algorithm>

#include "gfx/PictureStore.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "core/GameDefinition.h"
#include "core/ScenarioState.h"

namespace tsumugi {

std::array<uint8_t, kSeenPictureRoom> g_SeenPictures{};
std::function<void()> g_SeenPicturesChanged;

namespace {

// Entries searched: g_EventPictureCount held to 0..min(465, list size). A count of 500 over a
// 465-item list gives 465, and a negative one gives 0.
int ListCount() {
    const auto& items = g_DefTables.items[static_cast<size_t>(DefinitionSection::ChkName)];
    return std::clamp<int32_t>(g_EventPictureCount, 0,
                               std::min<int32_t>(kSeenPictureRoom, static_cast<int32_t>(items.size())));
}

}  // namespace

bool MarkPictureSeen(std::string_view name) {
    if (g_ReplayMode != 0 || name.empty()) return false;
    const std::string_view base = PictureBaseName(name);
    const auto& items = g_DefTables.items[static_cast<size_t>(DefinitionSection::ChkName)];
    const int count = ListCount();
    for (int k = 0; k < count; ++k) {
        if (PictureBaseName(items[static_cast<size_t>(k)]) != base) continue;
        uint8_t& flag = g_SeenPictures[static_cast<size_t>(k)];
        // An entry already marked returns false, with no trace and no hook call.
        if (flag == SeenPictureBit(k)) return false;
        flag = SeenPictureBit(k);
        platform::trace::Emit("seen", {{"picture", platform::SjisToUtf8(base)}, {"index", k}});
        if (g_SeenPicturesChanged) g_SeenPicturesChanged();
        return true;
    }
    return false;
}

bool IsPictureSeen(int k) {
    return k >= 0 && k < kSeenPictureRoom && g_SeenPictures[static_cast<size_t>(k)] == SeenPictureBit(k);
}

void ResetSeenPictures() {
    g_SeenPictures.fill(0);
    g_SeenPicturesChanged = nullptr;
}

}  // namespace tsumugi
