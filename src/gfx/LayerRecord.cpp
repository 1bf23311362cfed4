/*
 * Holds the script-visible layer state: four layer records, the background rectangle, standard x
 * positions, the cut-in name and position, and the dimmed flag. Accessors read its fixed-size text
 * fields. ResetLayerState restores every default, empties the filter list and registers a
 * state-dump callback that writes these globals and the filter list as JSON, with Shift-JIS text
 * converted to UTF-8.
 */
#include "gfx/LayerRecord.h"

#include <algorithm>
#include <cstring>

#include "gfx/FilterList.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"

namespace tsumugi {

LayerRecords g_LayerRecords{};
BackgroundRect g_BackgroundRect{0, 0, 800, 600};
std::array<int32_t, 5> g_StandardX = kInitialStandardX;
std::array<char, kCutInNameBytes> g_CutInName{};
int32_t g_CutInY = -1;
int32_t g_CutInHeight = 0;
int32_t g_BackgroundDimmed = 0;

namespace {

std::string RecordText(std::string_view sjis) {
    return platform::SjisToUtf8(sjis);
}

void RegisterLayerState() {
    platform::state::Register("layers", [](nlohmann::ordered_json& j) {
        nlohmann::ordered_json l;
        nlohmann::ordered_json records = nlohmann::ordered_json::array();
        for (const LayerRecord& r : g_LayerRecords) {
            records.push_back({{"tag", RecordText(FieldText(r.tag))},
                               {"picture", RecordText(FieldText(r.picture))},
                               {"filter", RecordText(FieldText(r.filter))},
                               {"x", r.x},
                               {"priority", r.priority}});
        }
        l["records"] = std::move(records);
        const LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
        l["priorityMap"] = {bg.priorityMap[0], bg.priorityMap[1], bg.priorityMap[2]};
        l["blur"] = {bg.effect.kind, bg.effect.passes, bg.effect.size};
        l["backgroundRect"] = {g_BackgroundRect.x, g_BackgroundRect.y, g_BackgroundRect.width,
                               g_BackgroundRect.height};
        l["standardX"] = g_StandardX;
        l["cutIn"] = {{"name", RecordText(CutInName())}, {"y", g_CutInY}, {"height", g_CutInHeight}};
        l["dimmed"] = g_BackgroundDimmed;
        nlohmann::ordered_json filters = nlohmann::ordered_json::array();
        // The count is clamped to 0..32, so a bad count never indexes past the 32 entries.
        for (int i = 0; i < std::clamp<int32_t>(g_FilterCount, 0, kFilterListRoom); ++i) {
            const FilterListEntry& e = g_FilterList[static_cast<size_t>(i)];
            // The key shown is the shorter of keyLength clamped to 0..8 and FieldText's length.
            // E.g. "ALL" with keyLength 8 gives "ALL", and "EV01" with keyLength 2 gives "EV".
            const std::string_view key(
                e.key, std::min<size_t>(std::clamp<int32_t>(e.keyLength, 0, 8), FieldText(e.key).size()));
            filters.push_back({RecordText(key), RecordText(FieldText(e.name))});
        }
        l["filters"] = std::move(filters);
        j["layers"] = std::move(l);
    });
}

}  // namespace

void SetFieldText(char* field, size_t size, std::string_view text) {
    // A zero-size field gets nothing, not even a NUL.
    if (size == 0) return;
    // At most size − 1 characters are kept, and the rest is zero-filled so no old bytes remain.
    // E.g. size 8 with "BACKGROUND1" gives "BACKGRO" followed by a NUL.
    const size_t n = std::min(text.size(), size - 1);
    if (n != 0) std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

std::string_view CutInName() {
    // Without a NUL the whole array is the name.
    const auto end = std::find(g_CutInName.begin(), g_CutInName.end(), '\0');
    return std::string_view(g_CutInName.data(), static_cast<size_t>(end - g_CutInName.begin()));
}

void SetCutInName(std::string_view name) {
    SetFieldText(g_CutInName.data(), g_CutInName.size(), name);
}

std::string_view CurrentBackgroundTag() {
    return FieldText(g_LayerRecords[kBackgroundRecord].tag);
}

bool TagEquals(const LayerRecord& record, std::string_view name) {
    // The name is cut to the length a tag field can hold, so a long name still matches the
    // truncated tag it was stored as.
    return FieldText(record.tag) == name.substr(0, sizeof(record.tag) - 1);
}

bool IsNullName(std::string_view name) {
    return name == kNullName;
}

int ScreenW() {
    return g_Renderer ? g_Renderer->ScreenWidth() : 800;
}

int ScreenH() {
    return g_Renderer ? g_Renderer->ScreenHeight() : 600;
}

int32_t StandardX(int32_t code) {
    // Codes 1..5 select entries 0..4, and any other code gives 0.
    return code >= 1 && code <= 5 ? g_StandardX[static_cast<size_t>(code - 1)] : 0;
}

SceneLayout CurrentSceneLayout() {
    SceneLayout layout;
    layout.backgroundTag = std::string(CurrentBackgroundTag());
    for (size_t k = 0; k < 3; ++k) {
        layout.characters[k].tag = std::string(FieldText(g_LayerRecords[k].tag));
        layout.characters[k].priority = g_LayerRecords[k].priority;
    }
    const LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    // The first slot of the layout's map is 0, followed by record 3's three priority entries.
    layout.priorityMap = {0, bg.priorityMap[0], bg.priorityMap[1], bg.priorityMap[2]};
    layout.standardX = g_StandardX;
    return layout;
}

void ResetLayerState() {
    // Value-initialising zeroes every record. Then picture and filters become "NULL" in all four,
    // while the tag becomes "NULL" only in the character records, so the background tag stays
    // empty.
    g_LayerRecords = LayerRecords{};
    for (LayerRecord& r : g_LayerRecords) {
        SetField(r.picture, kNullName);
        SetField(r.filter, kNullName);
        SetField(r.appliedFilter, kNullName);
    }
    for (int k = 0; k < kCharacterRecords; ++k)
        SetField(g_LayerRecords[static_cast<size_t>(k)].tag, kNullName);
    g_BackgroundRect = {0, 0, 800, 600};
    g_StandardX = kInitialStandardX;
    g_CutInName.fill('\0');
    g_CutInY = -1;
    g_CutInHeight = 0;
    g_BackgroundDimmed = 0;
    ResetFilterList();
    RegisterLayerState();
}

}  // namespace tsumugi
