// The save and load screens' pictures and texts: the slots' labels and thumbnails in either style, the
// detail box and empty faces of style 1, drawing, and the description for the state dump.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "save/SaveStore.h"
#include "screens/SaveLoadScreen.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

// Style 1: where an empty slot's label face lies in the sheet (the highlighted one 14 pixels lower), and
// the detail box's place.
constexpr WidgetRect kEmptyFace = {640, 0, 72, 14};
// The detail box's corner: RelabelLarge lays the selected slot's number, line and comment out from
// here, and MakeThumbnails puts that slot's large thumbnail at the same point, so the two stay
// aligned.
constexpr int kDetailX = 20, kDetailY = 444;

// The slot line of style 0: scene title, then the date; an empty slot shows the placeholder.
std::string SlotLine(const SlotSummary& s) {
    // %-12s pads the title to at least twelve bytes of Shift-JIS but never cuts a longer one, and
    // snprintf caps the line at 199 bytes. The empty placeholder is thirteen spaces, which lines
    // up with twelve title bytes plus the space. A month of 3, day 7, 9:05 gives " 3/ 7 09:05".
    char line[200];
    if (!s.used) {
        std::snprintf(line, sizeof line, "%-13s--/-- --:--", "");
    } else {
        std::snprintf(line, sizeof line, "%-12s %2d/%2d %02d:%02d", s.title.c_str(), s.month, s.day, s.hour,
                      s.minute);
    }
    return line;
}

// The label of style 1: record number + 1, then year (two digits), month and day.
std::string SmallLabel(const SlotSummary& s, int number) {
    // Record number 4 shows as "005". Only the year's last two digits are kept, so a year of 123
    // shows as 23.
    char label[48];
    std::snprintf(label, sizeof label, "%03d %02d/%02d/%02d", number + 1, s.year % 100, s.month, s.day);
    return label;
}

// A pixel vector whose size is not exactly width × height gives no picture, so a damaged thumbnail
// shows as an empty slot's face. Rows are copied one at a time through MutableRow. A failed
// Texture::Create is returned as is, also empty.
std::optional<Texture> PictureOf(const std::vector<uint32_t>& pixels, int width, int height) {
    if (pixels.size() != static_cast<size_t>(width) * height) return std::nullopt;
    auto texture = Texture::Create(width, height);
    if (texture) {
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                        texture->MutableRow(y));
        texture->TouchedAll();
    }
    return texture;
}

}  // namespace

// Only style 1 uses these faces. Face 0 lies at the sheet rectangle and face 1, the highlighted
// one, lies 14 pixels lower; Draw picks face 1 for the selected slot.
void SaveLoadScreen::LoadEmptyFaces() {
    if (m_style != 1) return;
    for (int n = 0; n < 2; ++n) {
        WidgetRect face = kEmptyFace;
        face.y += 14 * n;
        LoadSheetPart(m_emptyFaces[static_cast<size_t>(n)], kSaveLoadSheet, face);
    }
}

// The number shown is 1-based: the index on the quick-save page, RecordNumber otherwise. The
// shared FontState is changed here (colour and two heights), so a caller that labels after this
// must set its own height again.
void SaveLoadScreen::LabelSlotBox(int index, int x, int y, std::array<TextLabel, 3>& labels,
                                  FontState& font) {
    const SlotSummary& s = Slot(index);
    char number[16];
    std::snprintf(number, sizeof number, "%d", QuickPage() ? index + 1 : RecordNumber(index) + 1);
    // The selected slot's texts are blue (0x0000FF), every other slot's white; this is the only
    // mark of the selection in style 0's labels.
    font.textColour = index == m_selected ? 0x0000FFu : 0xFFFFFFu;
    auto& [numberLabel, lineLabel, commentLabel] = labels;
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
    // An empty slot never shows a stored comment. While the comment box is open, the selected slot
    // shows the field's live text in place of a missing comment.
    std::string comment = s.used ? s.comment : std::string();
    if (comment.empty() && m_commentBox && index == m_selected) comment = m_commentBox->Field().Text();
    commentLabel.SetText(comment, font);
}

// Each of the fifty labels takes its button's rectangle, 2 pixels lower, and an empty slot gets no
// text because Draw covers it with the empty face. The detail box is labelled last because
// LabelSlotBox changes font.height from the 10 set here.
void SaveLoadScreen::RelabelLarge(FontState& font) {
    font.height = 10;
    for (int i = 0; i < kLargeSlots; ++i) {
        const SlotSummary& s = Slot(i);
        TextLabel& label = m_texts[static_cast<size_t>(i)][0];
        const WidgetRect& r = Item(kLargeLabel + i).rect;
        font.textColour = i == m_selected ? 0x0000FFu : 0xFFFFFFu;
        label.Create(r.width, r.height);
        label.SetPosition(r.x, r.y + 2);
        label.SetText(s.used ? SmallLabel(s, RecordNumber(i)) : std::string(), font);
    }
    // The selected slot large, as a slot box of style 0 at the bottom.
    LabelSlotBox(m_selected, kDetailX, kDetailY, m_detail, font);
}

void SaveLoadScreen::Relabel() {
    FontState font;
    GetFont(font);
    if (m_style == 0) {
        // Slots 0..4 fill the left column and 5..9 the right. Slot 7, for example, is column 1,
        // row 2: x = 20 + 380 = 400, y = 76 + 184 = 260.
        for (int i = 0; i < kSlotsPerPage; ++i) {
            // The slot box of style 0: 376 × 90, two columns of five rows.
            LabelSlotBox(i, 20 + 380 * (i / kSlotRows), 76 + 92 * (i % kSlotRows),
                         m_texts[static_cast<size_t>(i)], font);
        }
    } else {
        RelabelLarge(font);
    }
    // Buttons are enabled and thumbnails rebuilt after the labels, and only then is a frame asked
    // for, so the frame shows the page complete.
    EnableButtons();
    MakeThumbnails();
    if (g_Renderer) g_Renderer->Redraw();
}

void SaveLoadScreen::EnableButtons() {
    for (int i = 0; i < SlotsOnPage(); ++i) {
        // Loading passes over empty slots; saving may pick any on a slot page.
        const bool usable = m_saveMode ? !QuickPage() : Slot(i).used;
        EnableItem(m_style == 0 ? kSlotThumbnail + i : kLargeThumbnail + i, usable);
        EnableItem(m_style == 0 ? kSlotText + i : kLargeLabel + i, usable);
    }
    if (m_style == 0) {
        for (int p = 0; p < kSlotPages; ++p) {
            // Value 1 marks the page shown and -1 the others. While loading, a page with no
            // records cannot be opened.
            EnableItem(kPageButton + p, m_saveMode || PageHasRecords(p));
            SetItemValue(kPageButton + p, p == m_page ? 1 : -1);
        }
        EnableItem(kQuickPageButton, !m_quickSaves.empty());
        SetItemValue(kQuickPageButton, QuickPage() ? 1 : -1);
    } else {
        // Style 1 has only the bank page and the quick-save page; exactly one of them is marked.
        EnableItem(kLargeBankPage, m_saveMode || PageHasRecords(0));
        SetItemValue(kLargeBankPage, QuickPage() ? -1 : 1);
        EnableItem(kLargeQuickPage, !m_quickSaves.empty());
        SetItemValue(kLargeQuickPage, QuickPage() ? 1 : -1);
    }
    // The quick tab needs quick saves, the save tab a started game, and the load tab at least one
    // record.
    EnableItem(ButtonOf(kQuickTab), !m_quickSaves.empty());
    EnableItem(ButtonOf(kSaveTab), m_gameStarted);
    EnableItem(ButtonOf(kLoadTab), AnyRecord());
    SetItemValue(ButtonOf(kSaveTab), m_saveMode ? 1 : -1);
    SetItemValue(ButtonOf(kLoadTab), m_saveMode ? -1 : 1);
    // The style in use is marked; the other style's button switches.
    SetItemValue(ButtonOf(kStyleButton1), m_style == 0 ? 1 : -1);
    SetItemValue(ButtonOf(kStyleButton2), m_style == 1 ? 1 : -1);
    // The action button follows the slot rule above for the selected slot. Delete needs a used
    // selected slot in either mode.
    EnableItem(ButtonOf(kActionButton), m_saveMode ? !QuickPage() : Slot(m_selected).used);
    EnableItem(ButtonOf(kDeleteButton), Slot(m_selected).used);
}

// An unused slot's picture is emptied and not moved. A used one gets the small pixels in style 1
// and the full ones in style 0, at its picture button's corner. In style 1 the detail box then
// gets the selected slot's full-size thumbnail.
void SaveLoadScreen::MakeThumbnails() {
    const bool large = m_style == 1;
    for (int i = 0; i < SlotsOnPage(); ++i) {
        Picture& picture = m_thumbnails[static_cast<size_t>(i)];
        const SlotSummary& s = Slot(i);
        if (!s.used) {
            picture.Take(std::nullopt);
            continue;
        }
        picture.Take(large ? PictureOf(s.small, kSmallThumbnailWidth, kSmallThumbnailHeight)
                           : PictureOf(s.thumbnail, kSlotThumbnailWidth, kSlotThumbnailHeight));
        const WidgetRect& r = Item(large ? kLargeThumbnail + i : kSlotThumbnail + i).rect;
        picture.SetPosition(r.x, r.y);
    }
    if (!large) return;
    const SlotSummary& s = Slot(m_selected);
    m_detailPicture.Take(s.used ? PictureOf(s.thumbnail, kSlotThumbnailWidth, kSlotThumbnailHeight)
                                : std::nullopt);
    m_detailPicture.SetPosition(kDetailX, kDetailY);
}

// Order is the stacking order: widgets, then thumbnails over their buttons, then texts, then style
// 1's empty faces and detail box, and the comment box last so it covers the rest.
void SaveLoadScreen::Draw(int focusItem, int state) {
    WidgetScreen::Draw(focusItem, state);
    if (!Shown() || !g_Renderer) return;
    const FrameSurface& target = g_Renderer->Target();
    for (Picture& picture : m_thumbnails)
        picture.Draw(target, 0xFFFFFFFFu);
    for (auto& texts : m_texts)
        for (TextLabel& label : texts)
            label.Draw(target);
    if (m_style == 1) {
        // An empty slot shows the sheet's empty face in place of its label (on the quick-save page only
        // the ten places quick saves can take).
        const int places = QuickPage() ? static_cast<int>(kQuickSaveRoom) : kLargeSlots;
        for (int i = 0; i < places; ++i) {
            if (Slot(i).used) continue;
            LayerSlot& face = m_emptyFaces[i == m_selected ? 1 : 0];
            const WidgetRect& r = Item(kLargeLabel + i).rect;
            face.SetPosition(r.x, r.y);
            face.Draw(target, 0xFFFFFFFFu);
        }
        m_detailPicture.Draw(target, 0xFFFFFFFFu);
        for (TextLabel& label : m_detail)
            label.Draw(target);
    }
    if (m_commentBox) m_commentBox->Draw(-1, 0);
}

// After the base reload, the sheet faces and thumbnails are rebuilt from the kept slot data, and
// each label reloads itself.
void SaveLoadScreen::Reload() {
    WidgetScreen::Reload();
    LoadEmptyFaces();
    MakeThumbnails();
    for (auto& texts : m_texts)
        for (TextLabel& label : texts)
            label.Reload();
    for (TextLabel& label : m_detail)
        label.Reload();
    if (m_commentBox) m_commentBox->Reload();
}

// Label texts are held in Shift-JIS and converted to UTF-8 for the dump. "commentBox" is null
// while the box is closed, and "detail" is null in style 0.
nlohmann::ordered_json SaveLoadScreen::DescribeSaveLoad() const {
    const auto box = [](const std::array<TextLabel, 3>& labels) {
        const auto& [number, line, comment] = labels;
        return nlohmann::ordered_json{{"number", platform::SjisToUtf8(number.Text())},
                                      {"line", platform::SjisToUtf8(line.Text())},
                                      {"comment", platform::SjisToUtf8(comment.Text())}};
    };
    return {{"mode", m_saveMode ? "save" : "load"},
            {"style", m_style},
            {"bank", m_bank},
            {"page", m_page},
            {"focus", m_selected},
            {"record", RecordNumber(m_selected)},
            {"used", Slot(m_selected).used},
            {"commentBox", m_commentBox ? m_commentBox->Field().Describe() : nlohmann::ordered_json(nullptr)},
            {"commentInHand", platform::SjisToUtf8(m_commentInHand)},
            {"slots",
             [&] {
                 // Style 0: each slot's number, line and comment; style 1: each slot's label.
                 nlohmann::ordered_json slots = nlohmann::ordered_json::array();
                 // One entry per slot in m_texts. Style 1 sets only the first label of each, so
                 // only that one is described.
                 for (const auto& labels : m_texts) {
                     if (m_style == 0)
                         slots.push_back(box(labels));
                     else
                         slots.push_back({{"label", platform::SjisToUtf8(labels[0].Text())}});
                 }
                 return slots;
             }()},
            {"detail", m_style == 1 ? box(m_detail) : nlohmann::ordered_json(nullptr)}};
}

}  // namespace tsumugi
