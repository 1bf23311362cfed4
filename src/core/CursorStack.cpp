// The cursor stack: screens put the pointer on their default button and back.  The platform speaks
// game-area coordinates in every presentation, so no window-to-screen translation is needed here.
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "core/ShellServices.h"
#include "platform/Platform.h"

namespace tsumugi {

int32_t g_CursorLevel = 0;

namespace {

struct Point {
    int x = -1;
    int y = -1;
};
// Restore positions of levels 0..9 and pushed positions of levels 1..10.
std::array<Point, 10> g_RestorePositions;
std::array<Point, 11> g_PushedPositions;
// Pushes are remembered up to this level; one more would have no restore slot to undo it from.
constexpr int32_t kMaxRememberedLevel = 9;

}  // namespace

void PushCursor(int x, int y, bool remember) {
    if (Option(OptionKey::AUTOMCUR) == 0) return;
    auto& sys = platform::Sys();
    Point p;
    sys.GetCursorPos(p.x, p.y);
    const bool keep = remember && g_CursorLevel < kMaxRememberedLevel;
    if (keep) g_RestorePositions[g_CursorLevel] = p;
    if (x < 0) x = p.x;
    if (y < 0) y = p.y;
    if (keep) {
        g_PushedPositions[g_CursorLevel + 1] = Point{x, y};
        ++g_CursorLevel;
    }
    sys.SetCursorPos(x, y);
}

void PopCursor() {
    if (g_CursorLevel < 1 || g_CursorLevel > kMaxRememberedLevel) return;
    --g_CursorLevel;
    const Point p = g_RestorePositions[g_CursorLevel];
    platform::Sys().SetCursorPos(p.x, p.y);
    g_RestorePositions[g_CursorLevel] = Point{};
}

void ResetCursorStack() {
    g_CursorLevel = 0;
    g_RestorePositions.fill(Point{});
    g_PushedPositions.fill(Point{});
}

}  // namespace tsumugi
