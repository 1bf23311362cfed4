// The Renderer: the one object that owns every picture on screen and composes each frame.
//
// It holds a fixed set of slots — two background slots, six character slots (three shown, three
// incoming), three overlap slots, the event slot and two border slots — and the layer table m_layers
// that says which slot plays which part: 0 the shown background, 1–3 the shown characters, 4 the
// incoming background, 5–7 the incoming characters.  Layer code addresses slots only through m_layers;
// a transition ends by exchanging the halves (ExchangeLayers).
//
// There is no frame loop: whoever changes the scene calls Redraw, which composes a whole frame into our
// frame buffer in a fixed order and presents it through the platform at once:
//   BeginFrame; the scene (background, characters by priority, event picture), the message window, the
//   raised panel, the info text box, the second panel, the popup panel, the status object; EndFrame.
// A raised panel covering the whole game area hides the scene.  Transitions compose their own frames
// from the same pieces: BeginFrame, slot draws onto Target(), DrawQuad, EndFrame.
//
// Pictures are loaded by name into the picture store's decode buffer (LoadPicture) and then into a slot.
// Every slot keeps the name of what it shows, so Restore can rebuild the scene after the output changes
// (window ↔ full screen, presentation mode).
//
// One instance exists from start-up step 0 to DestroyEngine, reached through g_Renderer.  Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ZeroedBuffer.h"
#include "gfx/DisplayGeometry.h"
#include "gfx/FrameSurface.h"
#include "gfx/LayerSlot.h"
#include "gfx/OrderedLayerSlot.h"
#include "gfx/Overlay.h"
#include "gfx/PictureStore.h"
#include "gfx/QuadDraw.h"
#include "platform/LargeBlock.h"
#include "platform/Platform.h"

namespace tsumugi {

class Renderer;

// ---- Per-process renderer state (reset by ResetRenderer) ----
extern Renderer* g_Renderer;
// Overlays that other subsystems create and destroy; drawn only while set (non-owning).
extern Overlay* g_MessagePanel;  // a panel that carries the message window with it
extern Overlay* g_InfoTextBox;
extern Overlay* g_PopupPanel;  // raised by the question operations of the interface
extern Overlay* g_StatusObject;

constexpr int kLayerCount = 8;
// Vertex colour that draws a texture as it is.
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kThumbnailBufferBytes = 138240;
constexpr size_t kWipeBufferBytes = 4194304;

class Renderer {
  public:
    // A renderer for a game area of width × height.  Presentation is chosen by CreateRenderer.
    Renderer(int width, int height, PictureFileOpener opener = OpenGameFile);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }

    // --- Lifecycle.
    // Restore(0), then every scene slot cleared, the message window hidden.
    void InitScene();
    // Rebuilds the output and every texture from the names kept: mode 0 at start-up, 1 after the
    // presentation was re-created or the window re-activated, 2 after a switch between window and full
    // screen.  Returns 0, or -1 when there is nothing to present to (nothing is drawn until a later
    // Restore succeeds).
    int Restore(int mode);
    // Asks the platform again for the presentation the option EFFECT names, then Restore(1).
    void RecreatePresentation();
    // Releases the textures Restore rebuilds (keeping every name).
    void ReleaseDeviceResources();
    bool Restoring() const { return m_restoring; }
    platform::Presentation PresentationInEffect() const { return m_presentation; }

    // --- Frames.
    // Starts a frame; -1 (skip the frame) when there is nothing to present to.
    int BeginFrame();
    // The shown background, then the shown characters in character order (what a picture covers whole
    // is not drawn beneath it).
    void DrawScene();
    // Borders (centred full screen), the stretch into the output, the menu strip; then presents (twice in
    // full screen).
    void EndFrame();
    void Redraw();
    // Redraw with `item` of `panel` shown focused in `state`; every other overlay with nothing focused.
    void RedrawFocused(Overlay* panel, int item, int state);
    // Redraw only when value is -1.
    void RedrawIf(int value);
    // Presents the last composed frame again without composing (the window was uncovered or activated).
    void Repaint();
    // What slots, quads and overlays draw onto during a frame.
    const FrameSurface& Target() const { return m_target; }
    // Draws a textured quad onto Target() (QuadDraw.h).
    void DrawQuad(const Quad& quad, const Texture* texture) const;

    // Shown (layers 1–3) or incoming (5–7) character layers with a non-zero priority, in drawing order:
    // highest priority first, so the lowest ends on top (the exchange sort of the scene).
    std::vector<int> CharacterOrder(bool incoming) const;

    // --- Pictures.
    // Loads a picture by name into the decode buffer (PictureStore::LoadPicture).
    PictureLoad LoadPicture(std::string_view name);
    // LoadPicture, then the picture into the slot under that name (plain or with its mask).  The empty
    // picture (found nowhere, substitutes missing) leaves the slot without a texture.  True when the slot
    // has a texture.
    bool LoadIntoSlot(LayerSlot& slot, std::string_view name, bool masked);
    PictureStore& Pictures() { return *m_pictures; }
    // The four numbers of the last loaded picture (offsets, mask marker, spare).
    const PictureNumbers& LastPictureNumbers() const { return m_pictures->Numbers(); }
    const std::string& LastPictureName() const { return m_pictures->LastPictureName(); }
    std::span<uint8_t> DecodeBuffer() { return m_pictures->DecodeBuffer(); }
    std::span<uint8_t> PartBuffer() { return m_pictures->PartBuffer(); }
    std::span<uint8_t> PackedBuffer() { return m_pictures->PackedBuffer(); }
    std::span<uint8_t> WipeMask() { return m_wipeMask; }
    std::span<uint8_t> WipeAlpha() { return m_wipeAlpha; }
    std::span<uint8_t> ThumbnailBuffer() { return m_thumbnail; }

    // --- Slots.
    // The layer table; exchange entries with ExchangeLayers.
    std::array<LayerSlot*, kLayerCount> m_layers{};
    // Layer 0 or 4.
    LayerSlot& BackgroundLayer(int layer);
    // Layers 1–3 or 5–7.
    OrderedLayerSlot& CharacterLayer(int layer);
    // Exchanges two entries of the layer table when both are background layers or both character layers.
    void ExchangeLayers(int a, int b);
    OrderedLayerSlot& OverlapSlot(int index);  // 0..2, one per character position
    LayerSlot& EventSlot() { return m_eventSlot; }
    LayerSlot& BorderSlot(int index) { return m_borderSlots[index & 1]; }

    // --- Overlays and hooks.
    Overlay* m_raisedPanel = nullptr;
    Overlay* m_secondPanel = nullptr;
    // Whether the shown background was loaded at half brightness (kept by the layer code).
    int32_t m_backgroundDimmed = 0;
    void SetMessageWindow(MessageWindowOverlay* window) { m_messageWindow = window; }
    MessageWindowOverlay* MessageWindow() const { return m_messageWindow; }
    // Called by Restore after a scene picture was loaded again and before it becomes a texture, with
    // the layer record it belongs to (3 the background, 0–2 the characters), so that the colour filter
    // can be applied again.
    void SetReloadFilter(std::function<void(int record)> filter) { m_reloadFilter = std::move(filter); }
    // Paints the menu strip above the game area in a window, at every presentation; by default a plain
    // strip.
    void SetMenuStripPainter(std::function<void(const FrameSurface& strip)> painter);
    // While `active` answers true, every presentation shows a copy of the frame with `painter` applied to
    // its output (below the menu strip): the menu bar's open pop-up.  The composed frame is untouched.
    void SetMenuPopupPainter(std::function<bool()> active,
                             std::function<void(const FrameSurface& output)> painter);

    // --- Output.
    const DisplayGeometry& Geometry() const { return m_geometry; }
    // The last presented client frame (menu strip and output), without an open pop-up of the menu bar.
    platform::FrameView PresentedFrame() const;
    uint64_t FramesPresented() const { return m_framesPresented; }

  private:
    friend bool CreateRenderer(int width, int height);
    // Chooses accelerated or software presentation by the option EFFECT; false when frames cannot be
    // shown at all.
    bool ChoosePresentation();
    void AllocateOutput();
    void BuildBorders();
    void ReloadScene();
    void ReloadOverlays();
    void DrawOverlays(bool wholeScreenPanel, Overlay* focused, int item, int state);
    // The scene, and the event slot over it when asked, drawn as one set of sprites.
    void DrawSceneAndEvent(bool withEvent);
    void StretchIntoOutput();
    void Present();
    void ClearOutput();
    FrameSurface OutputSurface();
    void RegisterState();

    int m_width;
    int m_height;
    std::unique_ptr<PictureStore> m_pictures;
    std::array<LayerSlot, 2> m_backgroundSlots;
    std::array<OrderedLayerSlot, 6> m_characterSlots;
    std::array<OrderedLayerSlot, 3> m_overlapSlots;
    LayerSlot m_eventSlot;
    std::vector<Sprite> m_sceneSprites;  // the scene of the frame being drawn
    std::array<LayerSlot, 2> m_borderSlots;
    MessageWindowOverlay* m_messageWindow = nullptr;
    ZeroedBuffer<uint8_t> m_wipeMask;
    ZeroedBuffer<uint8_t> m_wipeAlpha;
    ZeroedBuffer<uint8_t> m_thumbnail;

    DisplayGeometry m_geometry;
    platform::PixelVector m_frame;    // the client frame: menu strip rows, then the output
    platform::PixelVector m_scratch;  // the game area while stretching
    FrameSurface m_target;
    bool m_usable = false;
    bool m_restoring = false;
    platform::Presentation m_presentation = platform::Presentation::None;
    uint64_t m_framesPresented = 0;
    std::function<void(int)> m_reloadFilter;
    std::function<void(const FrameSurface&)> m_menuStripPainter;
    std::function<bool()> m_menuPopupActive;
    std::function<void(const FrameSurface&)> m_menuPopupPainter;
    platform::PixelVector m_presentCopy;  // the frame with the open pop-up, as presented
};

// Builds g_Renderer for a game area of width × height and chooses the presentation.  When frames cannot
// be shown at all the player is told, the program is shut down and the result is false.
bool CreateRenderer(int width, int height);
bool HasRenderer();
void DestroyRenderer();
// Destroys the renderer and clears the overlay hooks and display globals.
void ResetRenderer();

}  // namespace tsumugi
