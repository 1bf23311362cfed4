// The in-game message dialog that ShowMessageDialog raises once the renderer exists: the picture
// "MSGDLG" (or "MSGDLG512" for a longest line of more than 33 bytes) centred in the game area, the text
// lines drawn through the glyph rasteriser at (8, 8 + 16·i) inside it in the 14-pixel font of weight 600,
// and a row of 64 × 20 buttons 8 pixels above its bottom edge, their faces cut from "MSGDLGBTN".
//
// Button faces in "MSGDLGBTN": one 20-pixel row per kind (OK, Cancel, Yes, No from the top), the normal
// face in columns 0..63 and the highlighted face (under the pointer) in columns 64..127.
//
// The panel is an overlay the renderer draws over everything but the status display while it is
// registered as the renderer's dialog; a click on a button gives the button's answer (DIALOG_YES, ...).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/LayerSlot.h"
#include "gfx/Overlay.h"

namespace tsumugi {

// The dialog picture for a text: "MSGDLG512" when (longest line in bytes / 2) · 16 > 256.
std::string_view DialogPictureName(std::string_view text);
// The text split at '\n' (a trailing empty line is kept, like the lines the dialog draws).
std::vector<std::string> DialogLines(std::string_view text);

struct DialogButton {
    int answer = 0;  // DIALOG_OK, DIALOG_CANCEL, DIALOG_YES or DIALOG_NO
    int x = 0;       // game-area position
    int y = 0;
};
constexpr int kDialogButtonWidth = 64;
constexpr int kDialogButtonHeight = 20;

// Where the buttons of `buttonSet` stand for a dialog picture of pictureWidth × pictureHeight at (x, y).
std::vector<DialogButton> DialogButtonLayout(int buttonSet, int x, int y, int pictureWidth,
                                             int pictureHeight);

class MessageDialogPanel final : public Overlay {
  public:
    // Builds the dialog for `text` (Shift-JIS) centred in a game area of gameWidth × gameHeight.
    MessageDialogPanel(std::string_view text, int buttonSet, int gameWidth, int gameHeight);

    // Loads the pictures and draws the text; false when the dialog picture could not be had (the
    // caller then asks through the system message box, since nothing could be clicked).
    bool Build();

    const std::string& PictureName() const { return m_pictureName; }
    const std::vector<DialogButton>& Buttons() const { return m_buttons; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

    // The answer of the button under a game-area point, 0 for none.
    int ButtonAt(int x, int y) const;
    // The pointer moved: highlights the button under it.  True when the highlight changed.
    bool Hover(int x, int y);
    // The player's answer once a button was clicked; 0 until then.
    int Result() const { return m_result; }
    // A click at a game-area point: a button sets the result.  True when it did.
    bool Click(int x, int y);
    void SetResult(int answer) { m_result = answer; }

    void Draw(int focusItem, int state) override;
    void Reload() override;
    OverlayBounds Bounds() const override;

  private:
    // A slot whose texture is made here (the text layer).
    class TextSlot final : public LayerSlot {
      public:
        bool Take(std::optional<Texture> texture) { return Adopt(std::move(texture)); }
    };

    void LoadButtonFaces();
    void DrawText();

    std::vector<std::string> m_lines;
    std::string m_pictureName;
    int m_buttonSet = 0;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    LayerSlot m_picture;
    TextSlot m_text;
    std::vector<DialogButton> m_buttons;
    std::vector<std::array<LayerSlot, 2>> m_faces;  // normal and highlighted face per button
    int m_hover = -1;
    int m_result = 0;
};

// The dialog on screen while ShowMessageDialog's loop runs (nullptr otherwise); the input handlers give
// it the pointer in AppState 26.
extern MessageDialogPanel* g_ActiveDialog;

}  // namespace tsumugi
