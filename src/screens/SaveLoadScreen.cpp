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

constexpr char kBacking[] = "SVLD1";
constexpr char kSheet[] = "SVLDB";
constexpr int kSlotRows = 5;
constexpr int kVkReturn = 13, kVkEscape = 27, kVkSpace = 32, kVkPageUp = 33, kVkPageDown = 34;
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

std::unique_ptr<SaveLoadScreen> g_Screen;

std::vector<WidgetRect> ButtonRects() {
    std::vector<WidgetRect> rects(kSaveLoadButtonCount);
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

// The summary of one record; a record too short to read whole shows as empty.
SlotSummary Summarise(std::span<const uint8_t> record) {
    SlotSummary s;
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
    const auto stored = view.Field(SaveField::Thumbnail);
    constexpr int kStoredRows = 144;
    s.thumbnail.resize(static_cast<size_t>(kSlotThumbnailWidth) * kSlotThumbnailHeight);
    for (int y = 0; y < kSlotThumbnailHeight; ++y) {
        for (int x = 0; x < kSlotThumbnailWidth; ++x) {
            const size_t at = (static_cast<size_t>(kStoredRows - 1 - y) * kSlotThumbnailWidth + x) * 4;
            s.thumbnail[static_cast<size_t>(y) * kSlotThumbnailWidth + x] =
                0xFF000000u | static_cast<uint32_t>(stored[at + 2]) << 16 |
                static_cast<uint32_t>(stored[at + 1]) << 8 | stored[at];
        }
    }
    return s;
}

// The slot line of style 0: scene title, then the date; an empty slot shows the placeholder.
std::string SlotLine(const SlotSummary& s) {
    char line[200];
    if (!s.used) {
        std::snprintf(line, sizeof line, "%-13s--/-- --:--", "");
    } else {
        std::snprintf(line, sizeof line, "%-12s %2d/%2d %02d:%02d", s.title.c_str(), s.month, s.day, s.hour,
                      s.minute);
    }
    return line;
}

}  // namespace

const char* SaveLoadActionName(SaveLoadAction action) {
    switch (action) {
        case SaveLoadAction::None:
            return "none";
        case SaveLoadAction::Activate:
            return "activate";
        case SaveLoadAction::Delete:
            return "delete";
        case SaveLoadAction::SwitchMode:
            return "switch";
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

SaveLoadScreen::SaveLoadScreen(bool saveMode, int bank, int page, int selected, bool gameStarted)
    : WidgetScreen(saveMode ? "save" : "load"),
      m_saveMode(saveMode),
      m_bank(std::clamp(bank, 0, static_cast<int>(kSaveSlotCount / kSlotsPerBank) - 1)),
      m_page(std::clamp(page, 0, kQuickSavePage)),
      m_selected(std::clamp(selected, 0, kSlotsPerPage - 1)),
      m_gameStarted(gameStarted) {
    SetBacking(kBacking, 0, 0, GameWidth(), GameHeight(), 0, 0);
    const std::vector<WidgetRect> rects = ButtonRects();
    std::vector<int32_t> kinds(kSaveLoadButtonCount, static_cast<int32_t>(WidgetKind::Button));
    for (int i = 0; i < kSlotsPerPage; ++i)
        kinds[static_cast<size_t>(kSlotText + i)] = static_cast<int32_t>(WidgetKind::TextButton);
    std::vector<WidgetGroup> groups;
    for (int i = 0; i < kSaveLoadButtonCount; ++i)
        groups.push_back({1, i});
    BuildItems(kSheet, rects, {}, kinds, groups);
    ReadFiles();
    // Loading opens on a page that has something to load.
    if (!m_saveMode && !PageHasRecords(m_page)) {
        const int found = PageWithRecords(m_page, -1);
        if (found >= 0) m_page = found;
    }
    SettleOnUsedSlot();
    Relabel();
}

int SaveLoadScreen::RecordNumber(int index) const {
    if (QuickPage()) return index;
    return m_bank * kSlotsPerBank + m_page * kSlotsPerPage + index;
}

const SlotSummary& SaveLoadScreen::Slot(int index) const {
    static const SlotSummary kNone;
    if (index < 0 || index >= kSlotsPerPage) return kNone;
    if (QuickPage())
        return static_cast<size_t>(index) < m_quickSaves.size() ? m_quickSaves[static_cast<size_t>(index)]
                                                                : kNone;
    return m_bankSlots[static_cast<size_t>(m_page * kSlotsPerPage + index)];
}

bool SaveLoadScreen::PageHasRecords(int page) const {
    if (page == kQuickSavePage) return !m_quickSaves.empty();
    if (page < 0 || page >= kSlotPages) return false;
    const auto first = m_bankSlots.begin() + page * kSlotsPerPage;
    return std::any_of(first, first + kSlotsPerPage, [](const SlotSummary& s) { return s.used; });
}

bool SaveLoadScreen::AnyRecord() const {
    for (int p = 0; p <= kQuickSavePage; ++p)
        if (PageHasRecords(p)) return true;
    return false;
}

int SaveLoadScreen::PageWithRecords(int from, int direction) const {
    for (int step = 0; step <= kQuickSavePage; ++step) {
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
    for (int i = 0; i < kSlotsPerBank; ++i)
        m_bankSlots[static_cast<size_t>(i)] =
            Summarise(RecordOf(slots, shape, static_cast<size_t>(m_bank * kSlotsPerBank + i)));
    const SaveFileRead quick = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    m_quickSaves.clear();
    for (size_t i = 0; i < quick.records && i < kQuickSaveRoom; ++i) {
        SlotSummary s = Summarise(RecordOf(quick, shape, i));
        if (s.used) m_quickSaves.push_back(std::move(s));
    }
    for (const SaveFileRead* file : {&slots, &quick}) {
        if (file->state != SaveFileState::Ready && file->state != SaveFileState::Missing)
            platform::trace::Emit("warning", {{"what", "a save file is not shown"}, {"why", file->problem}});
    }
}

void SaveLoadScreen::Relabel() {
    FontState font;
    GetFont(font);
    for (int i = 0; i < kSlotsPerPage; ++i) {
        const SlotSummary& s = Slot(i);
        // The slot box of style 0: 376 × 90, two columns of five rows.
        const int x = 20 + 380 * (i / kSlotRows);
        const int y = 76 + 92 * (i % kSlotRows);
        char number[16];
        std::snprintf(number, sizeof number, "%d", QuickPage() ? i + 1 : RecordNumber(i) + 1);
        font.textColour = i == m_selected ? 0x0000FFu : 0xFFFFFFu;
        auto& [numberLabel, lineLabel, commentLabel] = m_texts[static_cast<size_t>(i)];
        font.height = 22;
        numberLabel.Create(120, 24);
        numberLabel.SetPosition(x + 2, y + 2);
        numberLabel.SetText(number, font);
        font.height = 16;
        lineLabel.Create(250, 18);
        lineLabel.SetPosition(x + 125, y + 12);
        lineLabel.SetText(SlotLine(s), font);
        commentLabel.Create(242, 18);
        commentLabel.SetPosition(x + 133, y + 44);
        commentLabel.SetText(s.used ? s.comment : std::string(), font);
        // Loading passes over empty slots; saving may pick any on a slot page.
        const bool usable = m_saveMode ? !QuickPage() : s.used;
        EnableItem(kSlotThumbnail + i, usable);
        EnableItem(kSlotText + i, usable);
    }
    for (int p = 0; p < kSlotPages; ++p) {
        EnableItem(kPageButton + p, m_saveMode || PageHasRecords(p));
        SetItemValue(kPageButton + p, p == m_page ? 1 : -1);
    }
    EnableItem(kQuickPageButton, !m_quickSaves.empty());
    EnableItem(kQuickTab, !m_quickSaves.empty());
    SetItemValue(kQuickPageButton, QuickPage() ? 1 : -1);
    EnableItem(kSaveTab, m_gameStarted);
    EnableItem(kLoadTab, AnyRecord());
    SetItemValue(kSaveTab, m_saveMode ? 1 : -1);
    SetItemValue(kLoadTab, m_saveMode ? -1 : 1);
    EnableItem(kActionButton, m_saveMode ? !QuickPage() : Slot(m_selected).used);
    EnableItem(kDeleteButton, Slot(m_selected).used);
    MakeThumbnails();
    if (g_Renderer) g_Renderer->Redraw();
}

void SaveLoadScreen::MakeThumbnails() {
    for (int i = 0; i < kSlotsPerPage; ++i) {
        Picture& picture = m_thumbnails[static_cast<size_t>(i)];
        const SlotSummary& s = Slot(i);
        if (!s.used || s.thumbnail.empty()) {
            picture.Take(std::nullopt);
            continue;
        }
        auto texture = Texture::Create(kSlotThumbnailWidth, kSlotThumbnailHeight);
        if (texture) {
            for (int y = 0; y < kSlotThumbnailHeight; ++y)
                std::copy_n(s.thumbnail.begin() + static_cast<std::ptrdiff_t>(y) * kSlotThumbnailWidth,
                            kSlotThumbnailWidth, texture->MutableRow(y));
            texture->TouchedAll();
        }
        picture.Take(std::move(texture));
        const WidgetRect& r = Item(kSlotThumbnail + i).rect;
        picture.SetPosition(r.x, r.y);
    }
}

void SaveLoadScreen::Draw(int focusItem, int state) {
    WidgetScreen::Draw(focusItem, state);
    if (!Shown() || !g_Renderer) return;
    for (Picture& picture : m_thumbnails)
        picture.Draw(g_Renderer->Target(), 0xFFFFFFFFu);
    for (auto& texts : m_texts)
        for (TextLabel& label : texts)
            label.Draw(g_Renderer->Target());
}

void SaveLoadScreen::Reload() {
    WidgetScreen::Reload();
    MakeThumbnails();
    for (auto& texts : m_texts)
        for (TextLabel& label : texts)
            label.Reload();
}

void SaveLoadScreen::SettleOnUsedSlot() {
    // Loading keeps the selection on a slot that holds something, the first of the page when it was not.
    if (m_saveMode || Slot(m_selected).used) return;
    for (int i = 0; i < kSlotsPerPage; ++i) {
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
    if (page < 0 || page > kQuickSavePage) return;
    if (page == kQuickSavePage && m_quickSaves.empty()) return;
    m_page = page;
    SettleOnUsedSlot();
    platform::trace::Emit("screen", {{"what", "page"}, {"screen", Name()}, {"page", m_page}});
    Relabel();
}

void SaveLoadScreen::Select(int index) {
    if (index < 0 || index >= kSlotsPerPage || index == m_selected) return;
    m_selected = index;
    platform::trace::Emit("screen", {{"what", "select"}, {"screen", Name()}, {"slot", m_selected}});
    Relabel();
}

bool SaveLoadScreen::SelectNewest() {
    auto stamp = [](const SlotSummary& s) {
        return std::make_tuple(s.year, s.month, s.day, s.hour, s.minute);
    };
    int bestPage = -1, bestIndex = 0;
    const SlotSummary* best = nullptr;
    for (int i = 0; i < kSlotsPerBank; ++i) {
        const SlotSummary& s = m_bankSlots[static_cast<size_t>(i)];
        if (s.used && (!best || stamp(s) > stamp(*best))) {
            best = &s;
            bestPage = i / kSlotsPerPage;
            bestIndex = i % kSlotsPerPage;
        }
    }
    // A quick save as new as a slot wins: it is the later of two saves made in one minute.
    if (!m_quickSaves.empty() && (!best || stamp(m_quickSaves.back()) >= stamp(*best))) {
        bestPage = kQuickSavePage;
        bestIndex = static_cast<int>(m_quickSaves.size()) - 1;
    }
    if (bestPage < 0) return false;
    m_page = bestPage;
    m_selected = bestIndex;
    Relabel();
    return true;
}

void SaveLoadScreen::MoveSelection(int step) {
    // Up and Down wrap within the page; while loading, empty slots are passed over.
    for (int n = 1; n <= kSlotsPerPage; ++n) {
        const int index = ((m_selected + step * n) % kSlotsPerPage + kSlotsPerPage) % kSlotsPerPage;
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
    const int found = PageWithRecords(m_page + direction, direction);
    if (found >= 0) ShowPage(found);
}

SaveLoadAction SaveLoadScreen::OnClick(int x, int y, bool doubleClick) {
    const int button = Click(x, y);
    if (g_Renderer) g_Renderer->Redraw();
    if (button < 0) return SaveLoadAction::None;
    return OnButton(button, doubleClick);
}

SaveLoadAction SaveLoadScreen::OnButton(int button, bool doubleClick) {
    if (button < 0 || button >= Count() || StateOf(button) == WidgetState::Disabled)
        return SaveLoadAction::None;
    if (button < kSlotText) {
        Select(button - kSlotThumbnail);
        return doubleClick ? SaveLoadAction::Activate : SaveLoadAction::None;
    }
    if (button < kPageButton) {
        Select(button - kSlotText);
        return doubleClick && !m_saveMode ? SaveLoadAction::Activate : SaveLoadAction::None;
    }
    if (button < kQuickPageButton) {
        ShowPage(button - kPageButton);
        return SaveLoadAction::None;
    }
    switch (button) {
        case kQuickPageButton:
        case kQuickTab:
            if (QuickPage()) {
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
            return m_saveMode ? SaveLoadAction::None : SaveLoadAction::SwitchMode;
        case kLoadTab:
            return m_saveMode ? SaveLoadAction::SwitchMode : SaveLoadAction::None;
        case kCloseButton:
            return SaveLoadAction::Close;
        default:
            // The second style is not built: its buttons do nothing.
            return SaveLoadAction::None;
    }
}

SaveLoadAction SaveLoadScreen::OnKey(int virtualKey) {
    switch (virtualKey) {
        case kVkEscape:
            return SaveLoadAction::EndGame;
        case kVkReturn:
        case kVkSpace:
            return StateOf(kActionButton) == WidgetState::Disabled ? SaveLoadAction::None
                                                                   : SaveLoadAction::Activate;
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
            const int other = (m_selected + kSlotRows) % kSlotsPerPage;
            if (m_saveMode || Slot(other).used) Select(other);
            return SaveLoadAction::None;
        }
        default:
            return SaveLoadAction::None;
    }
}

nlohmann::ordered_json SaveLoadScreen::DescribeSaveLoad() const {
    return {{"mode", m_saveMode ? "save" : "load"},
            {"bank", m_bank},
            {"page", m_page},
            {"focus", m_selected},
            {"record", RecordNumber(m_selected)},
            {"used", Slot(m_selected).used},
            {"slots", [this] {
                 nlohmann::ordered_json slots = nlohmann::ordered_json::array();
                 for (const auto& [number, line, comment] : m_texts)
                     slots.push_back({{"number", platform::SjisToUtf8(number.Text())},
                                      {"line", platform::SjisToUtf8(line.Text())},
                                      {"comment", platform::SjisToUtf8(comment.Text())}});
                 return slots;
             }()}};
}

SaveLoadScreen* ActiveSaveLoadScreen() {
    return g_Screen.get();
}

void RaiseSaveLoadScreen(bool saveMode, bool gameStarted, bool newest) {
    TakeDownSaveLoadScreen();
    const int kept = Option(OptionKey::SAVELOADD, 1);
    const int keptSlot = std::clamp(kept, 0, static_cast<int>(kSaveSlotCount) - 1);
    const int bank = std::clamp(Option(OptionKey::SAVELOADBP, 0), 0, 3);
    int page = Option(OptionKey::SAVELOADBP, 1);
    if (page < 0 || page > kQuickSavePage) page = (keptSlot % kSlotsPerBank) / kSlotsPerPage;
    g_Screen = std::make_unique<SaveLoadScreen>(saveMode, bank, page, keptSlot % kSlotsPerPage, gameStarted);
    if (newest) g_Screen->SelectNewest();
    SetOpenScreen(g_Screen.get());
    platform::trace::Emit("screen", {{"what", "open"},
                                     {"screen", g_Screen->Name()},
                                     {"page", g_Screen->Page()},
                                     {"slot", g_Screen->Selected()}});
    if (g_Renderer) {
        g_Renderer->m_raisedPanel = g_Screen.get();
        g_Renderer->Redraw();
    }
}

void TakeDownSaveLoadScreen() {
    if (!g_Screen) return;
    // The page and slot are kept for the next visit (the style stays 0).
    SetOptionValue(OptionKey::SAVELOADBP, g_Screen->Page(), 1);
    SetOptionValue(OptionKey::SAVELOADD,
                   g_Screen->QuickPage() ? Option(OptionKey::SAVELOADD, 1)
                                         : g_Screen->RecordNumber(g_Screen->Selected()),
                   1);
    if (g_Renderer && g_Renderer->m_raisedPanel == g_Screen.get()) g_Renderer->m_raisedPanel = nullptr;
    ForgetOpenScreen(g_Screen.get());
    platform::trace::Emit("screen", {{"what", "close"}, {"screen", g_Screen->Name()}});
    g_Screen.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
