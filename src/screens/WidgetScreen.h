// WidgetScreen: the base of every screen the player clicks on — one backing picture and a list of
// widgets whose faces are cut from one sheet picture, built from descriptor tables.  It hit-tests the
// pointer, keeps the highlight, the pressed button and the dragged slider, and draws itself as an
// overlay of the renderer (backing, items in index order, extra sprites), so that every back-end shows
// the same frame.
//
// Widget kinds (WidgetKind) and their states: a button, radio button or text button is normal, hover,
// pressed, checked (selected radio, marked button) or disabled; a disabled button is passed over by the
// hit test.  Sliders map the pointer onto 0..range along their track.  Indexes outside the item list
// are ignored by every operation.  Pointer events are traced as `widget` events (hover, press, release,
// pick) with the screen's name.
//
// Pictures are untrusted: a missing backing or sheet, or a face that lies outside its sheet, is
// reported as a `warning` and leaves that picture empty; the item stays clickable by its rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/LayerSlot.h"
#include "gfx/Overlay.h"
#include "screens/TextLabel.h"

namespace tsumugi {

enum class WidgetKind : int32_t {
    Empty = 0,
    Button = 1,
    Radio = 2,
    Slider16 = 4,  // knob 16 pixels wide
    Slider24 = 5,  // knob 24 pixels wide
    Inert = 6,
    TextButton = 7,
    TextInput = 8,
    List = 9,
    Reserved = 10,
    TextBlock = 11,
    TextLine = 12,
};

struct WidgetRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool Contains(int px, int py) const {
        return width > 0 && height > 0 && px >= x && py >= y && static_cast<int64_t>(px) - x < width &&
               static_cast<int64_t>(py) - y < height;
    }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Where an item's two pictures lie in the sheet: the normal face, and the second face (highlighted
// button, slider knob).  An empty rectangle means no picture.
struct WidgetSource {
    WidgetRect normal;
    WidgetRect second;
};

// One radio group: its size and the index of its first item.
struct WidgetGroup {
    int32_t size = 1;
    int32_t first = 0;
};

// Draws the centred part (partX × partY of its width and height) of a slot's picture, scaled by
// (scaleX, scaleY) about the centre of where the slot draws it whole.  The growing items of the choice
// panel draw with it.
void DrawCentredPart(const LayerSlot& slot, const FrameSurface& target, uint32_t colour, float partX,
                     float partY, float scaleX, float scaleY);

// Loads the part `rect` of the picture `sheet` into `slot` (masked when the picture carries a mask);
// false, the slot left empty, without a renderer or when the part cannot be had.
bool LoadSheetPart(LayerSlot& slot, std::string_view sheet, const WidgetRect& rect);

enum class WidgetState { Normal, Hover, Pressed, Checked, Disabled };
const char* WidgetStateName(WidgetState state);
bool IsKnownWidgetKind(int32_t kind);

struct WidgetItem {
    WidgetRect rect;
    WidgetKind kind = WidgetKind::Empty;
    int32_t value = 0;       // buttons 0/1 (marked), radio 1 when selected, sliders their value
    int32_t groupSize = 0;   // on the first item of a group: the group's size
    int32_t groupFirst = 0;  // the group's first item
    int32_t range = 100;     // sliders: the value at the far end of the track
    bool enabled = true;
    int32_t highlight = 0;  // buttons and radio buttons: quarters of the highlighted face shown (0..4)
    std::array<LayerSlot, 2> faces;  // normal and second face
    bool hasLabel = false;
    TextLabel label;
};

constexpr int kMaxExtraSprites = 16;

class WidgetScreen : public Overlay {
  public:
    // `name` says which screen this is in trace events and state dumps.
    explicit WidgetScreen(std::string name);
    ~WidgetScreen() override;
    WidgetScreen(const WidgetScreen&) = delete;
    WidgetScreen& operator=(const WidgetScreen&) = delete;

    const std::string& Name() const { return m_name; }

    // --- Building.
    // The part (srcX, srcY, w, h) of `picture` as the backing at (x, y).  A picture that cannot be had
    // leaves the screen without a backing (a `warning`).
    void SetBacking(std::string_view picture, int x, int y, int w, int h, int srcX, int srcY);
    // Builds `kinds.size()` items: rectangles, source rectangles and kinds per row (missing rows of the
    // shorter tables count as empty), groups as (size, first) pairs.  Faces are cut from `sheet` when a
    // renderer exists.  An unknown kind makes the item empty (a `warning`).
    void BuildItems(std::string_view sheet, std::span<const WidgetRect> rects,
                    std::span<const WidgetSource> sources, std::span<const int32_t> kinds,
                    std::span<const WidgetGroup> groups);
    // A text label of the item's size over a text button, text block or text line.
    void SetItemText(int index, std::string_view text, const FontState& font);
    void SetSliderRange(int index, int range);
    // Adds a picture shown and hidden with the screen (at most kMaxExtraSprites; more are refused).
    bool AddExtraSprite(std::string_view picture, int x, int y);

    // --- Pointer.
    // The first item in index order whose rectangle holds the point, passing over empty and disabled
    // items; -1 for none.
    int HitTest(int x, int y) const;
    // The pointer moved: a captured slider follows it (its index is returned); otherwise the hover
    // moves to the item under the point (a selected radio is not hovered).  -1 when nothing changed.
    // With a renderer and OVERLAP above 0 the highlight of a button or radio button fades out from the
    // item left and then into the item entered, in four steps of OVERLAP × 10 / 100 ms each (3/4 of
    // the highlighted face at most); the item under the pointer once the fades are over is returned.
    int Hover(int x, int y);
    // True while a fade of Hover runs or the screen's faces fade in (their message pumping may bring
    // other input meanwhile; the engine is not yet waiting for the player).
    bool Busy() const { return m_busy || m_fadingIn; }
    void SetFadingIn(bool fading) { m_fadingIn = fading; }
    // The left button went down: a slider takes the pointer's value and is captured for dragging; a
    // button under the point shows pressed.  The index, or -1.
    int Press(int x, int y);
    // The left button came up (a click): a captured slider is released at the pointer's value and
    // returned; otherwise the item under the point by kind — buttons, text buttons, text blocks and
    // lines return their index, a radio selects itself (an already selected one returns -1), a slider
    // sets its value, inert, input and list items return -1.
    int Click(int x, int y);

    // --- Values.
    // Buttons: -1 clears the mark, else marks; radio: 1 selects it within its group, 0 or 1 enables and
    // -1 disables the whole group otherwise; sliders: the value, held to 0..range.
    void SetItemValue(int index, int value);
    void EnableItem(int index, bool enabled);
    // The value, -1 for an index outside the list.
    int GetItemValue(int index) const;
    WidgetState StateOf(int index) const;
    // A slider's value for a pointer at x (the knob's centre follows the pointer along the track).
    static int SliderValueAt(const WidgetItem& item, int x);

    // A colour every face and label is modulated with (opaque white: as the sheet draws them); the
    // menus' fade-in steps through its colours.
    void SetFaceColour(uint32_t colour) { m_faceColour = colour; }
    uint32_t FaceColour() const { return m_faceColour; }
    // Cleared when the screen is destroyed: a wait that pumps messages learns through it that the
    // screen is gone.
    std::weak_ptr<bool> AliveToken() const { return m_alive; }

    int Count() const { return static_cast<int>(m_items.size()); }
    const WidgetItem& Item(int index) const { return m_items[static_cast<size_t>(index)]; }
    int HoverIndex() const { return m_hover; }
    int Captured() const { return m_captured; }
    bool Shown() const { return m_shown; }
    void Show(bool shown) { m_shown = shown; }

    // The screen for the state dump: name, items with kind, place, state, value and text.
    nlohmann::ordered_json Describe() const;

    // --- Overlay.
    void Draw(int focusItem, int state) override;
    void Reload() override;
    OverlayBounds Bounds() const override;

  protected:
    WidgetItem& MutableItem(int index) { return m_items[static_cast<size_t>(index)]; }
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    // Draws one item whole in its current state.
    void DrawItem(int index, const FrameSurface& target);
    // Draws one item in its normal state grown to (fx, fy) of its size about its centre: the face
    // scaled, the label's centred part revealed.
    void DrawItemGrown(int index, const FrameSurface& target, float fx, float fy);
    void DrawBacking(const FrameSurface& target);
    void TraceWidget(const char* what, int index) const;

  private:
    // Fades item `index`'s highlight through the quarters from..to, redrawing after each; false when the
    // screen was destroyed meanwhile (then nothing of it may be touched).
    bool FadeHighlight(int index, int from, int to);
    // Buttons and radio buttons fade their highlight; the other kinds change at once.
    bool IsFadingKind(int index) const {
        return ValidIndex(index) &&
               (Item(index).kind == WidgetKind::Button || Item(index).kind == WidgetKind::Radio);
    }
    void LoadFaces();
    void SelectRadio(int index);

    std::string m_name;
    // Cleared by the destructor: a fade that pumps messages learns through it that the screen is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<WidgetItem> m_items;
    std::vector<WidgetSource> m_sources;
    int m_hover = -1;
    int m_captured = -1;
    int m_pressed = -1;
    bool m_busy = false;
    bool m_fadingIn = false;
    bool m_shown = true;
    uint32_t m_faceColour = 0xFFFFFFFFu;
    WidgetRect m_backingRect;
    WidgetRect m_backingSource;
    std::string m_backingName;
    LayerSlot m_backing;
    std::string m_sheet;
    struct Extra {
        std::string name;
        int x = 0;
        int y = 0;
        LayerSlot slot;
    };
    std::vector<Extra> m_extras;
};

}  // namespace tsumugi
