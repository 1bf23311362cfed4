// The save screen and the load screen (AppState 16 and 1): one page of ten slots of the slot file's
// bank, or the quick-save page, each slot with its thumbnail, number, scene title, date and comment;
// page buttons, the save-or-load and delete buttons, the save and load tabs, help, back to the menu,
// end and close.  The screen reads both save files itself and keeps the page and the selected slot;
// what a pick means (writing, loading or deleting a record) is done by the caller, which gets it back
// as a SaveLoadAction.  Records that cannot be read whole show as empty and are never offered to load.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "screens/WidgetScreen.h"

namespace tsumugi {

constexpr int kSlotsPerPage = 10;
constexpr int kSlotPages = 5;
constexpr int kQuickSavePage = 5;  // the page number of the quick saves
constexpr int kSlotsPerBank = kSlotsPerPage * kSlotPages;

// Buttons of the screen, by number.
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

struct SlotSummary {
    bool used = false;
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::string comment;              // Shift-JIS
    std::string title;                // Shift-JIS
    std::vector<uint32_t> thumbnail;  // kSlotThumbnailWidth × kSlotThumbnailHeight, 0xAARRGGBB, top row first
};

constexpr int kSlotThumbnailWidth = 120;
constexpr int kSlotThumbnailHeight = 90;

enum class SaveLoadAction {
    None,        // stay
    Activate,    // save into or load the selected slot
    Delete,      // delete the selected slot's record
    SwitchMode,  // the other tab: close and open the other screen
    Close,       // back to the game where the screen was opened
    BackToMenu,  // the menu command "back to the menu"
    Help,
    EndGame,
};

const char* SaveLoadActionName(SaveLoadAction action);

class SaveLoadScreen final : public WidgetScreen {
  public:
    // `page` 0..4 or kQuickSavePage, `selected` 0..9; values outside are held to them.  `gameStarted`
    // enables the save tab.
    SaveLoadScreen(bool saveMode, int bank, int page, int selected, bool gameStarted);

    bool SaveMode() const { return m_saveMode; }
    int Page() const { return m_page; }
    int Selected() const { return m_selected; }
    bool QuickPage() const { return m_page == kQuickSavePage; }
    // The record number of slot `index` of the page shown: bank × 50 + page × 10 + index in the slot
    // file, or the quick save's index (oldest first).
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

    // Mode, page, bank, selected slot and the slots' texts for the state dump.
    nlohmann::ordered_json DescribeSaveLoad() const;

    // --- Overlay: the widgets, then the thumbnails of the used slots over their picture buttons.
    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    void ReadFiles();
    void MakeThumbnails();
    void Relabel();
    void MoveSelection(int step);
    void SettleOnUsedSlot();
    void NextPage(int direction);
    // The first page with records from `from` in `direction`, wrapping, including the quick-save page;
    // -1 when none holds one.
    int PageWithRecords(int from, int direction) const;

    bool m_saveMode;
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
    std::array<Picture, kSlotsPerPage> m_thumbnails;
    // Per slot: its number, its line (scene title and date) and its comment.
    std::array<std::array<TextLabel, 3>, kSlotsPerPage> m_texts;
};

SaveLoadScreen* ActiveSaveLoadScreen();
// Builds and raises the screen (`screen` open); the page is the one kept in the settings, or for
// loading the nearest with records; `newest` selects the newest save (slot or quick) instead.
void RaiseSaveLoadScreen(bool saveMode, bool gameStarted, bool newest = false);
void TakeDownSaveLoadScreen();

}  // namespace tsumugi
