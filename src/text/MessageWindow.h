// The message window's entry points for the rest of the engine: creating the window's drawable at
// start-up, showing and hiding the window (frame, plate, text and bar), clearing the page, the two text
// images the page is composed in, and the message window's side of the picture instructions (the
// picture-name prefix, closing the window unless the instruction keeps it, the transition time).
//
// OpenMessageWindow loads the frame ("WAKU%d0" by WINDWALLP, "WAKU20" in the alternative style) at the
// game definition's window position, 20 pixels higher while the unlocked button bar is slid in, creates
// the bar strip and the click-wait pictures, and shows the bar when it is locked or slid in.  Nothing
// happens while the load or save screen is open (AppState 1, 16) or in AppState 12.
// CloseMessageWindow (only when shown) gives the frame up, empties the page text and the text layers,
// hides the plate and the bar.  Neither redraws: the caller's next frame shows the change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/PicturePath.h"
#include "gfx/PictureWindow.h"
#include "text/TextImage.h"

namespace tsumugi {

class MessageWindowDrawable;

// ---- Per-game message-window state (reset by ResetMessageWindow) ----
extern uint8_t g_WindowShown;  // 1 while the frame is shown

// Start-up step 0, once the renderer exists: builds the drawable (hidden) and hands it to the renderer.
void CreateMessageWindow();
// The drawable; nullptr before CreateMessageWindow.
MessageWindowDrawable* MessageWindowObject();
// The message text images, 792 × 120: text and drop shadow.
TextImage& MessageTextImage();
TextImage& MessageShadowImage();

void OpenMessageWindow();
void CloseMessageWindow();
// Clears the text images and the text layers and, with clearLines, the page text.
void ClearPage(bool clearLines);
// The frame's top: the definition's, or 20 pixels above the bottom edge while the unlocked bar is in.
int32_t WindowTopForBar(bool barSlidIn);
// Hides the click-wait indicator (the redraw step stopped); its next frame is frame 0.
void HideClickWait();

// Resets the whole message window: page, layout, speaker, backlog, choice texts, the drawable.
void ResetMessageWindow();

}  // namespace tsumugi
