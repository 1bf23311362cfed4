// CommentBox: the save screen's box for a slot's comment — the backing "EDBXBG" with one text field
// (widget kind 8) holding at most the 23 bytes the record's 24-byte comment keeps before its NUL.
// It lives while AppState is 17; the save screen draws it over itself and hands it the keyboard.
#pragma once

#include <memory>
#include <string_view>

#include "screens/TextInput.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

// The box's size, and the bytes its field takes.
constexpr int kCommentBoxWidth = 240;
constexpr int kCommentBoxHeight = 26;
constexpr size_t kCommentBytes = 23;

class CommentBox final : public WidgetScreen {
  public:
    // A box with its top-left at (x, y), its field holding `initial` (Shift-JIS).
    CommentBox(int x, int y, std::string_view initial);

    TextInput& Field() { return *m_field; }
    const TextInput& Field() const { return *m_field; }

    void Draw(int focusItem, int state) override;
    void Reload() override;

  private:
    std::unique_ptr<TextInput> m_field;
};

}  // namespace tsumugi
