/*
 * Builds the picture and scene galleries: pages of thumbnail cells plus first, previous, next,
 * last and back buttons, with one instance kept in g_Gallery. Pictures are grouped by
 * GALLERY_GROUP_SIZES in consecutive numbering, so a group's first picture is the sum of the sizes
 * before it. A picture cell opens when any picture of its group has been seen, and a scene cell
 * when its global flag is set. The constructor fills m_cells and m_texts and builds the items,
 * then LoadCellFaces cuts the open cells' faces from the page's sheet, and does so again on
 * Reload. GalleryClick either answers the script or raises the gallery again at another page.
 */
#include "screens/GalleryScreen.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "core/LayoutTables.h"
#include "core/ScenarioState.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "save/GlobalFlags.h"
#include "save/SeenPictures.h"
#include "screens/ScreenRegistry.h"
#include "screens/SheetPacking.h"

namespace tsumugi {

// The number of pictures in each group, in group order.
const std::array<uint8_t, kGalleryGroupCount> GALLERY_GROUP_SIZES = {
    3, 5,  7, 2,  2, 2, 1,  1, 1, 5,  3, 7, 8, 6, 6, 7,  6, 8, 8, 10, 6, 5, 7, 3, 9,
    7, 10, 9, 10, 3, 5, 9,  9, 8, 7,  7, 9, 5, 9, 5, 10, 9, 8, 5, 5,  6, 9, 3, 9, 10,
    8, 5,  9, 10, 8, 6, 10, 8, 6, 10, 7, 8, 3, 7, 9, 4,  4, 5, 6, 3,  4, 2, 2, 7};

namespace {

static_assert(kGalleryGroupCount == 74);

std::unique_ptr<GalleryScreen> g_Gallery;

bool ValidGroup(int group) {
    return group >= 0 && group < kGalleryGroupCount;
}

const char* SheetPrefix(GalleryKind kind) {
    return kind == GalleryKind::Pictures ? "MenuCG" : "MenuH";
}

// The count written over a picture thumbnail: mincho 18, weight 600, a pale green.
FontState CountFont() {
    FontState font;
    font.kind = 1;
    font.height = 18;
    font.weight = 600;
    font.textColour = 0xF0FFF0;
    font.shadowColour = 0x000000;
    return font;
}

// E.g. page 0 becomes 1 and page 7 becomes 3, each with a warning.
int HeldPage(int page) {
    const int held = std::clamp(page, 1, kGalleryPages);
    if (held != page)
        platform::trace::Emit("warning", {{"what", "gallery page outside 1..3, held to it"}, {"page", page}});
    return held;
}

}  // namespace

// E.g. group 2 starts at 3 + 5 = 8; an invalid group gives 0.
int GalleryGroupStart(int group) {
    if (!ValidGroup(group)) return 0;
    return std::accumulate(GALLERY_GROUP_SIZES.begin(), GALLERY_GROUP_SIZES.begin() + group, 0);
}

// after < 0 searches from the group's first picture, and after inside the group searches past it;
// any other value sets p = size and so yields -1. E.g. group 1 holds pictures 3..7, and after = 4
// checks 5, 6 and 7.
int FindNextSeenPicture(int group, int after) {
    if (!ValidGroup(group)) return -1;
    const int first = GalleryGroupStart(group);
    const int size = GALLERY_GROUP_SIZES[static_cast<size_t>(group)];
    int p = 0;
    if (after >= 0) p = after >= first && after < first + size ? after - first + 1 : size;
    for (; p < size; ++p) {
        if (IsPictureSeen(first + p)) return first + p;
    }
    return -1;
}

// Counts the seen pictures in the group; an invalid group gives 0.
int SeenInGroup(int group) {
    if (!ValidGroup(group)) return 0;
    const int first = GalleryGroupStart(group);
    int seen = 0;
    for (int p = 0; p < GALLERY_GROUP_SIZES[static_cast<size_t>(group)]; ++p)
        seen += IsPictureSeen(first + p) ? 1 : 0;
    return seen;
}

// Cell i sits at column i % kGalleryColumns and row i / kGalleryColumns, stepping 148 across and
// 116 down from (40, 40), and each cell is 140 × 105. The button indexes get their fixed places
// along the bottom; any other index gets an empty rect.
WidgetRect GalleryItemRect(int index) {
    if (index >= 0 && index < kGalleryCells)
        return {40 + (index % kGalleryColumns) * 148, 40 + (index / kGalleryColumns) * 116, 140, 105};
    switch (index) {
        case kGalleryFirstPage:
            return {40, 530, 100, 32};
        case kGalleryPreviousPage:
            return {150, 530, 100, 32};
        case kGalleryNextPage:
            return {550, 530, 100, 32};
        case kGalleryLastPage:
            return {660, 530, 100, 32};
        case kGalleryBack:
            return {330, 530, 140, 32};
        default:
            return {};
    }
}

GalleryScreen::GalleryScreen(GalleryKind kind, int page)
    : WidgetScreen(kind == GalleryKind::Pictures ? "picturegallery" : "scenegallery"),
      m_kind(kind),
      m_page(HeldPage(page)) {
    // Every cell starts locked; only entries that pass the checks below are opened.
    m_cells.fill(kLockedCell);
    const size_t p = static_cast<size_t>(m_page - 1);
    // Entries are numbered consecutively from the page's start, row by row.
    int number = g_GalleryPageStart[p];
    for (int row = 0; row < kGalleryRows; ++row) {
        int count = g_GalleryRows[p][static_cast<size_t>(row)];
        if (count > kGalleryColumns) {
            platform::trace::Emit("warning", {{"what", "gallery row longer than 5 thumbnails, held to 5"},
                                              {"page", m_page},
                                              {"row", row},
                                              {"count", count}});
            count = kGalleryColumns;
        }
        // number advances for every slot counted in the row, opened or not, so a locked entry does
        // not shift the later ones; cells past a row's count stay locked.
        for (int column = 0; column < count; ++column, ++number) {
            const int cell = row * kGalleryColumns + column;
            // Picture entries must be valid groups, and scene entries must lie below
            // kSceneTableSize.
            const bool known = kind == GalleryKind::Pictures ? ValidGroup(number) : number < kSceneTableSize;
            if (!known) {
                platform::trace::Emit("warning", {{"what", "gallery entry beyond the tables, left locked"},
                                                  {"page", m_page},
                                                  {"entry", number}});
                continue;
            }
            if (kind == GalleryKind::Pictures) {
                const int seen = SeenInGroup(number);
                // A group with nothing seen stays locked.
                if (seen == 0) continue;
                char text[16];
                // E.g. 3 seen out of 5 gives " 3/ 5".
                std::snprintf(text, sizeof text, "%2d/%2d", seen,
                              GALLERY_GROUP_SIZES[static_cast<size_t>(number)]);
                m_texts[static_cast<size_t>(cell)] = text;
            } else if (!IsGlobalFlagSet(static_cast<uint32_t>(number + 1))) {
                continue;
            }
            m_cells[static_cast<size_t>(cell)] = number;
        }
    }

    SetBacking(kind == GalleryKind::Pictures ? "MENUCG00" : "MENUH00", 0, 0, GameWidth(), GameHeight(), 0, 0);
    // E.g. page 2 of the pictures reads the sheet "MenuCG21".
    m_sheet = std::string(SheetPrefix(kind)) + std::to_string(m_page) + "1";
    // The page and back buttons come from "MENUXB"; the thumbnails from the page's own sheet.
    std::vector<WidgetRect> rects;
    std::vector<WidgetSource> sizes;
    for (int i = kGalleryFirstPage; i <= kGalleryBack; ++i)
        sizes.push_back({GalleryItemRect(i), GalleryItemRect(i)});
    // The button faces come from packing the button rectangles, in order from kGalleryFirstPage.
    const std::vector<WidgetSource> buttons = PackSheetFaces(sizes);
    std::vector<WidgetSource> sources;
    std::vector<int32_t> kinds;
    std::vector<WidgetGroup> groups;
    for (int i = 0; i <= kGalleryBack; ++i) {
        const WidgetRect r = GalleryItemRect(i);
        const bool cell = i < kGalleryCells;
        const bool open = !cell || m_cells[static_cast<size_t>(i)] != kLockedCell;
        rects.push_back(r);
        // Cells get no source here; LoadCellFaces fills in their faces from the page sheet.
        sources.push_back(cell ? WidgetSource{} : buttons[static_cast<size_t>(i - kGalleryFirstPage)]);
        // Locked cells become Empty, while the page and back buttons are always of kind Button.
        kinds.push_back(static_cast<int32_t>(open ? WidgetKind::Button : WidgetKind::Empty));
        groups.push_back({1, i});
    }
    BuildItems("MENUXB", rects, sources, kinds, groups);
    LoadCellFaces();

    const FontState font = CountFont();
    for (int i = 0; i < kGalleryCells; ++i) {
        const std::string& text = m_texts[static_cast<size_t>(i)];
        if (text.empty()) continue;
        const WidgetRect r = GalleryItemRect(i);
        TextLabel label;
        // Each count label is 64 wide and font height + 2 tall, placed 2 pixels inside its cell's
        // corner.
        label.Create(64, font.height + 2);
        label.SetPosition(r.x + 2, r.y + 2);
        label.SetText(text, font);
        m_labels.push_back(std::move(label));
    }
}

// Packs all the cell rectangles against the page sheet and loads both faces of each open cell; a
// face that fails to load is skipped and the rest still load. It does nothing without a renderer,
// and is called from the constructor and from Reload.
void GalleryScreen::LoadCellFaces() {
    if (!g_Renderer) return;
    std::vector<WidgetSource> sizes;
    for (int i = 0; i < kGalleryCells; ++i)
        sizes.push_back({GalleryItemRect(i), GalleryItemRect(i)});
    const std::vector<WidgetSource> faces = PackSheetFaces(sizes);
    bool missing = false;
    for (int i = 0; i < kGalleryCells; ++i) {
        if (m_cells[static_cast<size_t>(i)] == kLockedCell) continue;
        const WidgetRect r = GalleryItemRect(i);
        WidgetItem& item = MutableItem(i);
        for (size_t face = 0; face < 2; ++face) {
            LayerSlot& slot = item.faces[face];
            const WidgetSource& part = faces[static_cast<size_t>(i)];
            if (!LoadSheetPart(slot, m_sheet, face == 0 ? part.normal : part.second)) {
                missing = true;
                continue;
            }
            slot.SetPosition(r.x, r.y);
            slot.SetColour(0xFFFFFFFFu);
        }
    }
    // The cell stays clickable by its place; only its picture is missing.
    if (missing)
        platform::trace::Emit(
            "warning",
            {{"what", "gallery page sheet missing or too small, thumbnails left empty"}, {"file", m_sheet}});
}

int GalleryScreen::CellEntry(int cell) const {
    // Out-of-range cells read as locked.
    if (cell < 0 || cell >= kGalleryCells) return kLockedCell;
    return m_cells[static_cast<size_t>(cell)];
}

std::string GalleryScreen::CellText(int cell) const {
    if (cell < 0 || cell >= kGalleryCells) return {};
    return m_texts[static_cast<size_t>(cell)];
}

void GalleryScreen::Draw(int focusItem, int state) {
    WidgetScreen::Draw(focusItem, state);
    if (!Shown() || !g_Renderer) return;
    // The labels are drawn after the base, so they sit over the thumbnails.
    for (TextLabel& label : m_labels)
        label.Draw(g_Renderer->Target());
}

void GalleryScreen::Reload() {
    WidgetScreen::Reload();
    LoadCellFaces();
    for (TextLabel& label : m_labels)
        label.Reload();
}

GalleryScreen* ActiveGallery() {
    return g_Gallery.get();
}

void RaiseGallery(GalleryKind kind, int page) {
    TakeDownGallery();
    g_Gallery = std::make_unique<GalleryScreen>(kind, page);
    // The traced page is the held one from the constructor.
    ShowScreen(g_Gallery.get(), {{"page", g_Gallery->Page()}});
    // The thumbnail under the pointer is highlighted at once.
    int x = 0;
    int y = 0;
    platform::Sys().GetCursorPos(x, y);
    GalleryHover(x, y);
}

void TakeDownGallery() {
    if (!g_Gallery) return;
    HideScreen(g_Gallery.get());
    g_Gallery.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

bool GalleryClick(int x, int y) {
    if (!g_Gallery) return false;
    const int picked = g_Gallery->Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    if (picked < 0) return false;
    const int page = g_Gallery->Page();
    int next = page;
    switch (picked) {
        case kGalleryFirstPage:
            // First page on page 1 does nothing; Last page on the last page leaves next equal to
            // page, so nothing happens below either.
            if (page == 1) return false;
            next = 1;
            break;
        case kGalleryPreviousPage:
            // Previous and next wrap around: with three pages, next from page 3 goes to page 1.
            next = page == 1 ? kGalleryPages : page - 1;
            break;
        case kGalleryNextPage:
            next = page == kGalleryPages ? 1 : page + 1;
            break;
        case kGalleryLastPage:
            next = kGalleryPages;
            break;
        default:
            // Locked cells answer nothing, while open cells and Back store their index + 1.
            if (picked < kGalleryCells && g_Gallery->CellEntry(picked) == kLockedCell) return false;
            g_ScreenResult = static_cast<uint8_t>(picked + 1);
            return true;
    }
    // A page change returns false: the script gets no answer, only a new gallery, and Kind is read
    // before the old gallery is torn down.
    if (next != page) RaiseGallery(g_Gallery->Kind(), next);
    return false;
}

void GalleryHover(int x, int y) {
    if (g_Gallery && g_Gallery->Hover(x, y) != -1 && g_Renderer) g_Renderer->Redraw();
}

void GalleryPress(int x, int y) {
    if (g_Gallery && g_Gallery->Press(x, y) >= 0 && g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
