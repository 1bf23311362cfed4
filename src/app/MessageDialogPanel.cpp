/*
 * Builds the drawn message dialog from its pictures. The constructor splits the text and chooses
 * the picture; Build then loads it centred, lays out the buttons, cuts their two faces from the
 * button sheet and renders the text into a texture. Draw stacks the picture, the faces and the
 * text, and Reload repeats the loads at the place Build chose. Build must succeed before the panel
 * is drawn or hit-tested, since position, size and buttons are all set there. Hover and Click both
 * find buttons through ButtonAt; Click stores the answer that Result reports.
 */
#include "app/MessageDialogPanel.h"

#include <algorithm>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "gfx/PictureSheet.h"
#include "gfx/Renderer.h"
#include "gfx/TextureFactory.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/MessageWindow.h"
#include "text/TextImage.h"

namespace tsumugi {
namespace {

constexpr int kTextHeight = 14;
constexpr int kTextWeight = 600;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int kLineStep = 16;
constexpr int kTextMargin = 8;

// The row of a kind's faces in "MSGDLGBTN".
int FaceRow(int answer) {
    switch (answer) {
        case DIALOG_CANCEL:
            return 1;
        case DIALOG_YES:
            return 2;
        case DIALOG_NO:
            return 3;
        // DIALOG_OK, and any answer not listed, uses the top row.
        default:
            return 0;
    }
}

}  // namespace

// Every '\n' ends a line, so "a\n" gives "a" plus an empty line, and an empty text gives one empty
// line.
std::vector<std::string> DialogLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string_view DialogPictureName(std::string_view text) {
    size_t longest = 0;
    for (const auto& line : DialogLines(text))
        longest = std::max(longest, line.size());
    // Uses integer halving: a 34-byte line gives 17·16 = 272 > 256 and "MSGDLG512", while a
    // 33-byte line gives 16·16 = 256 and "MSGDLG".
    return (longest / 2) * 16 > 256 ? "MSGDLG512" : "MSGDLG";
}

std::vector<DialogButton> DialogButtonLayout(int buttonSet, int x, int y, int pictureWidth,
                                             int pictureHeight) {
    // The button row's bottom is 8 pixels above the picture's, and buttons are packed from the
    // right edge with 8-pixel gaps. For example, a Yes/No dialog 400 wide at x = 200 puts Yes at
    // 456 and No at 528. An unknown set falls to the centred OK.
    const int row = y + pictureHeight - kDialogButtonHeight - 8;
    const int w = kDialogButtonWidth;
    switch (buttonSet) {
        case MB_SET_YESNO:
            return {{DIALOG_YES, x + pictureWidth - 2 * w - 16, row},
                    {DIALOG_NO, x + pictureWidth - w - 8, row}};
        case MB_SET_OKCANCEL:
            return {{DIALOG_OK, x + pictureWidth - 2 * w - 16, row},
                    {DIALOG_CANCEL, x + pictureWidth - w - 8, row}};
        case MB_SET_YESNOCANCEL:
            return {{DIALOG_YES, x + pictureWidth - 3 * w - 24, row},
                    {DIALOG_NO, x + pictureWidth - 2 * w - 16, row},
                    {DIALOG_CANCEL, x + pictureWidth - w - 8, row}};
        default:
            return {{DIALOG_OK, x + (pictureWidth - w) / 2, row}};
    }
}

MessageDialogPanel::MessageDialogPanel(std::string_view text, int buttonSet, int gameWidth, int gameHeight)
    : m_lines(DialogLines(text)),
      m_pictureName(DialogPictureName(text)),
      m_buttonSet(buttonSet),
      m_gameWidth(gameWidth),
      m_gameHeight(gameHeight) {}

bool MessageDialogPanel::Build() {
    if (!g_Renderer) return false;
    if (!g_Renderer->LoadIntoSlot(m_picture, MakePicturePath(m_pictureName), true)) return false;
    m_width = m_picture.PictureWidth();
    m_height = m_picture.PictureHeight();
    // A picture smaller than one button could not hold one, so the panel is left unplaced and
    // without buttons.
    if (m_width < kDialogButtonWidth || m_height < kDialogButtonHeight) return false;
    // Centred in the game area (the game's own 800 × 600 for the usual size; a smaller game area keeps
    // the buttons on the screen).
    m_x = (m_gameWidth - m_width) / 2;
    m_y = (m_gameHeight - m_height) / 2;
    m_picture.SetPosition(m_x, m_y);
    m_picture.SetColour(kOpaqueWhite);
    // The layout needs the final position and size, and LoadButtonFaces and DrawText depend on the
    // fields set above, so this order is required.
    m_buttons = DialogButtonLayout(m_buttonSet, m_x, m_y, m_width, m_height);
    LoadButtonFaces();
    DrawText();
    return true;
}

void MessageDialogPanel::LoadButtonFaces() {
    m_faces.clear();
    m_faces.resize(m_buttons.size());
    PictureSheet sheet(g_Renderer->Pictures());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        for (int face = 0; face < 2; ++face) {
            LayerSlot& slot = m_faces[i][static_cast<size_t>(face)];
            // The face column is 0 or 64 and the row comes from FaceRow. For example, the
            // highlighted No face is cut at (64, 60).
            const int built = sheet.LoadPictureRect(MakePicturePath("MSGDLGBTN"), face * kDialogButtonWidth,
                                                    FaceRow(m_buttons[i].answer) * kDialogButtonHeight,
                                                    kDialogButtonWidth, kDialogButtonHeight);
            if (built < 0) continue;  // no face: the button stays clickable, drawn by the dialog picture
            if (built == 1)
                slot.LoadMasked(sheet.Result());
            else
                slot.LoadPlain(sheet.Result());
            slot.SetPosition(m_buttons[i].x, m_buttons[i].y);
            slot.SetColour(kOpaqueWhite);
        }
    }
}

void MessageDialogPanel::DrawText() {
    TextImage text(m_width, m_height);
    TextImage shadow(m_width, m_height);
    // The shared text images and font are swapped for the dialog's own and restored afterwards, so
    // the dialog's glyphs do not disturb the state that other text drawing uses.
    TextImage* previousText = SelectedTextImage();
    TextImage* previousShadow = SelectedShadowImage();
    FontState saved;
    GetFont(saved);
    SetTextImages(&text, &shadow);
    SetFont(0, kTextHeight, kTextWeight, kTextColour, 0);
    const bool smooth = Option(OptionKey::FONTSMTH) != 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        const int y = kTextMargin + kLineStep * static_cast<int>(i);
        if (y + kTextHeight > m_height) break;
        int pen = kTextMargin;
        for (size_t at = 0; at < line.size();) {
            const uint8_t lead = static_cast<uint8_t>(line[at]);
            if (lead == '\t') {
                pen = TabStop(pen, kTextHeight);
                ++at;
                continue;
            }
            // Clamped to the bytes that remain, so a lead byte at the end of a line cannot read
            // past it. The pen still advances by the full code length.
            const int length = std::min<int>(CodeLength(lead), static_cast<int>(line.size() - at));
            const std::string_view code(line.data() + at, static_cast<size_t>(length));
            if (smooth)
                DrawGlyphGdi(nullptr, nullptr, code, pen, y, m_width, m_height, kTextColour, 0);
            else
                DrawGlyphPlain(nullptr, nullptr, code, pen, y, m_width, m_height, kTextColour, 0);
            pen += PenAdvance(CodeLength(lead), kTextHeight);
            at += static_cast<size_t>(length);
        }
    }
    SetTextImages(previousText, previousShadow);
    SetFont(saved.kind, saved.height, saved.weight, saved.textColour, saved.shadowColour);
    // The texture is picture-sized with coordinates relative to the picture, so it is placed at
    // the picture's own origin.
    m_text.Take(TextureFromDds(text.Bytes()));
    m_text.SetPosition(m_x, m_y);
    m_text.SetColour(kOpaqueWhite);
}

int MessageDialogPanel::ButtonAt(int x, int y) const {
    for (const auto& b : m_buttons) {
        if (x >= b.x && y >= b.y && x < b.x + kDialogButtonWidth && y < b.y + kDialogButtonHeight)
            return b.answer;
    }
    return 0;
}

bool MessageDialogPanel::Hover(int x, int y) {
    const int answer = ButtonAt(x, y);
    int hover = -1;
    // Finds the index of the button that carries the hovered answer, or -1 when the point is over
    // no button.
    for (size_t i = 0; i < m_buttons.size() && answer != 0; ++i) {
        if (m_buttons[i].answer == answer) hover = static_cast<int>(i);
    }
    if (hover == m_hover) return false;
    m_hover = hover;
    return true;
}

bool MessageDialogPanel::Click(int x, int y) {
    const int answer = ButtonAt(x, y);
    // A click off the buttons leaves any earlier result unchanged.
    if (answer == 0) return false;
    m_result = answer;
    return true;
}

// focusItem and state are unused. The text is drawn last so that it lies above the picture and the
// button faces.
void MessageDialogPanel::Draw(int /*focusItem*/, int /*state*/) {
    if (!g_Renderer) return;
    const FrameSurface& target = g_Renderer->Target();
    m_picture.DrawIfVisible(target);
    for (size_t i = 0; i < m_faces.size(); ++i)
        m_faces[i][static_cast<int>(i) == m_hover ? 1 : 0].DrawIfVisible(target);
    m_text.DrawIfVisible(target);
}

void MessageDialogPanel::Reload() {
    if (!g_Renderer) return;
    // Unlike Build, this does not check the load result, and it keeps the position, size and
    // button layout from Build.
    g_Renderer->LoadIntoSlot(m_picture, MakePicturePath(m_pictureName), true);
    m_picture.SetPosition(m_x, m_y);
    m_picture.SetColour(kOpaqueWhite);
    LoadButtonFaces();
    DrawText();
}

OverlayBounds MessageDialogPanel::Bounds() const {
    return {m_x, m_y, m_width, m_height};
}

}  // namespace tsumugi
