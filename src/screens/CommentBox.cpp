/*
 * Builds the comment box as a widget screen whose single text-input item marks the field's place,
 * while a separate TextInput holds and draws the text; Draw and Reload pass through to both.
 */
#include "screens/CommentBox.h"

#include <array>

#include "gfx/Renderer.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

constexpr char kCommentBacking[] = "EDBXBG";
// The field inside the box: 4 pixels in, one line of 16-pixel text.
constexpr int kInset = 4;
constexpr int kFontHeight = 16;

}  // namespace

CommentBox::CommentBox(int x, int y, std::string_view initial) : WidgetScreen("comment") {
    SetBacking(kCommentBacking, x, y, kCommentBoxWidth, kCommentBoxHeight, 0, 0);
    // The field is 232 × 18, set 4 pixels in from the box's corner.
    const WidgetRect field = {x + kInset, y + kInset, kCommentBoxWidth - 2 * kInset, kFontHeight + 2};
    const std::array<WidgetRect, 1> rects = {field};
    const std::array<int32_t, 1> kinds = {static_cast<int32_t>(WidgetKind::TextInput)};
    const std::array<WidgetGroup, 1> groups = {WidgetGroup{1, 0}};
    // With no sheet and no sources the item has no faces; the TextInput draws the field.
    BuildItems({}, rects, {}, kinds, groups);
    // The system's gothic face, weight 500, white on the box.
    FontState font;
    font.kind = 0;
    font.height = kFontHeight;
    font.weight = 500;
    font.textColour = 0xFFFFFF;
    font.shadowColour = 0x000000;
    m_field = std::make_unique<TextInput>(field.x, field.y, field.width, field.height, font, kCommentBytes,
                                          kCommentBytes);
    m_field->Open(initial);
}

void CommentBox::Draw(int focusItem, int state) {
    WidgetScreen::Draw(focusItem, state);
    // The text is drawn after the base, and only while the screen is shown.
    if (Shown() && g_Renderer) m_field->Draw(g_Renderer->Target());
}

void CommentBox::Reload() {
    WidgetScreen::Reload();
    m_field->Reload();
}

}  // namespace tsumugi
