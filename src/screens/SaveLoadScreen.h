// The save screen and the load screen (AppState 16 and 1), in two styles.  Style 0 ("SVLD1") shows a
// page of ten slots of the slot file's bank, each with its thumbnail, number, scene title, date and
// comment, and five page buttons; style 1 ("SVLD2", "SVLD3" on the quick-save page) shows the whole bank
// of fifty small slots, each a small thumbnail over a label of record number and date, with the
// selected slot shown large in a detail box at the bottom.  Both have the quick-save page, the
// save-or-load and delete buttons, the save and load tabs, help, back to the menu, end, close and the
// two style buttons.  The screen reads both save files itself and keeps the page and the selected slot;
// what a pick means (writing, loading or deleting a record) is done by the caller, which gets it back
// as a SaveLoadAction.  Records that cannot be read whole show as empty and are never offered to load.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "screens/CommentBox.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

// The sheet of the save and load screens' faces.
inline constexpr char kSaveLoadSheet[] = "SVLDB";

constexpr int kSlotsPerPage = 10;  // style 0
constexpr int kSlotPages = 5;      // style 0
constexpr int kQuickSavePage = 5;  // the page number of the quick saves
constexpr int kSlotsPerBank = kSlotsPerPage * kSlotPages;
constexpr int kLargeSlots = kSlotsPerBank;  // style 1: the whole bank on its one page
constexpr int kLargeColumns = 10;
constexpr int kSlotRows = 5;  // style 0: the rows of each of its two columns

// Buttons of style 0, by number; style 1 numbers its own (below) and keeps these roles from 26 on.
enum SaveLoadButton : int {
    kSlotThumbnail = 0,  // 0..9
    kSlotText = 10,      // 10..19
    kPageButton = 20,    // 20..24
    kQuickPageButton = 25,
    kActionButton = 26,
    kDeleteButton = 27,
    kHelpButton = 28,
    kBackButton = 29,
    kEndButton = 30,
    kSaveTab = 31,
    kLoadTab = 32,
    kQuickTab = 33,
    kStyleButton1 = 34,
    kStyleButton2 = 35,
    kCloseButton = 36,
    kSaveLoadButtonCount = 37,
};

// Buttons of style 1: fifty thumbnails, fifty labels, the bank page and the quick-save page, then the
// buttons of style 0 from 26 on (kActionButton + kLargeShift, ...).
enum SaveLoadLargeButton : int {
    kLargeThumbnail = 0,  // 0..49
    kLargeLabel = 50,     // 50..99
    kLargeBankPage = 100,
    kLargeQuickPage = 101,
    kLargeShift = 76,  // 102..112 are 26..36
    kLargeButtonCount = 113,
};

struct SlotSummary {
    bool used = false;
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::string comment;              // Shift-JIS
    std::string title;                // Shift-JIS
    std::vector<uint32_t> thumbnail;  // kSlotThumbnailWidth × kSlotThumbnailHeight, 0xAARRGGBB, top row first
    std::vector<uint32_t> small;      // kSmallThumbnailWidth × kSmallThumbnailHeight, the same way
};

constexpr int kSlotThumbnailWidth = 120;
constexpr int kSlotThumbnailHeight = 90;
constexpr int kSmallThumbnailWidth = 72;
constexpr int kSmallThumbnailHeight = 54;

enum class SaveLoadAction {
    None,         // stay
    Activate,     // save into or load the selected slot
    EditComment,  // open the comment box over the selected slot (saving only)
    Delete,       // delete the selected slot's record
    SwitchMode,   // the other tab: close and open the other screen
    SwitchStyle,  // the other style's button: close and open the screen in that style
    Close,        // back to the game where the screen was opened
    BackToMenu,   // the menu command "back to the menu"
    Help,
    EndGame,
};

const char* SaveLoadActionName(SaveLoadAction action);

class SaveLoadScreen final : public WidgetScreen {
  public:
    // `page` 0..4 (style 1: 0) or kQuickSavePage, `selected` a slot of the page; values outside are held
    // to them.  `gameStarted` enables the save tab.  `style` 0 or 1.
    SaveLoadScreen(bool saveMode, int bank, int page, int selected, bool gameStarted, int style = 0);

    bool SaveMode() const { return m_saveMode; }
    bool GameStarted() const { return m_gameStarted; }
    int Style() const { return m_style; }
    int SlotsOnPage() const { return m_style == 0 ? kSlotsPerPage : kLargeSlots; }
    // The button number of a role of style 0 from kActionButton on, in this style.
    int ButtonOf(int role) const { return m_style == 0 ? role : role + kLargeShift; }
    int Page() const { return m_page; }
    int Selected() const { return m_selected; }
    bool QuickPage() const { return m_page == kQuickSavePage; }
    // The record number of slot `index` of the page shown: bank × 50 + page × slots per page + index in
    // the slot file, or the quick save's index (oldest first).
    int RecordNumber(int index) const;
    const SlotSummary& Slot(int index) const;
    bool PageHasRecords(int page) const;
    bool AnyRecord() const;

    // Reads both files again and redraws the page (after a write or a delete).
    void Refresh();
    void ShowPage(int page);
    void Select(int index);
    // Shows the page of the newest save (by its date; the last quick save among quick saves) and
    // selects it; false when there is none.
    bool SelectNewest();

    // A click (left button released) at a point, a button pressed by number, a key released.  A click
    // selects a slot; the release of a double click on a slot's picture (while loading, on its text
    // too) activates it.
    SaveLoadAction OnClick(int x, int y, bool doubleClick = false);
    SaveLoadAction OnButton(int button, bool doubleClick = false);
    SaveLoadAction OnKey(int virtualKey);

    // --- The comment box (AppState 17): opened over the selected slot of a slot page while saving,
    // prefilled with the slot's comment.  Accepting makes its text the comment in hand, which every save
    // from this screen then writes; cancelling clears the comment in hand.
    bool OpenCommentBox();
    void CloseCommentBox(bool accept);
    CommentBox* Comment() { return m_commentBox.get(); }
    const std::string& CommentInHand() const { return m_commentInHand; }
    // The field's text changed: a selected slot without a comment shows what is being typed.
    void CommentTyped();

    // Mode, page, bank, selected slot and the slots' texts for the state dump.
    nlohmann::ordered_json DescribeSaveLoad() const;

    // --- Overlay: the widgets, then the thumbnails of the used slots over their picture buttons.
    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    void ReadFiles();
    void MakeThumbnails();
    void Relabel();
    void RelabelLarge(FontState& font);
    // The large box of style 0's slot `index` at (x, y): number, line and comment labels and thumbnail.
    void LabelSlotBox(int index, int x, int y, std::array<TextLabel, 3>& labels, FontState& font);
    void EnableButtons();
    void SetStyleBacking();
    // Style 1's empty slot faces (normal and highlighted) cut from the sheet.
    void LoadEmptyFaces();
    SaveLoadAction OnSlotButton(int index, bool text, bool doubleClick);
    void MoveSelection(int step);
    void SettleOnUsedSlot();
    void NextPage(int direction);
    // The first page with records from `from` in `direction`, wrapping, including the quick-save page;
    // -1 when none holds one.
    int PageWithRecords(int from, int direction) const;

    bool m_saveMode;
    int m_style;
    int m_bank;
    int m_page;
    int m_selected;
    bool m_gameStarted;
    std::array<SlotSummary, kSlotsPerBank> m_bankSlots{};
    std::vector<SlotSummary> m_quickSaves;
    class Picture final : public LayerSlot {
      public:
        bool Take(std::optional<Texture> texture) { return Adopt(std::move(texture)); }
    };
    std::vector<Picture> m_thumbnails;
    // Per slot: its number, its line (scene title and date) and its comment (style 1: its label first).
    std::vector<std::array<TextLabel, 3>> m_texts;
    // Style 1: the selected slot shown large, and the faces of an empty slot's label.
    Picture m_detailPicture;
    std::array<TextLabel, 3> m_detail;
    std::array<LayerSlot, 2> m_emptyFaces;
    std::unique_ptr<CommentBox> m_commentBox;
    std::string m_commentInHand;
};

SaveLoadScreen* ActiveSaveLoadScreen();
// Builds and raises the screen (`screen` open); the page is the one kept in the settings, or for
// loading the nearest with records; `newest` selects the newest save (slot or quick) instead.
void RaiseSaveLoadScreen(bool saveMode, bool gameStarted, bool newest = false);
// Takes the screen down and raises it again in the other style, on the same slot (kept in SAVELOADD
// with the new style).
void SwitchSaveLoadStyle();
void TakeDownSaveLoadScreen();

}  // namespace tsumugi
