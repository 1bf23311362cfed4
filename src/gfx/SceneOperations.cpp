// The operations that work from the layer records: showing a whole scene, writing the records back
// from the shown slots, and rebuilding the scene from them.
#include <algorithm>
#include <string>

#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "core/ShellServices.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/PictureStore.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "core/ScriptState.h"
#include "core/MessageMode.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureWindow.h"

namespace tsumugi {
namespace {

LayerRecord& Record(int k) {
    return g_LayerRecords[static_cast<size_t>(k)];
}

bool HasPicture(std::string_view picture) {
    return !picture.empty() && !IsNullName(picture);
}

bool SceneAnimationAllowed() {
    return !FastForwardHolds() && Option(OptionKey::OVERLAP) != 0 && g_WindowActive != 0;
}

// The standard positions of the three records for a scene with these names.
std::array<int32_t, 3> ScenePositions(const std::array<std::string_view, 3>& names) {
    // Counts the names that are not the null name. Only exactly two names get a different layout,
    // and the null name's own entry is never used. With names {null, A, B}, A and B stand at
    // positions 2 and 4. With {A, null, B} the result is {2, 3, 4}, so A is at 2 and B at 4. One,
    // three or no names use 1, 3 and 5.
    const int used = !IsNullName(names[0]) + !IsNullName(names[1]) + !IsNullName(names[2]);
    if (used == 2) {
        if (IsNullName(names[0])) return {1, 2, 4};
        if (IsNullName(names[1])) return {2, 3, 4};
        return {2, 4, 5};
    }
    return {1, 3, 5};
}

void SetCharacterRecord(int k, std::string_view name) {
    SetField(Record(k).tag, name);
    // The tag keeps the name as given. The picture field gets the null name itself or the path
    // built from the name.
    SetField(Record(k).picture, IsNullName(name) ? std::string(kNullName) : MakePicturePath(name));
}

// Shows the records' scene with no transition and no incoming half. Character slots are reused
// where possible, so an unchanged character is not loaded again.
void ShowSceneAtOnce(Renderer& r) {
    const std::string_view background = FieldText(Record(kBackgroundRecord).picture);
    if (HasPicture(background) && r.BackgroundLayer(0).Name() != background)
        LoadBackgroundLayer(0, background);
    // A character already on screen keeps its slot: it is moved to the layer of its record.
    for (int k = 0; k < kCharacterRecords; ++k) {
        if (IsNullName(FieldText(Record(k).tag))) continue;
        const std::string_view picture = FieldText(Record(k).picture);
        for (int layer = 1; layer <= 3; ++layer) {
            if (layer != k + 1 && r.CharacterLayer(layer).Name() == picture) {
                r.ExchangeLayers(layer, k + 1);
                break;
            }
        }
    }
    for (int k = 0; k < kCharacterRecords; ++k) {
        OrderedLayerSlot& slot = r.CharacterLayer(k + 1);
        if (IsNullName(FieldText(Record(k).tag))) {
            ClearCharacter(slot);
            continue;
        }
        const std::string_view picture = FieldText(Record(k).picture);
        // sceneX holds the standard x plus 400, so subtracting 400 gives back the StandardX value
        // that ShowScene stored.
        const int32_t x = Record(k).sceneX - 400;
        // A slot is reloaded only when its picture or its position differs from the record.
        if (slot.Name() == picture && slot.X() == x) continue;
        LoadCharacterLayer(k + 1, picture, k, x, 0, Record(k).priority, true);
    }
    r.Redraw();
}

// Prepares the new background and characters in the incoming layers 4–7. The duration then chooses
// how they are shown: -1 runs RunCrossFade(-1) with no final Redraw, a positive duration
// cross-fades over it, and 0 exchanges the halves at once.
void ShowSceneWithTransition(int32_t duration) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    bool backgroundChanged = false;
    const std::string background(FieldText(Record(kBackgroundRecord).picture));
    // backgroundChanged records whether layer 4 holds a new background. Only then is layer 0
    // exchanged with it in the immediate case, so an unchanged background stays shown.
    if (HasPicture(background) && r->BackgroundLayer(0).Name() != background) {
        TransitionParams prepare{};
        prepare.duration = -1;
        ShowBackground(background, prepare);
        r->BackgroundLayer(4).SetColour(0xFFFFFFFFu);
        backgroundChanged = true;
    }
    for (int layer = 5; layer <= 7; ++layer)
        ClearCharacter(r->CharacterLayer(layer));
    for (int k = 0; k < kCharacterRecords; ++k) {
        if (IsNullName(FieldText(Record(k).tag))) continue;
        LoadCharacterLayer(k + 5, FieldText(Record(k).picture), k, Record(k).sceneX - 400, 0,
                           Record(k).priority, false);
    }
    if (duration == -1) {
        RunCrossFade(-1);
    } else {
        // The kept message window stays on screen through the change.
        if (g_KeepWindow) ShowWindowLayer();
        if (duration > 0) {
            RunCrossFade(duration);
        } else {
            if (backgroundChanged) {
                r->BackgroundLayer(0).Clear();
                r->ExchangeLayers(0, 4);
            }
            for (int i = 1; i <= 3; ++i) {
                ClearCharacter(r->CharacterLayer(i));
                r->ExchangeLayers(i, i + 4);
                OrderedLayerSlot& shown = r->CharacterLayer(i);
                // A shown character with priority 0 keeps whatever colour it was loaded with.
                if (shown.Priority() != 0) shown.SetColour(0xFFFFFFFFu);
            }
        }
    }
    TimedWait(0, 500);
    r = LiveRenderer();
    if (r && duration != -1) r->Redraw();
}

}  // namespace

// Writes the scene into the layer records and then shows it from them. It shows at once only when
// kind and duration are both 0. Otherwise ShowSceneWithTransition runs with the duration.
int ShowScene(const std::array<std::string_view, 3>& names, std::string_view background, int kind,
              int32_t duration) {
    CloseWindowUnlessKept();
    // Without animation every non-negative kind becomes 0, and negative kinds pass through
    // unchanged.
    if (!SceneAnimationAllowed() && kind >= 0) kind = 0;

    LayerRecord& bg = Record(kBackgroundRecord);
    // Maps each priority 1–3 to the record holding it. For example, record 2 with priority 1 sets
    // priorityMap[0] = 2. When two records share a priority, the later record wins.
    for (int k = 0; k < kCharacterRecords; ++k) {
        const int p = Record(k).priority;
        if (p >= 1 && p <= 3) bg.priorityMap[p - 1] = static_cast<uint8_t>(k);
    }
    const std::array<int32_t, 3> positions = ScenePositions(names);
    for (int k = 0; k < kCharacterRecords; ++k)
        Record(k).sceneX = StandardX(positions[static_cast<size_t>(k)]) + 400;

    // With a null background, only the named characters overwrite their records, and the other
    // records keep what they held. With a background, all three records are rewritten, so a null
    // name clears its record.
    if (IsNullName(background)) {
        for (int k = 0; k < kCharacterRecords; ++k) {
            if (!IsNullName(names[static_cast<size_t>(k)]))
                SetCharacterRecord(k, names[static_cast<size_t>(k)]);
        }
    } else {
        SetField(bg.tag, background);
        SetField(bg.picture, MakePicturePath(background));
        for (int k = 0; k < kCharacterRecords; ++k)
            SetCharacterRecord(k, names[static_cast<size_t>(k)]);
    }

    Renderer* r = LiveRenderer();
    if (!r) return 0;
    if (kind == 0 && duration == 0)
        ShowSceneAtOnce(*r);
    else
        ShowSceneWithTransition(duration);
    return 0;
}

// Rewrites the character records from the shown layers 1–3. An applied filter follows a character
// even when it moves to another record.
void SyncLayerRecords() {
    Renderer* r = g_Renderer;
    if (!r) return;
    std::array<std::string, 3> oldTags;
    std::array<std::string, 3> oldApplied;
    for (int k = 0; k < kCharacterRecords; ++k) {
        oldTags[static_cast<size_t>(k)] = std::string(FieldText(Record(k).tag));
        oldApplied[static_cast<size_t>(k)] = std::string(FieldText(Record(k).appliedFilter));
    }
    // Empty slots get descending priorities in record order: the first empty slot gets 3, the next
    // 2.
    int emptyPriority = 3;
    for (int k = 0; k < kCharacterRecords; ++k) {
        const OrderedLayerSlot& slot = r->CharacterLayer(k + 1);
        LayerRecord& record = Record(k);
        if (slot.Name().empty()) {
            SetField(record.tag, kNullName);
            SetField(record.appliedFilter, kNullName);
            record.priority = static_cast<int8_t>(emptyPriority--);
            continue;
        }
        const std::string_view base = PictureBaseName(slot.Name());
        std::string applied(kNullName);
        for (int j = 0; j < kCharacterRecords; ++j) {
            // Old tags were stored in the fixed tag field. The base name is cut to the same length
            // (the field size less its terminator) before comparing, so long names still match.
            if (oldTags[static_cast<size_t>(j)] == base.substr(0, sizeof(record.tag) - 1)) {
                applied = oldApplied[static_cast<size_t>(j)];
                break;
            }
        }
        SetField(record.tag, base);
        SetField(record.picture, slot.Name());
        SetField(record.appliedFilter, applied);
        record.priority = static_cast<int8_t>(slot.Priority());
    }
}

// Loads the records' scene into the incoming half and reveals it with RevealScene. A missing
// background leaves layer 4 empty, so the old background stays after the exchange.
int RebuildScene(const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return 0;
    const std::string background(FieldText(Record(kBackgroundRecord).picture));
    if (HasPicture(background))
        LoadBackgroundLayer(4, background);
    else
        r->BackgroundLayer(4).Clear();
    std::array<std::string_view, 3> tags;
    for (int k = 0; k < kCharacterRecords; ++k)
        tags[static_cast<size_t>(k)] = FieldText(Record(k).tag);
    const int used = !IsNullName(tags[0]) + !IsNullName(tags[1]) + !IsNullName(tags[2]);
    std::array<int32_t, 3> positions = {1, 3, 5};
    // With two characters, the first used record takes position 2 and the second takes 4. For tags
    // {A, null, B} that gives {2, 3, 4}.
    if (used == 2) {
        int next = 0;
        for (int k = 0; k < kCharacterRecords; ++k) {
            if (!IsNullName(tags[static_cast<size_t>(k)]))
                positions[static_cast<size_t>(k)] = next++ == 0 ? 2 : 4;
        }
    }
    for (int layer = 5; layer <= 7; ++layer)
        ClearCharacter(r->CharacterLayer(layer));
    for (int k = 0; k < kCharacterRecords; ++k) {
        // Record x is set for every record, including an unused one, from the positions chosen
        // above.
        Record(k).x = StandardX(positions[static_cast<size_t>(k)]);
        if (IsNullName(tags[static_cast<size_t>(k)])) continue;
        LoadCharacterLayer(k + 5, FieldText(Record(k).picture), k, Record(k).x, 0, Record(k).priority, false);
    }
    return RevealScene(params);
}

}  // namespace tsumugi
