// Moving, arranging and normalising the shown characters.
#include <algorithm>
#include <string>
#include <vector>

#include "gfx/CharacterPlacement.h"
#include "gfx/LayerLoad.h"
#include "gfx/PictureStore.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "gfx/Transitions.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

struct Codes {
    int32_t from;
    int32_t to;
    bool fade;
};

// k 0 and 1 take the first and second codes; any other k takes the third.
Codes CodesOf(const TransitionParams& p, int k) {
    switch (k) {
        case 0:
            return {p.from1, p.to1, p.fade1 != 0};
        case 1:
            return {p.from2, p.to2, p.fade2 != 0};
        default:
            return {p.from3, p.to3, p.fade3 != 0};
    }
}

bool OffScreen(int32_t code) {
    return code == kPositionOffLeft || code == kPositionOffRight;
}

// Where a position code puts a slot.
void PositionOf(const OrderedLayerSlot& slot, int32_t code, int32_t& x, int32_t& y) {
    // Codes 1 to 5 give a standard x, the off-screen codes an x past an edge (off left makes x +
    // OffsetX + PictureWidth equal 0), kPositionBelow adds a screen height to y; any other code,
    // such as 0, keeps the current position.
    x = slot.X();
    y = slot.Y();
    if (code >= 1 && code <= 5) x = StandardX(code);
    if (code == kPositionOffLeft) x = -(slot.PictureWidth() + slot.OffsetX());
    if (code == kPositionOffRight) x = slot.OffsetX() + ScreenW();
    if (code == kPositionBelow) y = slot.OffsetY() + slot.Y() + ScreenH();
}

// Characters entering (leaving) together on one side move the same distance: each one's start (end) is
// shifted by its distance from the innermost of the group.
void SpreadGroups(std::vector<MovingCharacter>& moving, const std::vector<Codes>& codes) {
    // E.g. two characters entering from the left, both starting at −200 and ending at 100 and 300:
    // the innermost end is 300, so the first starts at −400 and both travel 500. Leaving groups
    // shift their ends by the same rule against the innermost start.
    for (int32_t side : {kPositionOffLeft, kPositionOffRight}) {
        std::vector<size_t> entering, leaving;
        for (size_t i = 0; i < moving.size(); ++i) {
            if (codes[i].from == side) entering.push_back(i);
            if (codes[i].to == side) leaving.push_back(i);
        }
        if (entering.size() >= 2) {
            // The innermost of a left-side group has the largest x, of a right-side group the
            // smallest.
            int32_t edge = moving[entering[0]].endX;
            for (size_t i : entering)
                edge = side == kPositionOffLeft ? std::max(edge, moving[i].endX)
                                                : std::min(edge, moving[i].endX);
            for (size_t i : entering)
                moving[i].startX += moving[i].endX - edge;
        }
        if (leaving.size() >= 2) {
            int32_t edge = moving[leaving[0]].startX;
            for (size_t i : leaving)
                edge = side == kPositionOffLeft ? std::max(edge, moving[i].startX)
                                                : std::min(edge, moving[i].startX);
            for (size_t i : leaving)
                moving[i].endX += moving[i].startX - edge;
        }
    }
}

int FirstFree(Renderer& r, int first) {
    // Searches the three layers from first, so 1 gives a shown layer and 5 a loading one; 0 when
    // all three hold a name.
    for (int layer = first; layer < first + 3; ++layer) {
        if (r.CharacterLayer(layer).Name().empty()) return layer;
    }
    return 0;
}

}  // namespace

int FindShownCharacter(std::string_view name) {
    // 0 when there is no renderer or the name is empty; otherwise the first shown layer with
    // exactly that name.
    if (!g_Renderer || name.empty()) return 0;
    for (int layer = 1; layer <= 3; ++layer) {
        if (g_Renderer->CharacterLayer(layer).Name() == name) return layer;
    }
    return 0;
}

void NormaliseCharacters() {
    Renderer* r = g_Renderer;
    if (!r) return;
    auto key = [&](int layer) {
        const OrderedLayerSlot& slot = r->CharacterLayer(layer);
        return slot.Name().empty() ? INT64_MAX : int64_t{slot.X()};
    };
    // A selection sort over layers 1 to 3 by x, with nameless layers keyed INT64_MAX so they end
    // up after the named ones.
    for (int p = 1; p <= 3; ++p) {
        int best = p;
        for (int q = p + 1; q <= 3; ++q) {
            if (key(q) < key(best)) best = q;
        }
        if (best != p) r->ExchangeLayers(p, best);
    }
    std::vector<int> named;
    for (int layer = 1; layer <= 3; ++layer) {
        if (!r->CharacterLayer(layer).Name().empty()) named.push_back(layer);
    }
    // Priorities are then renumbered 1..n keeping their order, ties in layer order: priorities 4,
    // 2, 6 become 2, 1, 3.
    std::stable_sort(named.begin(), named.end(), [&](int a, int b) {
        return r->CharacterLayer(a).Priority() < r->CharacterLayer(b).Priority();
    });
    for (size_t i = 0; i < named.size(); ++i)
        r->CharacterLayer(named[i]).SetPriority(static_cast<int32_t>(i + 1));
}

void MoveCharacters(const std::array<std::string_view, 3>& names, const TransitionParams& params) {
    Renderer* r = LiveRenderer();
    if (!r) return;
    std::vector<MovingCharacter> moving;
    std::vector<Codes> codes;
    std::vector<int> loaded;
    std::vector<std::string> loadedFilters;
    // Counted before anything is loaded: every picture brought in needs a shown layer to end in,
    // so loads stop at this count.
    std::vector<int> freeShown;
    for (int layer = 1; layer <= 3; ++layer) {
        if (r->CharacterLayer(layer).Name().empty()) freeShown.push_back(layer);
    }
    for (int k = 0; k < 3; ++k) {
        const std::string_view name = names[static_cast<size_t>(k)];
        if (name.empty()) continue;
        const Codes c = CodesOf(params, k);
        int layer = FindShownCharacter(name);
        if (layer != 0) {
            // An already shown character keeps its layer and takes priority k + 1.
            r->CharacterLayer(layer).SetPriority(k + 1);
        } else {
            layer = FirstFree(*r, 5);
            if (layer == 0 || loaded.size() >= freeShown.size()) {
                platform::trace::Emit("warning",
                                      {{"what", "no free character slot; a character is not moved in"},
                                       {"picture", platform::SjisToUtf8(name)}});
                continue;
            }
            // The requested filter is the one of the position the character will take.
            const int record = freeShown[loaded.size()] - 1;
            LoadCharacterLayer(layer, name, record, 0, 0, k + 1, false);
            loaded.push_back(layer);
            loadedFilters.emplace_back(FieldText(g_LayerRecords[static_cast<size_t>(record)].appliedFilter));
        }
        const OrderedLayerSlot& slot = r->CharacterLayer(layer);
        MovingCharacter m;
        m.layer = layer;
        PositionOf(slot, c.from, m.startX, m.startY);
        PositionOf(slot, c.to, m.endX, m.endY);
        // Fading applies only at an off-screen end: in from an off-screen start, out toward an
        // off-screen end.
        m.fadeIn = c.fade && OffScreen(c.from);
        m.fadeOut = c.fade && OffScreen(c.to);
        moving.push_back(m);
        codes.push_back(c);
    }
    // codes[i] lines up with moving[i], as both are pushed together above.
    SpreadGroups(moving, codes);
    std::vector<int> drawn;
    for (int layer = 1; layer <= 3; ++layer) {
        OrderedLayerSlot& slot = r->CharacterLayer(layer);
        if (slot.Name().empty()) continue;
        const bool isMoving =
            std::any_of(moving.begin(), moving.end(), [&](const auto& m) { return m.layer == layer; });
        // Shown characters that are not moving get their priority raised by 3, clear of the 1 to 3
        // of the moving ones.
        if (!isMoving) slot.SetPriority(slot.Priority() + 3);
        drawn.push_back(layer);
    }
    // drawn lists the shown layers first, then the loaded ones.
    drawn.insert(drawn.end(), loaded.begin(), loaded.end());
    for (const MovingCharacter& m : moving)
        r->CharacterLayer(m.layer).SetPosition(m.startX, m.startY);

    RunMovement(moving, drawn, params);
    // The renderer is fetched again after the run; nothing more happens if it is gone.
    r = LiveRenderer();
    if (!r) return;

    for (const MovingCharacter& m : moving)
        r->CharacterLayer(m.layer).SetColour(0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i) {
        if (!r->OverlapSlot(i).Name().empty()) ClearCharacter(r->OverlapSlot(i));
    }
    for (size_t i = 0; i < loaded.size(); ++i) {
        // Each loaded picture is exchanged into the lowest nameless shown layer, whose record then
        // gets the picture's base name as tag and the saved filter; when none is left, the rest
        // stay in their loading layers.
        const int free = FirstFree(*r, 1);
        if (free == 0) break;
        r->ExchangeLayers(free, loaded[i]);
        LayerRecord& record = g_LayerRecords[static_cast<size_t>(free - 1)];
        SetField(record.tag, PictureBaseName(r->CharacterLayer(free).Name()));
        SetField(record.appliedFilter, loadedFilters[i]);
    }
    NormaliseCharacters();
    r->BackgroundLayer(0).SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    r->Redraw();
    // ArrangeCharacters calls back here with value-initialised params, whose arrange is off, so
    // this goes no deeper.
    if (params.arrange) ArrangeCharacters();
}

void ArrangeCharacters() {
    Renderer* r = LiveRenderer();
    if (!r) return;
    std::vector<int> shown;
    for (int layer = 1; layer <= 3; ++layer) {
        if (!r->CharacterLayer(layer).Name().empty()) shown.push_back(layer);
    }
    auto slot = [&](int layer) -> OrderedLayerSlot& { return r->CharacterLayer(layer); };
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            // shown ends in ascending priority; names[i] and targets[i] below follow that order.
            if (slot(shown[i]).Priority() > slot(shown[j]).Priority()) std::swap(shown[i], shown[j]);
        }
    }
    std::array<int32_t, 3> targets{};
    if (shown.size() == 1) {
        if (slot(shown[0]).X() == StandardX(3)) return;
        targets[0] = 3;
    } else if (shown.size() == 2) {
        const bool firstLeft = slot(shown[0]).X() < slot(shown[1]).X();
        // Two characters go to 2 and 4 by x; on equal x the second counts as left.
        targets[0] = firstLeft ? 2 : 4;
        targets[1] = firstLeft ? 4 : 2;
        if (slot(shown[0]).X() == StandardX(targets[0]) && slot(shown[1]).X() == StandardX(targets[1]))
            return;
    } else if (shown.size() == 3) {
        std::array<size_t, 3> byX = {0, 1, 2};
        std::stable_sort(byX.begin(), byX.end(),
                         [&](size_t a, size_t b) { return slot(shown[a]).X() < slot(shown[b]).X(); });
        bool inPlace = true;
        for (size_t place = 0; place < 3; ++place) {
            // Three characters take 1, 3 and 5 from left to right; the stable sort keeps priority
            // order on equal x.
            targets[byX[place]] = static_cast<int32_t>(1 + 2 * place);
            inPlace = inPlace && slot(shown[byX[place]]).X() == StandardX(targets[byX[place]]);
        }
        if (inPlace) return;
    } else {
        return;
    }
    std::array<std::string, 3> names;
    TransitionParams params{};
    for (size_t i = 0; i < shown.size(); ++i)
        names[i] = slot(shown[i]).Name();
    params.to1 = targets[0];
    params.to2 = targets[1];
    params.to3 = targets[2];
    // The from-codes stay 0, so each character starts where it is and moves over a duration of 1.
    params.duration = 1;
    MoveCharacters({names[0], names[1], names[2]}, params);
}

}  // namespace tsumugi
