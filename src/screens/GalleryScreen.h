// The picture gallery (AppState 5) and the scene gallery (AppState 7) of the extras: pages of up to
// four rows of five thumbnails over a backing, with page buttons.  The row counts and the first group
// of each page come from the layout tables the scenario sets (galleryrows); every thumbnail of the
// picture gallery stands for a group of event pictures and is shown only when at least one picture of
// its group has been seen, with "seen/size" written over it; a scene thumbnail is shown when the
// scene's global flag is set.  A locked cell is empty: not shown, not clickable.
//
// Items 0..19 are the cells (row × 5 + column), 20..23 the first, previous, next and last page
// buttons, 24 the back button.  A page button changes the page in place; a cell or the back button
// answers its number + 1 for the script.
//
// Bad input: a page outside 1..3 is held to it, a row count above 5 is held to 5, and a group or
// scene number beyond the tables leaves its cell locked, each with a `warning`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/TextLabel.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kGalleryGroupCount = 74;
// The number of event pictures of each group; they add up to the event-picture list's room (465).
extern const std::array<uint8_t, kGalleryGroupCount> GALLERY_GROUP_SIZES;
// The position of group g's first picture in the seen-picture marks.
int GalleryGroupStart(int group);
// The first seen picture of `group` after event picture `after` (-1: from the group's start); -1 when
// there is none or the group is outside the table.
int FindNextSeenPicture(int group, int after);
// How many pictures of `group` have been seen (0 outside the table).
int SeenInGroup(int group);

constexpr int kGalleryColumns = 5;
constexpr int kGalleryRows = 4;
constexpr int kGalleryCells = kGalleryColumns * kGalleryRows;
constexpr int kGalleryFirstPage = 20;
constexpr int kGalleryPreviousPage = 21;
constexpr int kGalleryNextPage = 22;
constexpr int kGalleryLastPage = 23;
constexpr int kGalleryBack = 24;
constexpr uint8_t kLockedCell = 255;
// The number of scenes the scene gallery knows (the scene table of the extras).
constexpr int kSceneTableSize = 86;

enum class GalleryKind { Pictures, Scenes };

class GalleryScreen final : public WidgetScreen {
  public:
    // `page` is 1-based (held to 1..3).
    GalleryScreen(GalleryKind kind, int page);

    GalleryKind Kind() const { return m_kind; }
    int Page() const { return m_page; }  // 1-based
    // The group (pictures) or scene number of cell `cell`, kLockedCell when locked or outside.
    int CellEntry(int cell) const;
    // The "seen/size" text of a picture cell ("" for other cells).
    std::string CellText(int cell) const;

    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    void LoadCellFaces();

    GalleryKind m_kind;
    std::string m_sheet;
    int m_page;
    std::array<int, kGalleryCells> m_cells{};
    std::array<std::string, kGalleryCells> m_texts{};
    std::vector<TextLabel> m_labels;
};

// The cell rectangles and the buttons' rectangles on the game area.  The page sheets hold the 20 cells'
// faces and "MENUXB" the five buttons' faces, normal and highlighted, packed as SheetPacking.h says.
WidgetRect GalleryItemRect(int index);

GalleryScreen* ActiveGallery();
void RaiseGallery(GalleryKind kind, int page);
void TakeDownGallery();
// A left-button release: page buttons turn the page; a cell or the back button sets g_ScreenResult and
// answers true (the script resumes).
bool GalleryClick(int x, int y);
void GalleryHover(int x, int y);
void GalleryPress(int x, int y);

}  // namespace tsumugi
