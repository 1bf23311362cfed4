/*
 * Builds a clickable screen from descriptor tables, tracks the pointer over it and draws it each
 * frame. BuildItems resets the items, their groups and the pointer indexes, then LoadFaces checks
 * each face rectangle against the sheet's size before cutting it. Reload repeats those loads from
 * the stored names and rectangles. Press and Click run Hover first, then HitTest; Hover may fade
 * highlights while messages are pumped, so Press, Click and FadeHighlight keep their own copy of
 * the shared alive flag and stop once the destructor has cleared it. StateOf derives each item's
 * drawn state from enabled, m_pressed, m_captured, value and m_hover, and DrawItem chooses faces
 * and colours from that state.
 */
#include "screens/WidgetScreen.h"

#include <algorithm>
#include <utility>

#include "core/Menu.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/Blend.h"
#include "gfx/BmpImage.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureSheet.h"
#include "gfx/QuadDraw.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"

namespace tsumugi {
namespace {

// A disabled button is its normal face at half brightness.
constexpr uint32_t kDisabledColour = 0xFF808080u;
// Label colour for items in the hover, pressed or checked state, picked in DrawItem.
constexpr uint32_t kHighlightedText = 0xFFFFE060u;

// The kinds whose enabled flag counts: HitTest passes over them when disabled, StateOf reports
// Disabled and EnableItem accepts only them.
bool IsButtonKind(WidgetKind kind) {
    return kind == WidgetKind::Button || kind == WidgetKind::Radio || kind == WidgetKind::TextButton;
}

bool IsSlider(WidgetKind kind) {
    return kind == WidgetKind::Slider16 || kind == WidgetKind::Slider24;
}

// Slider24 has a 24-pixel knob; every other kind gets 16, though only the two slider kinds ask.
int KnobWidth(WidgetKind kind) {
    return kind == WidgetKind::Slider24 ? 24 : 16;
}

// Both slider kinds share one name in Describe; the final return covers an enum value outside the
// listed cases.
const char* KindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Empty:
            return "empty";
        case WidgetKind::Button:
            return "button";
        case WidgetKind::Radio:
            return "radio";
        case WidgetKind::Slider16:
        case WidgetKind::Slider24:
            return "slider";
        case WidgetKind::Inert:
            return "inert";
        case WidgetKind::TextButton:
            return "text button";
        case WidgetKind::TextInput:
            return "text input";
        case WidgetKind::List:
            return "list";
        case WidgetKind::Reserved:
            return "reserved";
        case WidgetKind::TextBlock:
            return "text block";
        case WidgetKind::TextLine:
            return "text line";
    }
    return "unknown";
}

// Loads the part `rect` of `sheet` into `slot`; false (the slot left empty) when nothing was built.
bool LoadPart(LayerSlot& slot, std::string_view sheet, const WidgetRect& rect) {
    // Returns false before cutting anything, and the slot is not touched here, so SetBacking and
    // LoadFaces clear it themselves beforehand.
    if (!g_Renderer || rect.Empty()) return false;
    PictureSheet cutter(g_Renderer->Pictures());
    const int built = cutter.LoadPictureRect(MakePicturePath(sheet), rect.x, rect.y, rect.width, rect.height);
    // A negative result is a failure; a result of 1 loads the cut as masked, any other
    // non-negative result as plain.
    if (built < 0) return false;
    return built == 1 ? slot.LoadMasked(cutter.Result()) : slot.LoadPlain(cutter.Result());
}

// The size of a sheet picture, or nothing when it cannot be loaded.
std::optional<std::pair<int, int>> SheetSize(std::string_view sheet) {
    if (!g_Renderer) return std::nullopt;
    PictureSheet cutter(g_Renderer->Pictures());
    const WholePicture whole = cutter.LoadWholePicture(MakePicturePath(sheet));
    if (whole.bytes.empty()) return std::nullopt;
    const auto view = PictureView::Parse(whole.bytes);
    if (!view) return std::nullopt;
    return std::make_pair(view->colour.width, view->colour.height);
}

// The sums are taken in 64 bits so that a huge x or width cannot wrap; x 10, width 20 fits a sheet
// 30 wide but not one 29 wide.
bool Inside(const WidgetRect& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && static_cast<int64_t>(r.x) + r.width <= width &&
           static_cast<int64_t>(r.y) + r.height <= height;
}

// The picture path is turned from Shift-JIS into UTF-8 for the trace.
void WarnScreen(const std::string& what, std::string_view picture) {
    platform::trace::Emit("warning",
                          {{"what", what}, {"file", platform::SjisToUtf8(MakePicturePath(picture))}});
}

}  // namespace

bool LoadSheetPart(LayerSlot& slot, std::string_view sheet, const WidgetRect& rect) {
    return LoadPart(slot, sheet, rect);
}

// Example: picture 100 wide, partX 0.5, scaleX 2 gives halfW = 100 × 0.5 × 2 / 2 = 50, so the quad
// spans the centre ±50 while u runs from 25/tw to 75/tw.
void DrawCentredPart(const LayerSlot& slot, const FrameSurface& target, uint32_t colour, float partX,
                     float partY, float scaleX, float scaleY) {
    const Texture* texture = slot.GetTexture();
    // A zero texture size would divide by zero below, so nothing is drawn then.
    if (!texture || slot.TextureWidth() <= 0 || slot.TextureHeight() <= 0) return;
    const auto at = slot.DrawPosition();
    const float w = static_cast<float>(slot.PictureWidth());
    const float h = static_cast<float>(slot.PictureHeight());
    const float cx = at[0] + w / 2, cy = at[1] + h / 2;
    const float halfW = w * partX * scaleX / 2, halfH = h * partY * scaleY / 2;
    Quad quad = QuadTemplate();
    SetRect(quad, cx - halfW, cy - halfH, cx + halfW, cy + halfH);
    SetDiffuse(quad, colour);
    const float tw = static_cast<float>(slot.TextureWidth()), th = static_cast<float>(slot.TextureHeight());
    // Texture coordinates are divided by the texture size, which may be larger than the picture;
    // partX 1 gives u0 = 0 and u1 = w / tw.
    const float u0 = w * (1 - partX) / 2 / tw, u1 = w * (1 + partX) / 2 / tw;
    const float v0 = h * (1 - partY) / 2 / th, v1 = h * (1 + partY) / 2 / th;
    // Strip order: lower left, upper left, lower right, upper right.
    quad[0].u = u0, quad[0].v = v1;
    quad[1].u = u0, quad[1].v = v0;
    quad[2].u = u1, quad[2].v = v1;
    quad[3].u = u1, quad[3].v = v0;
    DrawQuad(target, quad, texture);
}

const char* WidgetStateName(WidgetState state) {
    switch (state) {
        case WidgetState::Normal:
            return "normal";
        case WidgetState::Hover:
            return "hover";
        case WidgetState::Pressed:
            return "pressed";
        case WidgetState::Checked:
            return "checked";
        case WidgetState::Disabled:
            return "disabled";
    }
    // Reached only by a value outside the listed states.
    return "normal";
}

// Kind 3 is refused here as well as in BuildItems.
bool IsKnownWidgetKind(int32_t kind) {
    return (kind >= 0 && kind <= 2) || (kind >= 4 && kind <= 12);
}

WidgetScreen::WidgetScreen(std::string name) : m_name(std::move(name)) {
    // No menu command while a screen is being put up; the state it opens in enables what it allows
    // when the menus are next refreshed (the battle's action panel keeps its menu save that way).
    GreyAllMenus();
}

// The flag is cleared first, so a fade still running lower on the stack sees that the screen is
// gone.
WidgetScreen::~WidgetScreen() {
    *m_alive = false;
    ForgetOpenScreen(this);
}

// Name and rectangles are stored before loading so that Reload can retry even after a failed load;
// the source part takes the same width and height as the placed backing.
void WidgetScreen::SetBacking(std::string_view picture, int x, int y, int w, int h, int srcX, int srcY) {
    m_backingName = std::string(picture);
    m_backingRect = {x, y, w, h};
    m_backingSource = {srcX, srcY, w, h};
    // Cleared first so that a failed load leaves no stale backing behind.
    m_backing.Clear();
    // Without a renderer nothing is loaded and no warning is given.
    if (!g_Renderer) return;
    if (!LoadPart(m_backing, picture, m_backingSource)) {
        WarnScreen("screen backing picture missing or unusable, the screen has none", picture);
        return;
    }
    m_backing.SetPosition(x, y);
    m_backing.SetColour(kOpaqueWhite);
}

void WidgetScreen::BuildItems(std::string_view sheet, std::span<const WidgetRect> rects,
                              std::span<const WidgetSource> sources, std::span<const int32_t> kinds,
                              std::span<const WidgetGroup> groups) {
    m_sheet = std::string(sheet);
    m_items.clear();
    // One item per kind; rows missing from the shorter rects or sources tables keep zero
    // rectangles, which never hit and have no face.
    m_items.resize(kinds.size());
    m_sources.assign(kinds.size(), WidgetSource{});
    // Old indexes could point past the new list, so all three are reset.
    m_hover = m_captured = m_pressed = -1;
    for (size_t i = 0; i < kinds.size(); ++i) {
        WidgetItem& item = m_items[i];
        if (i < rects.size()) item.rect = rects[i];
        if (i < sources.size()) m_sources[i] = sources[i];
        // Kind 3 and unknown values leave the item Empty; HitTest then passes over it.
        if (IsKnownWidgetKind(kinds[i]) && kinds[i] != 3) {
            item.kind = static_cast<WidgetKind>(kinds[i]);
        } else {
            platform::trace::Emit("warning", {{"what", "unknown widget kind, the item is left empty"},
                                              {"screen", m_name},
                                              {"widget", i},
                                              {"kind", kinds[i]}});
        }
        // Every item starts as a group of one, which the group table below may widen.
        item.groupFirst = static_cast<int32_t>(i);
        item.groupSize = 1;
    }
    // Groups in item order; an item no group lists keeps a group of its own.
    const int count = Count();
    for (const WidgetGroup& g : groups) {
        // A group is refused when its first item lies outside the list or its size is below 1. An
        // overlong one is cut at the list's end: with 5 items, first 3 and size 4 give groupSize
        // 2.
        if (g.first < 0 || g.first >= count || g.size < 1) {
            platform::trace::Emit("warning", {{"what", "widget group outside the item list, passed over"},
                                              {"screen", m_name},
                                              {"first", g.first},
                                              {"size", g.size}});
            continue;
        }
        const int last = std::min(count, g.first + g.size);
        // Only the first item holds the size; the others get 0 and are reached through groupFirst.
        // A later group that overlaps rewrites groupFirst of the items it covers.
        m_items[static_cast<size_t>(g.first)].groupSize = last - g.first;
        for (int i = g.first; i < last; ++i) {
            m_items[static_cast<size_t>(i)].groupFirst = g.first;
            if (i != g.first) m_items[static_cast<size_t>(i)].groupSize = 0;
        }
    }
    LoadFaces();
}

void WidgetScreen::LoadFaces() {
    // With no renderer or no sheet name the faces are left as they are.
    if (!g_Renderer || m_sheet.empty()) return;
    const auto size = SheetSize(m_sheet);
    bool anyFace = false;
    // The warning is given only when some item asks for a face at all.
    for (const WidgetSource& s : m_sources)
        anyFace = anyFace || !s.normal.Empty() || !s.second.Empty();
    // Returning here skips the per-item clearing, so the slots keep whatever they held before.
    if (!size) {
        if (anyFace) WarnScreen("widget sheet missing or unusable, the widgets have no faces", m_sheet);
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        WidgetItem& item = m_items[static_cast<size_t>(i)];
        const WidgetSource& s = m_sources[static_cast<size_t>(i)];
        const std::array<const WidgetRect*, 2> parts = {&s.normal, &s.second};
        for (size_t face = 0; face < parts.size(); ++face) {
            LayerSlot& slot = item.faces[face];
            // Each slot is cleared first so that a face that now fails, for example on Reload, is
            // left empty instead of stale.
            slot.Clear();
            const WidgetRect& part = *parts[face];
            if (part.Empty()) continue;
            if (!Inside(part, size->first, size->second)) {
                platform::trace::Emit("warning",
                                      {{"what", "widget face outside its sheet, the face is left empty"},
                                       {"screen", m_name},
                                       {"widget", i},
                                       {"file", platform::SjisToUtf8(MakePicturePath(m_sheet))},
                                       {"rect", {part.x, part.y, part.width, part.height}},
                                       {"sheet", {size->first, size->second}}});
                continue;
            }
            if (!LoadPart(slot, m_sheet, part)) continue;
            // The face is placed at the item's rectangle on screen, not at its place in the sheet.
            slot.SetPosition(item.rect.x, item.rect.y);
            slot.SetColour(kOpaqueWhite);
        }
    }
}

void WidgetScreen::SetItemText(int index, std::string_view text, const FontState& font) {
    if (!ValidIndex(index)) return;
    WidgetItem& item = MutableItem(index);
    // The label is set whatever the item's kind.
    item.hasLabel = true;
    // The text stands vertically centred in the item, eight pixels from its left edge; the label is two
    // pixels taller than the font for the drop shadow.
    const int labelHeight = std::clamp(font.height + 2, 1, std::max(1, item.rect.height));
    // The label is 8 pixels narrower than the item but at least 1 wide.
    item.label.Create(std::max(1, item.rect.width - 8), labelHeight);
    item.label.SetPosition(item.rect.x + 8, item.rect.y + std::max(0, (item.rect.height - labelHeight) / 2));
    item.label.SetText(text, font);
}

void WidgetScreen::SetSliderRange(int index, int range) {
    if (!ValidIndex(index)) return;
    WidgetItem& item = MutableItem(index);
    // A negative range becomes 0, and the current value is held to the new range.
    item.range = std::max(0, range);
    item.value = std::clamp(item.value, 0, item.range);
}

bool WidgetScreen::AddExtraSprite(std::string_view picture, int x, int y) {
    // Refused at the limit before anything is loaded.
    if (static_cast<int>(m_extras.size()) >= kMaxExtraSprites) return false;
    Extra extra;
    extra.name = std::string(picture);
    extra.x = x;
    extra.y = y;
    // The entry is kept even when the picture fails to load, so it still counts against the limit
    // and Reload can try it again.
    if (g_Renderer && g_Renderer->LoadIntoSlot(extra.slot, MakePicturePath(picture), true)) {
        extra.slot.SetPosition(x, y);
        extra.slot.SetColour(kOpaqueWhite);
    } else if (g_Renderer) {
        WarnScreen("screen picture missing", picture);
    }
    m_extras.push_back(std::move(extra));
    return true;
}

// Items are tried in index order, so where rectangles overlap the lower index wins; the enabled
// flag is checked only for button kinds.
int WidgetScreen::HitTest(int x, int y) const {
    for (int i = 0; i < Count(); ++i) {
        const WidgetItem& item = m_items[static_cast<size_t>(i)];
        if (item.kind == WidgetKind::Empty) continue;
        if (IsButtonKind(item.kind) && !item.enabled) continue;
        if (item.rect.Contains(x, y)) return i;
    }
    return -1;
}

// The result is rounded to the nearest value. Example: Slider16 100 + 16 wide with range 100 gives
// span 100; a pointer 58 right of the item gives position 50 and (5000 + 50) / 100 = 50.
int WidgetScreen::SliderValueAt(const WidgetItem& item, int x) {
    const int knob = KnobWidth(item.kind);
    const int64_t span = static_cast<int64_t>(item.rect.width) - knob;
    // A track no wider than its knob, or a zero range, always gives 0.
    if (span <= 0 || item.range <= 0) return 0;
    // A pointer beyond either end of the track clamps to 0 or to the span.
    const int64_t position = std::clamp<int64_t>(static_cast<int64_t>(x) - item.rect.x - knob / 2, 0, span);
    return static_cast<int>((position * item.range + span / 2) / span);
}

// The value is -1 for an index outside the list, for example when the hover left every item.
void WidgetScreen::TraceWidget(const char* what, int index) const {
    platform::trace::Emit("widget", {{"what", what},
                                     {"screen", m_name},
                                     {"widget", index},
                                     {"value", ValidIndex(index) ? GetItemValue(index) : -1}});
}

int WidgetScreen::Hover(int x, int y) {
    // Guards against re-entry: a Hover reached through messages pumped during a fade returns -1 at
    // once.
    if (m_busy) return -1;
    m_busy = true;
    int result = -1;
    // A captured slider follows x only; the hover does not move while it is captured.
    if (ValidIndex(m_captured)) {
        WidgetItem& item = MutableItem(m_captured);
        const int value = SliderValueAt(item, x);
        if (value != item.value) {
            item.value = value;
            TraceWidget("drag", m_captured);
        }
        // The captured index is returned even when the value did not change.
        result = m_captured;
    } else {
        int hit = HitTest(x, y);
        // A selected radio button takes no highlight.
        if (hit >= 0 && m_items[static_cast<size_t>(hit)].kind == WidgetKind::Radio &&
            m_items[static_cast<size_t>(hit)].value == 1)
            hit = -1;
        // When the hovered item is unchanged the result stays -1.
        if (hit != m_hover) {
            const int previous = m_hover;
            // Read before the fades, so the check below reflects the setting in force when they
            // ran.
            const bool fading = g_Renderer && Option(OptionKey::OVERLAP) > 0;
            // If the screen was destroyed during the fade this returns without touching any
            // member.
            if (IsFadingKind(previous) && !FadeHighlight(previous, 3, 0)) return -1;
            m_hover = hit;
            TraceWidget("hover", hit);
            if (IsFadingKind(hit) && !FadeHighlight(hit, 0, 3)) return -1;
            result = hit;
            // The pointer may have moved on while the highlights faded.
            if (fading && (IsFadingKind(previous) || IsFadingKind(hit))) {
                int px = x, py = y;
                platform::Sys().GetCursorPos(px, py);
                result = HitTest(px, py);
            }
        }
    }
    m_busy = false;
    return result;
}

// Example: OVERLAP 40 with from 0 and to 3 sets quarters 0, 1, 2 and 3, redrawing and waiting 40 ×
// 10 / 100 = 4 each time.
bool WidgetScreen::FadeHighlight(int index, int from, int to) {
    const int32_t overlap = g_Renderer ? Option(OptionKey::OVERLAP) : 0;
    if (overlap <= 0) {
        MutableItem(index).highlight = to;
        return true;
    }
    // The local copy keeps the flag readable after the screen itself has been destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    const int step = from < to ? 1 : -1;
    for (int quarter = from;; quarter += step) {
        MutableItem(index).highlight = quarter;
        g_Renderer->Redraw();
        TimedWait(0, static_cast<uint32_t>(overlap) * 10u / 100u);
        TimedWait(1, 0);
        // Checked before the item is touched again, since the pumped messages may have destroyed
        // the screen.
        if (!*alive) return false;
        // The step reaching `to` is drawn too; from equal to to draws a single step.
        if (quarter == to) break;
    }
    return true;
}

int WidgetScreen::Press(int x, int y) {
    // The hover's fades pump messages: a click among them may have closed the screen.
    const std::shared_ptr<bool> alive = m_alive;
    Hover(x, y);
    if (!*alive) return -1;
    // Hit-tested afresh, because Hover may have returned a captured slider or the item under the
    // live cursor.
    const int hit = HitTest(x, y);
    if (hit < 0) return -1;
    WidgetItem& item = MutableItem(hit);
    // The slider takes its value at the press and stays captured, so later Hover calls drag it.
    if (IsSlider(item.kind)) {
        item.value = SliderValueAt(item, x);
        m_captured = hit;
    } else if (IsButtonKind(item.kind)) {
        m_pressed = hit;
    } else {
        // Other kinds are neither pressed nor traced.
        return -1;
    }
    TraceWidget("press", hit);
    return hit;
}

int WidgetScreen::Click(int x, int y) {
    const std::shared_ptr<bool> alive = m_alive;
    Hover(x, y);
    if (!*alive) return -1;
    // The pressed look ends on every release, even one off every item.
    m_pressed = -1;
    // A captured slider is released at the pointer's value wherever the pointer is, even outside
    // its rectangle.
    if (ValidIndex(m_captured)) {
        const int index = m_captured;
        m_captured = -1;
        WidgetItem& item = MutableItem(index);
        item.value = SliderValueAt(item, x);
        TraceWidget("release", index);
        return index;
    }
    const int hit = HitTest(x, y);
    if (hit < 0) return -1;
    WidgetItem& item = MutableItem(hit);
    int result = -1;
    switch (item.kind) {
        case WidgetKind::Radio:
            // Clicking the already selected radio does nothing and is not traced.
            if (item.value == 1) return -1;
            SelectRadio(hit);
            // The hover is dropped because a selected radio takes no highlight.
            if (m_hover == hit) m_hover = -1;
            result = hit;
            break;
        case WidgetKind::Slider16:
        case WidgetKind::Slider24:
            item.value = SliderValueAt(item, x);
            result = hit;
            break;
        // Every kind not listed, Reserved included, goes to the default case and returns its
        // index.
        case WidgetKind::Empty:
        case WidgetKind::Inert:
        case WidgetKind::TextInput:
        case WidgetKind::List:
            return -1;
        default:
            result = hit;
            break;
    }
    TraceWidget("pick", result);
    return result;
}

// Every radio in the chosen item's group is cleared before the chosen one is set; a groupFirst
// outside the list counts as a group of one.
void WidgetScreen::SelectRadio(int index) {
    const WidgetItem& chosen = m_items[static_cast<size_t>(index)];
    const int first = chosen.groupFirst;
    const int size = ValidIndex(first) ? std::max(1, m_items[static_cast<size_t>(first)].groupSize) : 1;
    // Bounded by Count as well in case a group's stored size runs past the list.
    for (int i = first; i < first + size && i < Count(); ++i) {
        WidgetItem& item = MutableItem(i);
        if (item.kind == WidgetKind::Radio) item.value = 0;
    }
    MutableItem(index).value = 1;
}

void WidgetScreen::SetItemValue(int index, int value) {
    if (!ValidIndex(index)) return;
    WidgetItem& item = MutableItem(index);
    switch (item.kind) {
        case WidgetKind::Button:
        case WidgetKind::TextButton:
            // Any value other than -1 marks the button, 0 included.
            item.value = value == -1 ? 0 : 1;
            break;
        case WidgetKind::Radio: {
            if (value == 1) {
                SelectRadio(index);
                break;
            }
            // A radio value other than 1 changes no selection: -1 disables every item of the group
            // and any other value enables them, whatever their kind.
            const int first = item.groupFirst;
            const int size =
                ValidIndex(first) ? std::max(1, m_items[static_cast<size_t>(first)].groupSize) : 1;
            for (int i = first; i < first + size && i < Count(); ++i)
                MutableItem(i).enabled = value != -1;
            break;
        }
        case WidgetKind::Slider16:
        case WidgetKind::Slider24:
            item.value = std::clamp(value, 0, item.range);
            break;
        // The other kinds store the value as given.
        default:
            item.value = value;
            break;
    }
}

void WidgetScreen::EnableItem(int index, bool enabled) {
    // Only button kinds can be enabled or disabled; other indexes are ignored.
    if (!ValidIndex(index) || !IsButtonKind(Item(index).kind)) return;
    MutableItem(index).enabled = enabled;
    // Disabling the hovered item drops its hover and highlight at once, without a fade.
    if (!enabled && m_hover == index) {
        m_hover = -1;
        MutableItem(index).highlight = 0;
    }
}

int WidgetScreen::GetItemValue(int index) const {
    return ValidIndex(index) ? Item(index).value : -1;
}

// The first matching case wins: disabled, then pressed or captured, then checked (radio or button
// with value 1), then hover, then normal. A text button with value 1 is therefore not reported as
// Checked.
WidgetState WidgetScreen::StateOf(int index) const {
    if (!ValidIndex(index)) return WidgetState::Normal;
    const WidgetItem& item = Item(index);
    if (IsButtonKind(item.kind) && !item.enabled) return WidgetState::Disabled;
    if (index == m_pressed || index == m_captured) return WidgetState::Pressed;
    if ((item.kind == WidgetKind::Radio || item.kind == WidgetKind::Button) && item.value == 1)
        return WidgetState::Checked;
    // Only the kinds with a highlighted face show the pointer over them.
    if (index == m_hover && IsButtonKind(item.kind)) return WidgetState::Hover;
    return WidgetState::Normal;
}

nlohmann::ordered_json WidgetScreen::Describe() const {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int i = 0; i < Count(); ++i) {
        const WidgetItem& item = Item(i);
        nlohmann::ordered_json j = {{"index", i},
                                    {"kind", KindName(item.kind)},
                                    {"x", item.rect.x},
                                    {"y", item.rect.y},
                                    {"width", item.rect.width},
                                    {"height", item.rect.height},
                                    {"state", WidgetStateName(StateOf(i))},
                                    {"value", item.value},
                                    {"highlight", item.highlight}};
        if (item.hasLabel) j["text"] = platform::SjisToUtf8(item.label.Text());
        items.push_back(std::move(j));
    }
    // The document holds the screen's name, whether it is shown, the hover index and one entry per
    // item.
    return {{"name", m_name}, {"shown", m_shown}, {"hover", m_hover}, {"widgets", std::move(items)}};
}

void WidgetScreen::DrawBacking(const FrameSurface& target) {
    m_backing.DrawIfVisible(target);
}

void WidgetScreen::DrawItem(int index, const FrameSurface& target) {
    WidgetItem& item = MutableItem(index);
    const WidgetState state = StateOf(index);
    // Every colour below is taken through the screen's face colour (a fade-in in progress).
    const uint32_t tint = m_faceColour;
    const auto tinted = [tint](uint32_t colour) { return blend::Modulate(colour, tint); };
    if (IsSlider(item.kind)) {
        // The track and the knob are drawn only when their own colour is non-zero, each modulated
        // by that colour and the face colour.
        if (item.faces[0].Colour() != 0) item.faces[0].Draw(target, tinted(item.faces[0].Colour()));
        LayerSlot& knob = item.faces[1];
        const int knobWidth = KnobWidth(item.kind);
        const int span = std::max(0, item.rect.width - knobWidth);
        // Example: an item 116 wide with a 16-pixel knob, range 100 and value 50 puts the knob 50
        // pixels in, the inverse of SliderValueAt; the knob's position is set on every draw.
        const int offset =
            item.range > 0 ? static_cast<int>(static_cast<int64_t>(item.value) * span / item.range) : 0;
        knob.SetPosition(item.rect.x + offset, item.rect.y);
        if (knob.Colour() != 0) knob.Draw(target, tinted(knob.Colour()));
        return;
    }
    if (item.kind == WidgetKind::Button || item.kind == WidgetKind::Radio) {
        // The highlighted face over the normal one, as strong as the highlight's quarters; pressed and
        // checked buttons show it whole.
        const bool whole = state == WidgetState::Pressed || state == WidgetState::Checked;
        // A disabled button shows no highlighted face at all; otherwise the stored highlight
        // quarters are used.
        const int quarters = whole ? 4 : (state == WidgetState::Disabled ? 0 : item.highlight);
        if (item.faces[0].HasTexture())
            item.faces[0].Draw(target,
                               tinted(state == WidgetState::Disabled ? kDisabledColour : kOpaqueWhite));
        if (quarters > 0 && item.faces[1].HasTexture())
            item.faces[1].Draw(target,
                               tinted((static_cast<uint32_t>(quarters * 255 / 4) << 24) | 0x00FFFFFFu));
        return;
    }
    // The remaining kinds swap to the second face when hovered, pressed or checked, if they have
    // one.
    const bool second =
        state == WidgetState::Hover || state == WidgetState::Pressed || state == WidgetState::Checked;
    LayerSlot& face = item.faces[second && item.faces[1].HasTexture() ? 1 : 0];
    if (face.HasTexture())
        face.Draw(target, tinted(state == WidgetState::Disabled ? kDisabledColour : kOpaqueWhite));
    // A label over a highlighted item is tinted warm, so that the highlight shows also where the
    // sheet's second face is the same picture as the first (the choice panel's faces).
    if (item.hasLabel)
        item.label.Draw(target, tinted(state == WidgetState::Disabled ? kDisabledColour
                                       : second                       ? kHighlightedText
                                                                      : kOpaqueWhite));
}

// The item's state and the face colour are both ignored; the face and label draw opaque white.
void WidgetScreen::DrawItemGrown(int index, const FrameSurface& target, float fx, float fy) {
    if (!ValidIndex(index)) return;
    WidgetItem& item = MutableItem(index);
    if (item.faces[0].HasTexture()) DrawCentredPart(item.faces[0], target, kOpaqueWhite, 1, 1, fx, fy);
    if (item.hasLabel) item.label.DrawCentredPart(target, kOpaqueWhite, fx, fy);
}

// Both parameters are unused; nothing is drawn while the screen is hidden or without a renderer.
void WidgetScreen::Draw(int /*focusItem*/, int /*state*/) {
    if (!m_shown || !g_Renderer) return;
    const FrameSurface& target = g_Renderer->Target();
    DrawBacking(target);
    for (int i = 0; i < Count(); ++i)
        DrawItem(i, target);
    for (Extra& extra : m_extras)
        extra.slot.DrawIfVisible(target);
}

void WidgetScreen::Reload() {
    if (!g_Renderer) return;
    // The backing is placed again only when the load succeeds; a failure here gives no warning.
    if (!m_backingName.empty() && LoadPart(m_backing, m_backingName, m_backingSource)) {
        m_backing.SetPosition(m_backingRect.x, m_backingRect.y);
        m_backing.SetColour(kOpaqueWhite);
    }
    LoadFaces();
    for (WidgetItem& item : m_items) {
        if (item.hasLabel) item.label.Reload();
    }
    for (Extra& extra : m_extras) {
        // Extra sprites are reloaded from their stored names and positions; a failure leaves that
        // slot as the load left it, without a warning.
        if (g_Renderer->LoadIntoSlot(extra.slot, MakePicturePath(extra.name), true)) {
            extra.slot.SetPosition(extra.x, extra.y);
            extra.slot.SetColour(kOpaqueWhite);
        }
    }
}

// The bounds are the backing's placed rectangle, even when its picture failed to load.
OverlayBounds WidgetScreen::Bounds() const {
    return {m_backingRect.x, m_backingRect.y, m_backingRect.width, m_backingRect.height};
}

}  // namespace tsumugi
