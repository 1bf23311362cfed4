/*
 * Builds and drives the save/load screen in two layouts: style 0 shows one page of slots, each
 * with a thumbnail and a text button, and style 1 shows the whole bank as small thumbnails with
 * labels; both also have a quick-save page. The constructor reads both save files into SlotSummary
 * lists, then settles the page, backing and selection before labelling. Clicks and keys become a
 * SaveLoadAction for the caller; page and selection changes are handled in place and relabel. One
 * screen lives in g_Screen at a time, and taking it down writes the style, page and slot to the
 * settings so that the next raise reopens there.
 */
#include "screens/SaveLoadScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/SaveFile.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "screens/ScreenRegistry.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

// Style 0 always uses kBacking; style 1 uses kLargeQuickBacking on the quick-save page and
// kLargeBacking elsewhere (see SetStyleBacking).
constexpr char kBacking[] = "SVLD1";
constexpr char kLargeBacking[] = "SVLD2";
constexpr char kLargeQuickBacking[] = "SVLD3";
// Key codes compared with OnKey's virtualKey; they are the Windows virtual-key values.
constexpr int kVkReturn = 13, kVkEscape = 27, kVkSpace = 32, kVkPageUp = 33, kVkPageDown = 34;
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

// Replaced by RaiseSaveLoadScreen and cleared by TakeDownSaveLoadScreen.
std::unique_ptr<SaveLoadScreen> g_Screen;

std::vector<WidgetRect> ButtonRects() {
    std::vector<WidgetRect> rects(kSaveLoadButtonCount);
    // The left column takes items kSlotThumbnail + row, and the right column takes kSlotThumbnail
    // + kSlotRows + row. That order is why OpenCommentBox gets the column as selected / kSlotRows.
    // Rows step 92 px from y 76, so row 2 sits at y 260.
    for (int row = 0; row < kSlotRows; ++row) {
        const int y = 76 + 92 * row;
        rects[static_cast<size_t>(kSlotThumbnail + row)] = {20, y, 120, 90};
        rects[static_cast<size_t>(kSlotThumbnail + kSlotRows + row)] = {400, y, 120, 90};
        rects[static_cast<size_t>(kSlotText + row)] = {144, y, 256, 90};
        rects[static_cast<size_t>(kSlotText + kSlotRows + row)] = {524, y, 256, 90};
    }
    for (int n = 0; n < kSlotPages; ++n)
        rects[static_cast<size_t>(kPageButton + n)] = {580 + 24 * n, 56, 24, 16};
    rects[kQuickPageButton] = {700, 56, 24, 16};
    rects[kActionButton] = {52, 56, 116, 16};
    rects[kDeleteButton] = {200, 56, 72, 16};
    rects[kHelpButton] = {68, 560, 80, 24};
    rects[kBackButton] = {164, 560, 128, 24};
    rects[kEndButton] = {312, 560, 132, 24};
    rects[kSaveTab] = {56, 16, 52, 24};
    rects[kLoadTab] = {128, 16, 52, 24};
    rects[kQuickTab] = {200, 16, 84, 24};
    rects[kStyleButton1] = {296, 56, 88, 16};
    rects[kStyleButton2] = {408, 56, 88, 16};
    rects[kCloseButton] = {592, 16, 160, 24};
    return rects;
}

// Style 1: fifty thumbnails of 72 × 54, ten to a row, each with its 72 × 14 label right under it, the
// bank page and quick-save page buttons, then style 0's buttons from 26 on.
std::vector<WidgetRect> LargeButtonRects() {
    // Roles from kActionButton on keep style 0's rectangles but move to index role + kLargeShift.
    const std::vector<WidgetRect> common = ButtonRects();
    std::vector<WidgetRect> rects(kLargeButtonCount);
    for (int i = 0; i < kLargeSlots; ++i) {
        // Cell i is in column i % kLargeColumns and row i / kLargeColumns; with ten columns, cell
        // 23 lands at x 248, y 220. Each row is 72 px tall: the 54 px picture, the 14 px label and
        // a 4 px gap.
        const int x = 20 + 76 * (i % kLargeColumns), y = 76 + 72 * (i / kLargeColumns);
        rects[static_cast<size_t>(kLargeThumbnail + i)] = {x, y, 72, 54};
        rects[static_cast<size_t>(kLargeLabel + i)] = {x, y + 54, 72, 14};
    }
    rects[kLargeBankPage] = {580, 56, 24, 16};
    rects[kLargeQuickPage] = {700, 56, 24, 16};
    // This copies only the roles from kActionButton to the end, so style 0's numbering must keep
    // those roles after the slot and page items.
    for (int role = kActionButton; role < kSaveLoadButtonCount; ++role)
        rects[static_cast<size_t>(role + kLargeShift)] = common[static_cast<size_t>(role)];
    return rects;
}

// The summary of one record; a record too short to read whole shows as empty.
SlotSummary Summarise(std::span<const uint8_t> record) {
    SlotSummary s;
    // A default SlotSummary has used false, so short and empty records both read as unused slots.
    if (record.size() < kSaveRecordBytes) return s;
    const SaveRecordView view(record);
    if (view.IsEmpty()) return s;
    s.used = true;
    s.year = static_cast<uint16_t>(view.Unsigned(SaveField::Year));
    s.month = static_cast<uint16_t>(view.Unsigned(SaveField::Month));
    s.day = static_cast<uint16_t>(view.Unsigned(SaveField::Day));
    s.hour = static_cast<uint16_t>(view.Unsigned(SaveField::Hour));
    s.minute = static_cast<uint16_t>(view.Unsigned(SaveField::Minute));
    s.comment = std::string(view.Text(SaveField::Comment));
    s.title = std::string(view.Text(SaveField::SceneTitle));
    // The upper 120 × 90 of the stored picture (rows bottom-up, blue, green, red, alpha) is the slot's.
    // The lower 72 × 54 (rows 90 to 143, left part) is the small one of style 1.
    const auto stored = view.Field(SaveField::Thumbnail);
    // The stored picture has 144 rows, each kSlotThumbnailWidth pixels of 4 bytes. It is stored
    // bottom-up, so top-down row r is stored row 143 - r.
    constexpr int kStoredRows = 144;
    const auto cut = [&](std::vector<uint32_t>& out, int top, int width, int height) {
        out.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // For the slot picture (top 0), y 0 reads stored row 143; for the small picture
                // (top 90), y 0 reads stored row 53.
                const size_t at =
                    (static_cast<size_t>(kStoredRows - 1 - (top + y)) * kSlotThumbnailWidth + x) * 4;
                // This repacks blue, green, red into 0xFFRRGGBB, always opaque; the stored alpha
                // byte is not read.
                out[static_cast<size_t>(y) * width + x] =
                    0xFF000000u | static_cast<uint32_t>(stored[at + 2]) << 16 |
                    static_cast<uint32_t>(stored[at + 1]) << 8 | stored[at];
            }
        }
    };
    cut(s.thumbnail, 0, kSlotThumbnailWidth, kSlotThumbnailHeight);
    cut(s.small, kSlotThumbnailHeight, kSmallThumbnailWidth, kSmallThumbnailHeight);
    return s;
}

}  // namespace

// Each action gets a fixed name; a value outside the enum falls through to "none".
const char* SaveLoadActionName(SaveLoadAction action) {
    switch (action) {
        case SaveLoadAction::None:
            return "none";
        case SaveLoadAction::Activate:
            return "activate";
        case SaveLoadAction::EditComment:
            return "comment";
        case SaveLoadAction::Delete:
            return "delete";
        case SaveLoadAction::SwitchMode:
            return "switch";
        case SaveLoadAction::SwitchStyle:
            return "style";
        case SaveLoadAction::Close:
            return "close";
        case SaveLoadAction::BackToMenu:
            return "back to menu";
        case SaveLoadAction::Help:
            return "help";
        case SaveLoadAction::EndGame:
            return "end game";
    }
    return "none";
}

// Style is held to 0..1, the bank to the number of banks in kSaveSlotCount, and the page to
// 0..kQuickSavePage.
SaveLoadScreen::SaveLoadScreen(bool saveMode, int bank, int page, int selected, bool gameStarted, int style)
    : WidgetScreen(saveMode ? "save" : "load"),
      m_saveMode(saveMode),
      m_style(std::clamp(style, 0, 1)),
      m_bank(std::clamp(bank, 0, static_cast<int>(kSaveSlotCount / kSlotsPerBank) - 1)),
      m_page(std::clamp(page, 0, kQuickSavePage)),
      m_selected(0),
      m_gameStarted(gameStarted) {
    // Style 1 has the bank on one page.
    if (m_style == 1 && m_page != kQuickSavePage) m_page = 0;
    // The selection is clamped only after style and page are final, and the label and picture
    // vectors are sized to the same slot count.
    m_selected = std::clamp(selected, 0, SlotsOnPage() - 1);
    m_thumbnails = std::vector<Picture>(static_cast<size_t>(SlotsOnPage()));
    m_texts = std::vector<std::array<TextLabel, 3>>(static_cast<size_t>(SlotsOnPage()));
    std::vector<WidgetRect> rects;
    std::vector<int32_t> kinds;
    if (m_style == 0) {
        rects = ButtonRects();
        // Every item is a plain Button except the slot text items, which become TextButtons.
        kinds.assign(kSaveLoadButtonCount, static_cast<int32_t>(WidgetKind::Button));
        for (int i = 0; i < kSlotsPerPage; ++i)
            kinds[static_cast<size_t>(kSlotText + i)] = static_cast<int32_t>(WidgetKind::TextButton);
    } else {
        rects = LargeButtonRects();
        kinds.assign(kLargeButtonCount, static_cast<int32_t>(WidgetKind::Button));
        for (int i = 0; i < kLargeSlots; ++i)
            kinds[static_cast<size_t>(kLargeLabel + i)] = static_cast<int32_t>(WidgetKind::TextButton);
    }
    std::vector<WidgetGroup> groups;
    // Each item gets a group of its own, keyed by its index.
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i)
        groups.push_back({1, i});
    BuildItems(kSaveLoadSheet, rects, {}, kinds, groups);
    LoadEmptyFaces();
    // ReadFiles must come before the page search, because PageHasRecords reads the summaries it
    // fills.
    ReadFiles();
    // Loading opens on a page that has something to load.
    if (!m_saveMode && !PageHasRecords(m_page)) {
        const int found = PageWithRecords(m_page, -1);
        // When no page has records, found is -1 and the requested page stays.
        if (found >= 0) m_page = found;
    }
    // The backing is set only now because in style 1 it depends on whether the final page is the
    // quick-save page.
    SetStyleBacking();
    SettleOnUsedSlot();
    Relabel();
}

void SaveLoadScreen::SetStyleBacking() {
    const char* backing = m_style == 0 ? kBacking : QuickPage() ? kLargeQuickBacking : kLargeBacking;
    SetBacking(backing, 0, 0, GameWidth(), GameHeight(), 0, 0);
}

int SaveLoadScreen::RecordNumber(int index) const {
    // On the quick-save page the index is returned unchanged. Otherwise, in style 1 the page is 0,
    // so the number is bank × kSlotsPerBank + index.
    if (QuickPage()) return index;
    return m_bank * kSlotsPerBank + m_page * SlotsOnPage() + index;
}

const SlotSummary& SaveLoadScreen::Slot(int index) const {
    static const SlotSummary kNone;
    // Out-of-range indexes, and indexes past the loaded lists, get a static empty summary, so
    // callers can always test .used.
    if (index < 0 || index >= SlotsOnPage()) return kNone;
    if (QuickPage())
        return static_cast<size_t>(index) < m_quickSaves.size() ? m_quickSaves[static_cast<size_t>(index)]
                                                                : kNone;
    const size_t at = static_cast<size_t>(m_page * SlotsOnPage() + index);
    return at < m_bankSlots.size() ? m_bankSlots[at] : kNone;
}

bool SaveLoadScreen::PageHasRecords(int page) const {
    if (page == kQuickSavePage) return !m_quickSaves.empty();
    // Style 1 has only the bank page.
    if (page < 0 || page >= (m_style == 0 ? kSlotPages : 1)) return false;
    const auto first = m_bankSlots.begin() + page * SlotsOnPage();
    return std::any_of(first, first + SlotsOnPage(), [](const SlotSummary& s) { return s.used; });
}

bool SaveLoadScreen::AnyRecord() const {
    // This checks pages 0 through kQuickSavePage in turn, stopping at the first with a used slot.
    for (int p = 0; p <= kQuickSavePage; ++p)
        if (PageHasRecords(p)) return true;
    return false;
}

// Starting at `from` and stepping by `direction`, this tries every page once, `from` itself first,
// and returns -1 when none has records.
int SaveLoadScreen::PageWithRecords(int from, int direction) const {
    for (int step = 0; step <= kQuickSavePage; ++step) {
        // The second modulo keeps negative sums in range, since C++ % keeps the dividend's sign.
        // From 0 with direction -1, step 1 gives kQuickSavePage.
        const int page =
            ((from + direction * step) % (kQuickSavePage + 1) + kQuickSavePage + 1) % (kQuickSavePage + 1);
        if (PageHasRecords(page)) return page;
    }
    return -1;
}

void SaveLoadScreen::ReadFiles() {
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    const SaveFileRead slots = ReadSaveFile(shape, SaveFileKind::Slots);
    // Only the current bank's slots are summarised.
    for (int i = 0; i < kSlotsPerBank; ++i)
        m_bankSlots[static_cast<size_t>(i)] =
            Summarise(RecordOf(slots, shape, static_cast<size_t>(m_bank * kSlotsPerBank + i)));
    const SaveFileRead quick = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    m_quickSaves.clear();
    // Quick saves are capped at kQuickSaveRoom and unused records are dropped.
    for (size_t i = 0; i < quick.records && i < kQuickSaveRoom; ++i) {
        SlotSummary s = Summarise(RecordOf(quick, shape, i));
        if (s.used) m_quickSaves.push_back(std::move(s));
    }
    for (const SaveFileRead* file : {&slots, &quick}) {
        // A missing file only means nothing is saved yet; any other state that is not Ready logs
        // the file's problem.
        if (file->state != SaveFileState::Ready && file->state != SaveFileState::Missing)
            platform::trace::Emit("warning", {{"what", "a save file is not shown"}, {"why", file->problem}});
    }
}

bool SaveLoadScreen::OpenCommentBox() {
    // No box opens when loading, on the quick-save page, or when one is already open; the return
    // value tells whether one opened.
    if (!m_saveMode || QuickPage() || m_commentBox) return false;
    // Over the slot's box in style 0, over the detail box in style 1.
    const int column = m_selected / kSlotRows, row = m_selected % kSlotRows;
    const int x = m_style == 0 ? 153 + 380 * column : 153;
    const int y = m_style == 0 ? 113 + 96 * row : 476;
    const SlotSummary& s = Slot(m_selected);
    m_commentBox =
        std::make_unique<CommentBox>(x, y, s.used ? std::string_view(s.comment) : std::string_view());
    platform::trace::Emit("screen", {{"what", "comment box"}, {"screen", Name()}, {"slot", m_selected}});
    if (g_Renderer) g_Renderer->Redraw();
    return true;
}

void SaveLoadScreen::CloseCommentBox(bool accept) {
    if (!m_commentBox) return;
    // The field is closed before its text is read, and the box is destroyed only afterwards.
    m_commentBox->Field().Close();
    // Accepting keeps the typed text in m_commentInHand; cancelling clears it.
    m_commentInHand = accept ? m_commentBox->Field().Text() : std::string();
    m_commentBox.reset();
    platform::trace::Emit("screen", {{"what", accept ? "comment accepted" : "comment cancelled"},
                                     {"screen", Name()},
                                     {"comment", platform::SjisToUtf8(m_commentInHand)}});
    // Relabel puts back the labels that CommentTyped overwrote during the preview.
    Relabel();
}

void SaveLoadScreen::CommentTyped() {
    if (!m_commentBox) return;
    const SlotSummary& s = Slot(m_selected);
    // The preview is shown only for a slot without a stored comment; otherwise the label keeps
    // that comment.
    if (s.used && !s.comment.empty()) return;
    FontState font;
    GetFont(font);
    font.height = 16;
    font.textColour = 0x0000FFu;
    TextLabel& label = m_style == 0 ? m_texts[static_cast<size_t>(m_selected)][2] : m_detail[2];
    // Unchanged text skips the relabel and redraw.
    if (label.Text() == m_commentBox->Field().Text()) return;
    label.SetText(m_commentBox->Field().Text(), font);
    if (g_Renderer) g_Renderer->Redraw();
}

void SaveLoadScreen::SettleOnUsedSlot() {
    // Loading keeps the selection on a slot that holds something, the first of the page when it was not.
    if (m_saveMode || Slot(m_selected).used) return;
    for (int i = 0; i < SlotsOnPage(); ++i) {
        if (Slot(i).used) {
            m_selected = i;
            return;
        }
    }
}

void SaveLoadScreen::Refresh() {
    ReadFiles();
    Relabel();
}

void SaveLoadScreen::ShowPage(int page) {
    // These refuse pages out of range, an empty quick-save page, and style 1 bank pages other than
    // 0.
    if (page < 0 || page > kQuickSavePage) return;
    if (page == kQuickSavePage && m_quickSaves.empty()) return;
    if (m_style == 1 && page != 0 && page != kQuickSavePage) return;
    // The backing changes only in style 1 when crossing between the bank and quick-save pages.
    // m_page is set first because SetStyleBacking reads QuickPage.
    const bool backingChanges = m_style == 1 && (page == kQuickSavePage) != QuickPage();
    m_page = page;
    if (backingChanges) SetStyleBacking();
    SettleOnUsedSlot();
    platform::trace::Emit("screen", {{"what", "page"}, {"screen", Name()}, {"page", m_page}});
    Relabel();
}

void SaveLoadScreen::Select(int index) {
    // Reselecting the current slot returns early, with no trace and no relabel.
    if (index < 0 || index >= SlotsOnPage() || index == m_selected) return;
    m_selected = index;
    platform::trace::Emit("screen", {{"what", "select"}, {"screen", Name()}, {"slot", m_selected}});
    Relabel();
}

bool SaveLoadScreen::SelectNewest() {
    // The tuples compare field by field, year first, so the stamps order by time to the minute.
    auto stamp = [](const SlotSummary& s) {
        return std::make_tuple(s.year, s.month, s.day, s.hour, s.minute);
    };
    int bestPage = -1, bestIndex = 0;
    const SlotSummary* best = nullptr;
    for (int i = 0; i < kSlotsPerBank; ++i) {
        const SlotSummary& s = m_bankSlots[static_cast<size_t>(i)];
        // The strict > keeps the lowest bank index among slots with equal stamps.
        if (s.used && (!best || stamp(s) > stamp(*best))) {
            best = &s;
            bestPage = i / SlotsOnPage();
            bestIndex = i % SlotsOnPage();
        }
    }
    // A quick save as new as a slot wins: it is the later of two saves made in one minute.
    if (!m_quickSaves.empty() && (!best || stamp(m_quickSaves.back()) >= stamp(*best))) {
        bestPage = kQuickSavePage;
        bestIndex = static_cast<int>(m_quickSaves.size()) - 1;
    }
    // With no record anywhere, nothing changes and false is returned.
    if (bestPage < 0) return false;
    const bool backingChanges = m_style == 1 && (bestPage == kQuickSavePage) != QuickPage();
    m_page = bestPage;
    m_selected = bestIndex;
    if (backingChanges) SetStyleBacking();
    Relabel();
    return true;
}

void SaveLoadScreen::MoveSelection(int step) {
    // The moves wrap within the page; while loading, empty slots are passed over in the move's direction.
    const int slots = SlotsOnPage();
    for (int n = 1; n <= slots; ++n) {
        // The double modulo wraps negative steps: from slot 0 with step -1, n = 1 gives slots - 1.
        const int index = ((m_selected + step * n) % slots + slots) % slots;
        // When loading and no slot is used, the loop ends without any change.
        if (m_saveMode || Slot(index).used) {
            Select(index);
            return;
        }
    }
}

void SaveLoadScreen::NextPage(int direction) {
    if (m_saveMode) {
        // Saving walks the five slot pages round.
        ShowPage(QuickPage() ? 0 : ((m_page + direction) % kSlotPages + kSlotPages) % kSlotPages);
        return;
    }
    // The search starts one page on, so the current page is tried last; when it is the only page
    // with records, the page stays.
    const int found = PageWithRecords(m_page + direction, direction);
    if (found >= 0) ShowPage(found);
}

SaveLoadAction SaveLoadScreen::OnClick(int x, int y, bool doubleClick) {
    // Click answers an item index, or a negative value for a miss; the redraw happens either way.
    const int button = Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    if (button < 0) return SaveLoadAction::None;
    return OnButton(button, doubleClick);
}

SaveLoadAction SaveLoadScreen::OnSlotButton(int index, bool text, bool doubleClick) {
    Select(index);
    // Clicking a thumbnail only selects it; a double click activates it.
    if (!text) return doubleClick ? SaveLoadAction::Activate : SaveLoadAction::None;
    // Saving, a click on the text gives the slot a comment; loading, a double click loads it.
    if (m_saveMode) return QuickPage() ? SaveLoadAction::None : SaveLoadAction::EditComment;
    return doubleClick ? SaveLoadAction::Activate : SaveLoadAction::None;
}

SaveLoadAction SaveLoadScreen::OnButton(int button, bool doubleClick) {
    // Disabled items, and numbers outside the item list, do nothing.
    if (button < 0 || button >= Count() || StateOf(button) == WidgetState::Disabled)
        return SaveLoadAction::None;
    int role = button;
    if (m_style == 0) {
        // These ranges rely on the style 0 order: thumbnails, then text items, then page buttons,
        // then kQuickPageButton.
        if (button < kSlotText) return OnSlotButton(button - kSlotThumbnail, false, doubleClick);
        if (button < kPageButton) return OnSlotButton(button - kSlotText, true, doubleClick);
        if (button < kQuickPageButton) {
            ShowPage(button - kPageButton);
            return SaveLoadAction::None;
        }
    } else {
        if (button < kLargeLabel) return OnSlotButton(button - kLargeThumbnail, false, doubleClick);
        if (button < kLargeBankPage) return OnSlotButton(button - kLargeLabel, true, doubleClick);
        if (button == kLargeBankPage) {
            ShowPage(0);
            return SaveLoadAction::None;
        }
        // Style 1 maps its later items back to style 0 roles, so that the one switch below serves
        // both layouts.
        role = button == kLargeQuickPage ? static_cast<int>(kQuickPageButton) : button - kLargeShift;
    }
    switch (role) {
        case kQuickPageButton:
        case kQuickTab:
            if (QuickPage()) {
                // Leaving the quick-save page goes to the first bank page with records. When only
                // quick saves exist, found is the quick-save page itself and page 0 is shown.
                const int found = PageWithRecords(0, 1);
                ShowPage(found >= 0 && found != kQuickSavePage ? found : 0);
            } else {
                ShowPage(kQuickSavePage);
            }
            return SaveLoadAction::None;
        case kActionButton:
            return SaveLoadAction::Activate;
        case kDeleteButton:
            return SaveLoadAction::Delete;
        case kHelpButton:
            return SaveLoadAction::Help;
        case kBackButton:
            return SaveLoadAction::BackToMenu;
        case kEndButton:
            return SaveLoadAction::EndGame;
        case kSaveTab:
            // The tab of the current mode does nothing; the other tab switches mode.
            return m_saveMode ? SaveLoadAction::None : SaveLoadAction::SwitchMode;
        case kLoadTab:
            return m_saveMode ? SaveLoadAction::SwitchMode : SaveLoadAction::None;
        // Style button 1 means style 0 and button 2 means style 1; pressing the current style's
        // button does nothing.
        case kStyleButton1:
            return m_style == 0 ? SaveLoadAction::None : SaveLoadAction::SwitchStyle;
        case kStyleButton2:
            return m_style == 1 ? SaveLoadAction::None : SaveLoadAction::SwitchStyle;
        case kCloseButton:
            return SaveLoadAction::Close;
        default:
            return SaveLoadAction::None;
    }
}

SaveLoadAction SaveLoadScreen::OnKey(int virtualKey) {
    switch (virtualKey) {
        case kVkEscape:
            return SaveLoadAction::EndGame;
        case kVkReturn:
        case kVkSpace:
            // ButtonOf gives the action role's item in the current style, so Return and Space obey
            // the same disabled state as the button.
            return StateOf(ButtonOf(kActionButton)) == WidgetState::Disabled ? SaveLoadAction::None
                                                                             : SaveLoadAction::Activate;
        default:
            break;
    }
    if (m_style == 1) {
        // Style 1: Left and Right step through the fifty, Up and Down by a row; there are no page keys.
        switch (virtualKey) {
            case kVkLeft:
            case kVkRight:
                MoveSelection(virtualKey == kVkLeft ? -1 : 1);
                return SaveLoadAction::None;
            case kVkUp:
            case kVkDown:
                // Up and Down step a whole row and wrap across the list; with fifty slots in ten
                // columns, Up from slot 3 reaches slot 43.
                MoveSelection(virtualKey == kVkUp ? -kLargeColumns : kLargeColumns);
                return SaveLoadAction::None;
            default:
                return SaveLoadAction::None;
        }
    }
    switch (virtualKey) {
        case kVkPageUp:
            NextPage(-1);
            return SaveLoadAction::None;
        case kVkPageDown:
            NextPage(1);
            return SaveLoadAction::None;
        case kVkUp:
            MoveSelection(-1);
            return SaveLoadAction::None;
        case kVkDown:
            MoveSelection(1);
            return SaveLoadAction::None;
        case kVkLeft:
        case kVkRight: {
            // This jumps to the same row in the other column; for example, slot 1 goes to slot
            // kSlotRows + 1. When loading, the move happens only if that slot is used.
            const int other = (m_selected + kSlotRows) % kSlotsPerPage;
            if (m_saveMode || Slot(other).used) Select(other);
            return SaveLoadAction::None;
        }
        default:
            return SaveLoadAction::None;
    }
}

SaveLoadScreen* ActiveSaveLoadScreen() {
    return g_Screen.get();
}

void RaiseSaveLoadScreen(bool saveMode, bool gameStarted, bool newest) {
    TakeDownSaveLoadScreen();
    // SAVELOADD keeps the style in field 0 and the slot in field 1; SAVELOADBP keeps the bank in
    // field 0 and the page in field 1.
    const int style = std::clamp(Option(OptionKey::SAVELOADD, 0), 0, 1);
    const int kept = Option(OptionKey::SAVELOADD, 1);
    const int keptSlot = std::clamp(kept, 0, static_cast<int>(kSaveSlotCount) - 1);
    const int bank = std::clamp(Option(OptionKey::SAVELOADBP, 0), 0, 3);
    int page = Option(OptionKey::SAVELOADBP, 1);
    // An out-of-range page is taken from the kept slot's position in its bank.
    if (page < 0 || page > kQuickSavePage) page = (keptSlot % kSlotsPerBank) / kSlotsPerPage;
    // Style 0 finds the slot within a page, and style 1 within the whole bank.
    const int onPage = style == 0 ? keptSlot % kSlotsPerPage : keptSlot % kSlotsPerBank;
    g_Screen = std::make_unique<SaveLoadScreen>(saveMode, bank, page, onPage, gameStarted, style);
    // When `newest` is set, the newest record overrides the remembered selection.
    if (newest) g_Screen->SelectNewest();
    ShowScreen(g_Screen.get(), {{"page", g_Screen->Page()}, {"slot", g_Screen->Selected()}});
}

void SwitchSaveLoadStyle() {
    if (!g_Screen) return;
    const bool saveMode = g_Screen->SaveMode();
    const bool gameStarted = g_Screen->GameStarted();
    const bool quick = g_Screen->QuickPage();
    const int style = 1 - g_Screen->Style();
    // On the quick-save page the previously kept bank slot is kept instead.
    const int slot = quick ? Option(OptionKey::SAVELOADD, 1) : g_Screen->RecordNumber(g_Screen->Selected());
    // Taking the screen down first writes the old style, which the SetOption below then
    // overwrites.
    TakeDownSaveLoadScreen();
    // The slot is kept with the new style; the page is the slot's in that style (the quick-save page
    // stays).
    SetOption(OptionKey::SAVELOADD, style, slot);
    // A quick-save page stays; otherwise style 0 uses the slot's page and style 1 uses page 0.
    const int page = quick ? kQuickSavePage : style == 0 ? (slot % kSlotsPerBank) / kSlotsPerPage : 0;
    if (Option(OptionKey::SAVELOADBP, 1) != page)
        SetOption(OptionKey::SAVELOADBP, Option(OptionKey::SAVELOADBP, 0), page);
    platform::trace::Emit("screen", {{"what", "style"}, {"style", style}, {"slot", slot}});
    // The new screen reads back the options just written.
    RaiseSaveLoadScreen(saveMode, gameStarted);
}

void TakeDownSaveLoadScreen() {
    if (!g_Screen) return;
    // The page and the slot are kept in the settings file for the next visit, in this run or the next
    // (the bank is the file's own; on the quick-save page the slot kept before stays).
    const int slot = g_Screen->QuickPage() ? Option(OptionKey::SAVELOADD, 1)
                                           : g_Screen->RecordNumber(g_Screen->Selected());
    // Options are written only when they changed.
    if (Option(OptionKey::SAVELOADD, 0) != g_Screen->Style() || Option(OptionKey::SAVELOADD, 1) != slot)
        SetOption(OptionKey::SAVELOADD, g_Screen->Style(), slot);
    if (Option(OptionKey::SAVELOADBP, 1) != g_Screen->Page())
        SetOption(OptionKey::SAVELOADBP, Option(OptionKey::SAVELOADBP, 0), g_Screen->Page());
    // The screen is hidden before it is freed.
    HideScreen(g_Screen.get());
    g_Screen.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
