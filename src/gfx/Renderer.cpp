// The renderer's construction, presentation choice, pictures, slots and state dump.  Frames are in
// RendererFrame.cpp, Restore in RendererRestore.cpp.
#include "gfx/Renderer.h"

#include <cstdio>

#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/Screenshot.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"

namespace tsumugi {

// The one renderer. It is set only by CreateRenderer once a presentation was chosen, and cleared
// by DestroyRenderer.
Renderer* g_Renderer = nullptr;
// These panels are not created here; ResetRenderer clears all four pointers.
Overlay* g_MessagePanel = nullptr;
Overlay* g_InfoTextBox = nullptr;
Overlay* g_PopupPanel = nullptr;
Overlay* g_StatusObject = nullptr;

namespace {

// Shown when frames cannot be presented in any way.
const char kNoPresentationUtf8[] = "画面表示の準備に失敗しました。";

const char* PresentationName(platform::Presentation p) {
    switch (p) {
        case platform::Presentation::Accelerated:
            return "accelerated";
        case platform::Presentation::Software:
            return "software";
        case platform::Presentation::None:
            return "none";
    }
    return "none";
}

std::string RendererHex(uint32_t colour) {
    char text[12];
    // Gives eight uppercase hex digits, e.g. 0x80FF0000 becomes "80FF0000"; 12 bytes leave room
    // for the terminator.
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

nlohmann::ordered_json SlotState(const LayerSlot& slot) {
    nlohmann::ordered_json j;
    // Slot names are Shift-JIS, and the dump is UTF-8 JSON.
    j["name"] = platform::SjisToUtf8(slot.Name());
    j["x"] = slot.X();
    j["y"] = slot.Y();
    j["offset"] = {slot.OffsetX(), slot.OffsetY()};
    j["colour"] = RendererHex(slot.Colour());
    j["texture"] = {slot.TextureWidth(), slot.TextureHeight()};
    return j;
}

}  // namespace

// A width or height of zero or less falls back to 800 × 600.
Renderer::Renderer(int width, int height, PictureFileOpener opener)
    : m_width(width > 0 ? width : 800),
      m_height(height > 0 ? height : 600),
      m_pictures(std::make_unique<PictureStore>(std::move(opener))),
      m_wipeMask(kWipeBufferBytes),
      m_wipeAlpha(kWipeBufferBytes),
      m_thumbnail(kThumbnailBufferBytes) {
    // Positions 0 and 4 are backgrounds; 1–3 and 5–7 are character slots. ExchangeLayers swaps
    // these pointers, so an index names a position, not a slot. The casts to OrderedLayerSlot rely
    // on non-background positions always holding character slots.
    m_layers = {&m_backgroundSlots[0], &m_characterSlots[0], &m_characterSlots[1], &m_characterSlots[2],
                &m_backgroundSlots[1], &m_characterSlots[3], &m_characterSlots[4], &m_characterSlots[5]};
    for (auto& slot : m_overlapSlots)
        slot.SetOverlapIndex(-1);
}

Renderer::~Renderer() {
    // Removes the dump callback that RegisterState installed, because that callback captures this.
    platform::state::Unregister("renderer");
}

bool Renderer::ChoosePresentation() {
    // Composition runs in our own memory, so textures can always be rewritten in place; the only choice
    // left is how the finished frame reaches the screen.
    const bool wanted = Option(OptionKey::EFFECT) != 0;
    // The platform may grant less than was asked: software, or none at all.
    m_presentation = platform::Sys().SetPresentation(wanted);
    platform::trace::Emit("presentation", {{"requested", wanted ? "accelerated" : "software"},
                                           {"inEffect", PresentationName(m_presentation)}});
    // With no presentation at all, the caller decides what happens: CreateRenderer shuts down, and
    // RecreatePresentation marks the renderer unusable.
    if (m_presentation == platform::Presentation::None) return false;
    if (wanted && m_presentation != platform::Presentation::Accelerated) {
        // The accelerated way failed: the next start goes straight to software presentation.
        SetOption(OptionKey::EFFECT, 0);
    }
    return true;
}

void Renderer::RecreatePresentation() {
    if (!ChoosePresentation()) {
        m_usable = false;
        return;
    }
    // Restore runs only once a presentation exists again.
    Restore(1);
}

PictureLoad Renderer::LoadPicture(std::string_view name) {
    return m_pictures->LoadPicture(name);
}

bool Renderer::LoadIntoSlot(LayerSlot& slot, std::string_view name, bool masked) {
    const PictureLoad load = LoadPicture(name);
    // The name is stored even when nothing loads, so the slot still reports what was asked for.
    slot.SetName(name);
    if (load.IsEmpty()) return slot.LoadPlain({});  // no texture, sizes 0
    const auto bytes = m_pictures->DecodedPicture();
    // bytes is the picture LoadPicture just left in the decode buffer, so no other load may run in
    // between.
    return masked ? slot.LoadMasked(bytes) : slot.LoadPlain(bytes);
}

LayerSlot& Renderer::BackgroundLayer(int layer) {
    // Only layer 4 selects the second background; every other value, valid or not, gives position
    // 0.
    return *m_layers[layer == 4 ? 4 : 0];
}

OrderedLayerSlot& Renderer::CharacterLayer(int layer) {
    // Out-of-range values and the background index 4 fall back to layer 1. For example,
    // CharacterLayer(9) and CharacterLayer(4) both give position 1.
    if (layer < 1 || layer > 7 || layer == 4) layer = 1;
    return static_cast<OrderedLayerSlot&>(*m_layers[layer]);
}

void Renderer::ExchangeLayers(int a, int b) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    const bool aBackground = a == 0 || a == 4;
    const bool bBackground = b == 0 || b == 4;
    // Swapping a background with a character slot is refused. This keeps positions 0 and 4
    // background slots and the rest OrderedLayerSlots.
    if (aBackground != bBackground) return;
    std::swap(m_layers[a], m_layers[b]);
}

OrderedLayerSlot& Renderer::OverlapSlot(int index) {
    // The index wraps through size_t: 3 gives slot 0 and 4 gives slot 1. A negative index such as
    // -1 converts to SIZE_MAX and gives slot 0.
    return m_overlapSlots[static_cast<size_t>(index) % 3];
}

std::vector<int> Renderer::CharacterOrder(bool incoming) const {
    // Incoming uses positions 5–7, otherwise 1–3; slots with priority 0 are left out.
    const int first = incoming ? 5 : 1;
    std::vector<int> order;
    for (int layer = first; layer < first + 3; ++layer) {
        if (static_cast<const OrderedLayerSlot*>(m_layers[layer])->Priority() != 0) order.push_back(layer);
    }
    auto priority = [&](int layer) {
        return static_cast<const OrderedLayerSlot*>(m_layers[layer])->Priority();
    };
    // An exchange sort: for each position, swap with every later one of higher priority.
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            // The highest priority comes first, and equal priorities are not swapped. For example,
            // priorities 1, 3, 2 on layers 1, 2, 3 give the order 2, 3, 1.
            if (priority(order[i]) < priority(order[j])) std::swap(order[i], order[j]);
        }
    }
    return order;
}

void Renderer::SetMenuStripPainter(std::function<void(const FrameSurface& strip)> painter) {
    m_menuStripPainter = std::move(painter);
}

void Renderer::SetMenuPopupPainter(std::function<bool()> active,
                                   std::function<void(const FrameSurface& output)> painter) {
    // The active test is kept only with a painter, so clearing the painter also clears the test.
    m_menuPopupActive = painter ? std::move(active) : nullptr;
    m_menuPopupPainter = std::move(painter);
}

void Renderer::RegisterState() {
    platform::state::Register("renderer", [this](nlohmann::ordered_json& j) {
        nlohmann::ordered_json r;
        r["output"] = {m_geometry.outputWidth, m_geometry.outputHeight};
        r["displayOffset"] = {g_DisplayOffsetX, g_DisplayOffsetY};
        r["stretched"] = m_geometry.stretched;
        r["presentation"] = PresentationName(m_presentation);
        nlohmann::ordered_json layers = nlohmann::ordered_json::array();
        for (int i = 0; i < kLayerCount; ++i) {
            nlohmann::ordered_json slot = SlotState(*m_layers[i]);
            // Only character positions have a priority; the cast follows the layer rule set in the
            // constructor.
            if (i != 0 && i != 4)
                slot["priority"] = static_cast<const OrderedLayerSlot*>(m_layers[i])->Priority();
            layers.push_back(std::move(slot));
        }
        r["layers"] = std::move(layers);
        r["event"] = SlotState(m_eventSlot);
        r["raisedPanel"] = m_raisedPanel != nullptr;
        j["renderer"] = std::move(r);
    });
}

bool CreateRenderer(int width, int height) {
    // Any earlier renderer is deleted first, so at most one exists.
    DestroyRenderer();
    auto renderer = std::make_unique<Renderer>(width, height);
    if (!renderer->ChoosePresentation()) {
        // Nothing can be shown: tell the player with the system box (there is no renderer) and end.
        ShowMessageDialog(platform::Utf8ToSjis(kNoPresentationUtf8), "", MB_SET_OK);
        // The failure is recorded for the shell before ShutdownApp; returning false tells the
        // caller that no renderer was created.
        g_ScriptBusy = 0;
        g_StartFailure = "frames cannot be presented";
        ShutdownApp();
        return false;
    }
    // The renderer is published only after success; on failure the unique_ptr deletes it.
    g_Renderer = renderer.release();
    g_Renderer->RegisterState();
    platform::trace::Emit("renderer",
                          {{"width", g_Renderer->ScreenWidth()}, {"height", g_Renderer->ScreenHeight()}});
    return true;
}

bool HasRenderer() {
    return g_Renderer != nullptr;
}

void DestroyRenderer() {
    // Deleting null does nothing, so calling this without a renderer only clears the pointer.
    delete g_Renderer;
    g_Renderer = nullptr;
}

void ResetRenderer() {
    DestroyRenderer();
    // Only the pointers are cleared; nothing they point to is deleted here.
    g_MessagePanel = g_InfoTextBox = g_PopupPanel = g_StatusObject = nullptr;
    ResetDisplayGeometry();
    ResetPictureStoreGlobals();
    ResetScreenshots();
}

}  // namespace tsumugi
