// The save and load screens' navigation over real save files in a temporary save folder: the arrow and
// page keys and the wheel's keys pass over empty slots and pages while loading and walk every slot while
// saving; loading opens on a slot that holds a save; the newest save is found among slots and quick
// saves; a record number counts bank, page and index.
#include "screens/SaveLoadScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/GameDefinition.h"
#include "save/SaveFolder.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kPageUp = 33, kPageDown = 34;

// A used record dated minute `minute` of 2008-03-07 09:xx.
std::vector<uint8_t> Record(uint16_t minute) {
    std::vector<uint8_t> record(kSaveRecordBytes, 0);
    const auto put = [&](SaveField field, uint16_t value) {
        record[SaveFieldOffset(field)] = static_cast<uint8_t>(value & 0xFF);
        record[SaveFieldOffset(field) + 1] = static_cast<uint8_t>(value >> 8);
    };
    put(SaveField::Year, 2008);
    put(SaveField::Month, 3);
    put(SaveField::Day, 7);
    put(SaveField::Hour, 9);
    put(SaveField::Minute, minute);
    return record;
}

class SaveLoadScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_kept = g_GameDef;
        g_GameDef.m_saveId = "TSDM";
        g_GameDef.m_saveIdLength = 4;
        g_GameDef.m_saveFileSize = static_cast<int32_t>(kSaveRecordBytes);
        SetSaveFolder(m_dir.Path());
    }
    void TearDown() override {
        SetSaveFolder("");
        g_GameDef = m_kept;
    }
    // Slots as (record number, minute); quick saves by minute, oldest first.
    static void Saves(const std::vector<std::pair<int, uint16_t>>& slots,
                      const std::vector<uint16_t>& quick) {
        const SaveFileShape shape = SaveFileShapeOf("TSDM", 4, static_cast<int32_t>(kSaveRecordBytes));
        for (const auto& [slot, minute] : slots)
            ASSERT_TRUE(WriteSlotRecord(shape, static_cast<size_t>(slot), Record(minute)).ok);
        for (uint16_t minute : quick)
            ASSERT_TRUE(AppendQuickSave(shape, Record(minute)).ok);
    }
    GameDefinition m_kept;
    test::TempDir m_dir;
};

struct KeyCase {
    const char* name;
    bool saveMode;
    std::vector<std::pair<int, uint16_t>> slots;
    bool quickSave;
    int page, selected;
    std::vector<int> keys;
    int wantPage, wantSelected;
};

class SaveLoadKeys : public SaveLoadScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SaveLoadKeys, MoveTheSelectionAndThePage) {
    const KeyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Saves(c.slots, c.quickSave ? std::vector<uint16_t>{1} : std::vector<uint16_t>{}));
    SaveLoadScreen screen(c.saveMode, 0, c.page, c.selected, true);
    for (int key : c.keys)
        EXPECT_EQ(screen.OnKey(key), SaveLoadAction::None);
    EXPECT_EQ(screen.Page(), c.wantPage);
    EXPECT_EQ(screen.Selected(), c.wantSelected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveLoadKeys,
    ::testing::Values(
        // Loading: Down from slot 3 with 4..9 empty and 0 used wraps round to 0.
        KeyCase{"load_down_wraps_over_empty_slots", false, {{0, 1}, {3, 2}}, false, 0, 3, {kDown}, 0, 0},
        KeyCase{"load_up_passes_over_empty_slots", false, {{2, 1}, {7, 2}}, false, 0, 7, {kUp}, 0, 2},
        KeyCase{"save_down_takes_the_next_slot", true, {{0, 1}}, false, 0, 9, {kDown, kDown}, 0, 1},
        KeyCase{"load_right_only_to_a_used_slot",
                false,
                {{1, 1}, {6, 2}, {2, 3}},
                false,
                0,
                1,
                {kRight, kRight, kLeft},
                0,
                6},
        KeyCase{"load_right_stays_beside_an_empty_slot", false, {{2, 1}}, false, 0, 2, {kRight}, 0, 2},
        // Loading pages: only pages with saves, then the quick-save page.
        KeyCase{"load_page_down_skips_empty_pages", false, {{0, 1}, {35, 2}}, false, 0, 0, {kPageDown}, 3, 5},
        KeyCase{"load_page_down_reaches_the_quick_saves", false, {{0, 1}}, true, 0, 0, {kPageDown}, 5, 0},
        KeyCase{"load_page_up_from_the_first_page", false, {{0, 1}, {45, 2}}, false, 0, 0, {kPageUp}, 4, 5},
        KeyCase{"save_page_up_wraps_to_the_last_page", true, {}, false, 0, 4, {kPageUp}, 4, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadScreenTest, LoadingOpensOnAPageAndASlotThatHoldASave) {
    ASSERT_NO_FATAL_FAILURE(Saves({{23, 5}}, {}));
    SaveLoadScreen screen(false, 0, 0, 0, true);
    EXPECT_EQ(screen.Page(), 2);
    EXPECT_EQ(screen.Selected(), 3);
    EXPECT_EQ(screen.RecordNumber(screen.Selected()), 23);
    EXPECT_TRUE(screen.Slot(3).used);
    EXPECT_EQ(screen.Slot(3).minute, 5);
    // Saving opens where it was asked to, empty or not.
    SaveLoadScreen saving(true, 0, 0, 0, true);
    EXPECT_EQ(saving.Page(), 0);
    EXPECT_EQ(saving.Selected(), 0);
}

TEST_F(SaveLoadScreenTest, TheNewestSaveIsFoundAmongSlotsAndQuickSaves) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint16_t>> slots;
        std::vector<uint16_t> quick;
        int page, selected;
    };
    const Case cases[] = {
        {"a slot is newest", {{4, 30}, {17, 40}}, {10, 20}, 1, 7},
        {"the last quick save is newest", {{4, 30}}, {10, 50}, 5, 1},
        {"a quick save of the same minute wins", {{4, 30}}, {30}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            std::filesystem::remove_all(entry.path());
        ASSERT_NO_FATAL_FAILURE(Saves(c.slots, c.quick));
        SaveLoadScreen screen(false, 0, 0, 0, true);
        ASSERT_TRUE(screen.SelectNewest());
        EXPECT_EQ(screen.Page(), c.page);
        EXPECT_EQ(screen.Selected(), c.selected);
    }
}

TEST_F(SaveLoadScreenTest, TheScreenActsOnItsButtonsAndRefusesWhatCannotAct) {
    ASSERT_NO_FATAL_FAILURE(Saves({{0, 1}}, {}));
    SaveLoadScreen loading(false, 0, 0, 0, true);
    EXPECT_EQ(loading.OnKey(13), SaveLoadAction::Activate);
    EXPECT_EQ(loading.OnButton(kDeleteButton), SaveLoadAction::Delete);
    EXPECT_EQ(loading.OnButton(kSaveTab), SaveLoadAction::SwitchMode);
    EXPECT_EQ(loading.OnButton(kCloseButton), SaveLoadAction::Close);
    // No quick save: its page cannot be shown; an empty slot cannot be picked while loading.
    EXPECT_EQ(loading.OnButton(kQuickPageButton), SaveLoadAction::None);
    EXPECT_EQ(loading.Page(), 0);
    EXPECT_EQ(loading.OnButton(kSlotThumbnail + 4, true), SaveLoadAction::None);
    EXPECT_EQ(loading.Selected(), 0);
    // A game not started yet cannot be saved: the save tab is disabled.
    SaveLoadScreen notStarted(false, 0, 0, 0, false);
    EXPECT_EQ(notStarted.OnButton(kSaveTab), SaveLoadAction::None);
    // Saving: a double click on an empty slot's picture saves there.
    SaveLoadScreen saving(true, 0, 0, 0, true);
    EXPECT_EQ(saving.OnButton(kSlotThumbnail + 4, true), SaveLoadAction::Activate);
    EXPECT_EQ(saving.Selected(), 4);
    EXPECT_EQ(saving.RecordNumber(4), 4);
}

// Style 1: the whole bank on one page, Left and Right a slot and Up and Down a row, wrapping; while
// loading, empty slots are passed over in the move's direction; the labels give the record number and
// the date with a two-digit year; the selected slot is shown large in the detail box.
TEST_F(SaveLoadScreenTest, TheLargeStyleShowsTheBankOnOnePage) {
    ASSERT_NO_FATAL_FAILURE(Saves({{0, 1}, {13, 2}, {49, 3}}, {}));
    SaveLoadScreen saving(true, 0, 3, 0, true, 1);
    EXPECT_EQ(saving.Page(), 0) << "style 1 has only the bank page";
    EXPECT_EQ(saving.SlotsOnPage(), kLargeSlots);
    EXPECT_EQ(saving.RecordNumber(13), 13);
    struct Step {
        int key, want;
    };
    for (const Step step : {Step{kLeft, 49}, Step{kRight, 0}, Step{kUp, 40}, Step{kDown, 0}, Step{kDown, 10},
                            Step{kPageDown, 10}}) {
        saving.OnKey(step.key);
        EXPECT_EQ(saving.Selected(), step.want) << "key " << step.key;
    }
    EXPECT_EQ(saving.Page(), 0) << "no page keys";

    SaveLoadScreen loading(false, 0, 0, 0, true, 1);
    for (const Step step :
         {Step{kRight, 13}, Step{kDown, 13}, Step{kRight, 49}, Step{kRight, 0}, Step{kLeft, 49}}) {
        loading.OnKey(step.key);
        EXPECT_EQ(loading.Selected(), step.want) << "key " << step.key;
    }
    const auto described = loading.DescribeSaveLoad();
    EXPECT_EQ(described["style"], 1);
    EXPECT_EQ(described["slots"].size(), 50u);
    EXPECT_EQ(described["slots"][0]["label"], "001 08/03/07") << "record 0 saved in 2008";
    EXPECT_EQ(described["slots"][13]["label"], "014 08/03/07");
    EXPECT_EQ(described["slots"][1]["label"], "") << "an empty slot shows the sheet's face instead";
    EXPECT_EQ(described["detail"]["number"], "50");
    EXPECT_EQ(described["detail"]["line"], "              3/ 7 09:03");

    SaveLoadScreen secondBank(true, 1, 0, 0, true, 1);
    EXPECT_EQ(secondBank.RecordNumber(0), 50);
}

// The style buttons: the one of the style shown is marked and does nothing, the other switches; style
// 1 numbers its buttons on from 102 and its own page buttons 100 and 101.
TEST_F(SaveLoadScreenTest, TheOtherStylesButtonSwitchesTheStyle) {
    ASSERT_NO_FATAL_FAILURE(Saves({{0, 1}}, {1}));
    SaveLoadScreen small(true, 0, 0, 0, true, 0);
    EXPECT_EQ(small.OnButton(kStyleButton1), SaveLoadAction::None);
    EXPECT_EQ(small.OnButton(kStyleButton2), SaveLoadAction::SwitchStyle);
    SaveLoadScreen large(true, 0, 0, 0, true, 1);
    EXPECT_EQ(large.OnButton(large.ButtonOf(kStyleButton1)), SaveLoadAction::SwitchStyle);
    EXPECT_EQ(large.OnButton(large.ButtonOf(kStyleButton2)), SaveLoadAction::None);
    EXPECT_EQ(large.OnButton(large.ButtonOf(kCloseButton)), SaveLoadAction::Close);
    EXPECT_EQ(large.OnButton(kLargeLabel + 7), SaveLoadAction::EditComment)
        << "saving, a label opens the comment";
    EXPECT_EQ(large.Selected(), 7);
    EXPECT_EQ(large.OnButton(kLargeQuickPage), SaveLoadAction::None);
    EXPECT_TRUE(large.QuickPage());
    EXPECT_EQ(large.OnButton(kLargeBankPage), SaveLoadAction::None);
    EXPECT_EQ(large.Page(), 0);
}

}  // namespace
}  // namespace tsumugi
