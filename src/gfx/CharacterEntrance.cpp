// Characters entering by widening and leaving by narrowing, with the characters already shown making
// room before an entrance and closing ranks after an exit.  A name that is already shown enters again
// (a second picture at its entry position) while a shown slot is free.
#include <algorithm>
#include <string>
#include <vector>

#include "gfx/CharacterPlacement.h"
#include "gfx/LayerLoad.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"

namespace tsumugi {
namespace {

// k 0 and 1 take from1 and from2; any other k takes from3.
int32_t EntryCode(const TransitionParams& p, int k) {
    return k == 0 ? p.from1 : (k == 1 ? p.from2 : p.from3);
}

bool FadeFlag(const TransitionParams& p, int k) {
    return (k == 0 ? p.fade1 : (k == 1 ? p.fade2 : p.fade3)) != 0;
}

// Layers 1 to 3 hold the shown characters; a layer counts as shown when it has a name.
std::vector<int> ShownLayers(Renderer& r) {
    std::vector<int> shown;
    for (int layer = 1; layer <= 3; ++layer) {
        if (!r.CharacterLayer(layer).Name().empty()) shown.push_back(layer);
    }
    return shown;
}

// Moves up to two shown characters to target codes (start code 0, no fade) over `duration`.
void MoveShown(Renderer& r, const std::vector<std::pair<int, int32_t>>& targets, int32_t duration) {
    // Unused entries keep an empty name, which MoveCharacters skips, and a to-code of 0; every
    // from-code is 0, which leaves each character starting where it is.
    std::array<std::string, 3> names;
    std::array<int32_t, 3> to{};
    for (size_t i = 0; i < targets.size() && i < 3; ++i) {
        names[i] = r.CharacterLayer(targets[i].first).Name();
        to[i] = targets[i].second;
    }
    TransitionParams params{};
    params.to1 = to[0];
    params.to2 = to[1];
    params.to3 = to[2];
    params.duration = duration;
    MoveCharacters({names[0], names[1], names[2]}, params);
}

// The shown characters step aside for the new ones: which targets, by the shown count and the new codes.
std::vector<std::pair<int, int32_t>> RoomTargets(Renderer& r, const std::vector<int>& shown,
                                                 const std::vector<int32_t>& newCodes) {
    std::vector<std::pair<int, int32_t>> targets;
    // One shown, one new: a new character at 2 sends the shown one to 4, one at 4 sends it to 2;
    // any other code moves nothing.
    if (shown.size() == 1 && newCodes.size() == 1) {
        const int a = shown[0];
        if (newCodes[0] == 2) targets.push_back({a, 4});
        if (newCodes[0] == 4) targets.push_back({a, 2});
    } else if (shown.size() == 1 && newCodes.size() >= 2) {
        const int a = shown[0];
        const int32_t c1 = newCodes[0], c2 = newCodes[1];
        int32_t to = 0;
        // One shown, two new: the shown one takes whichever of 1, 3 and 5 the two new codes leave,
        // e.g. new 1 and 5 send it to 3; other pairs move nothing.
        if ((c1 == 1 && c2 == 3) || (c1 == 3 && c2 == 1)) to = 5;
        if ((c1 == 1 && c2 == 5) || (c1 == 5 && c2 == 1)) to = 3;
        if ((c1 == 3 && c2 == 5) || (c1 == 5 && c2 == 3)) to = 1;
        if (to != 0) targets.push_back({a, to});
    } else if (shown.size() == 2 && !newCodes.empty()) {
        // A has the higher priority; on equal x, B counts as the left one.
        int a = shown[0], b = shown[1];
        if (r.CharacterLayer(b).Priority() > r.CharacterLayer(a).Priority()) std::swap(a, b);
        const bool aLeft = r.CharacterLayer(a).X() < r.CharacterLayer(b).X();
        const int left = aLeft ? a : b;
        const int other = aLeft ? b : a;
        // Only the first new code counts: new at 1 sends the left one to 3 and the other to 5, at
        // 3 to 1 and 5, at 5 to 1 and 3; codes 2 and 4 move nothing.
        switch (newCodes[0]) {
            case 1:
                targets = {{left, 3}, {other, 5}};
                break;
            case 3:
                targets = {{left, 1}, {other, 5}};
                break;
            case 5:
                targets = {{left, 1}, {other, 3}};
                break;
            default:
                break;
        }
    }
    return targets;
}

}  // namespace

void EnterCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    // Every given name enters; only the names not shown yet count when the others make room.
    std::vector<int> givenIndex;
    std::vector<int32_t> newCodes;
    for (int k = 0; k < 3; ++k) {
        const std::string_view name = names[static_cast<size_t>(k)];
        if (name.empty()) continue;
        givenIndex.push_back(k);
        // A name already shown still enters but adds no new code.
        if (FindShownCharacter(name) == 0) newCodes.push_back(EntryCode(params, k));
    }
    std::vector<int> shown = ShownLayers(*r);
    // With three shown there is no room to make, and RoomTargets has no case for it.
    if (params.arrange && shown.size() < 3) {
        const auto targets = RoomTargets(*r, shown, newCodes);
        if (!targets.empty()) {
            // Making room takes half the duration; the renderer is fetched again after that run
            // and the entrance stops if there is none.
            MoveShown(*r, targets, params.duration / 2);
            r = LiveRenderer();
            if (!r) return;
            // The shown characters' priorities are raised by 3; NormaliseCharacters renumbers all
            // priorities at the end.
            for (int layer : ShownLayers(*r))
                r->CharacterLayer(layer).SetPriority(r->CharacterLayer(layer).Priority() + 3);
        }
    }
    std::vector<int> entering;
    std::array<bool, 3> fades{};
    for (int k : givenIndex) {
        const int layer = [&] {
            // Entering pictures are loaded into layers 5 to 7; once all three hold a name, the
            // remaining names do not enter.
            for (int l = 5; l <= 7; ++l) {
                if (r->CharacterLayer(l).Name().empty()) return l;
            }
            return 0;
        }();
        if (layer == 0) break;
        LoadCharacterLayer(layer, names[static_cast<size_t>(k)], k, StandardX(EntryCode(params, k)), 0, k + 1,
                           false);
        // Filled in entering order so that fades[i] goes with entering[i] in RunWiden.
        fades[entering.size()] = FadeFlag(params, k);
        entering.push_back(layer);
    }
    RunWiden(entering, std::span<const bool>(fades.data(), entering.size()), params);
    r = LiveRenderer();
    if (!r) return;
    for (int layer : entering) {
        int free = 0;
        // After the widen each entering picture is exchanged into the first nameless shown layer;
        // one that finds no shown layer free is cleared instead.
        for (int l = 1; l <= 3 && free == 0; ++l) {
            if (r->CharacterLayer(l).Name().empty()) free = l;
        }
        if (free == 0) {
            ClearCharacter(r->CharacterLayer(layer));
            continue;
        }
        r->ExchangeLayers(free, layer);
        // Full white is the exact identity of Modulate, so the settled character is drawn
        // untinted.
        r->CharacterLayer(free).SetColour(0xFFFFFFFFu);
    }
    // Layers are reordered by x and priorities renumbered; the background then goes back to its
    // rectangle before the redraw.
    NormaliseCharacters();
    r->BackgroundLayer(0).SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    r->Redraw();
}

void LeaveCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    std::vector<int> leaving;
    std::array<bool, 3> fades{};
    for (int k = 0; k < 3; ++k) {
        const int layer = FindShownCharacter(names[static_cast<size_t>(k)]);
        // A name with no shown layer, or naming a layer already leaving, is skipped, so each layer
        // narrows once.
        if (layer == 0 || std::find(leaving.begin(), leaving.end(), layer) != leaving.end()) continue;
        fades[leaving.size()] = FadeFlag(params, k);
        leaving.push_back(layer);
    }
    RunNarrow(leaving, std::span<const bool>(fades.data(), leaving.size()), params);
    r = LiveRenderer();
    if (!r) return;
    // Cleared only after the narrow has run, so the leaving pictures are drawn throughout it.
    for (int layer : leaving)
        ClearCharacter(r->CharacterLayer(layer));
    NormaliseCharacters();
    r->BackgroundLayer(0).SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    r->Redraw();
    if (!params.arrange) return;
    const std::vector<int> rest = ShownLayers(*r);
    // With arrange, one remaining character goes to position 3 unless already at its x, two go to
    // 2 and 4 by x with the first counting as left on equal x, and none or three stay put.
    if (rest.size() == 1) {
        if (r->CharacterLayer(rest[0]).X() != StandardX(3))
            MoveShown(*r, {{rest[0], 3}}, params.duration / 2);
    } else if (rest.size() == 2) {
        const bool firstLeft = r->CharacterLayer(rest[0]).X() <= r->CharacterLayer(rest[1]).X();
        const int left = firstLeft ? rest[0] : rest[1];
        const int other = firstLeft ? rest[1] : rest[0];
        MoveShown(*r, {{left, 2}, {other, 4}}, params.duration / 2);
    }
}

}  // namespace tsumugi
