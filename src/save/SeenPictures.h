// The seen-picture marks: one flag per entry of the game definition's event-picture list, set the
// first time a picture instruction shows that picture (for the picture gallery of the extras).  Kept in
// memory here; the flag file that carries them across runs is written by the flag-file code, which
// reads g_SeenPictures and is told of every new mark through the hook below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tsumugi {

// Room of the event-picture list ("//ChkNameStr").
constexpr int kSeenPictureRoom = 465;

// ---- Per-process flags (never reset by a new game or a load) ----
// Entry k is seen when its byte equals SeenPictureBit(k), clear when it is 0.
extern std::array<uint8_t, kSeenPictureRoom> g_SeenPictures;
// Called after a picture was marked for the first time (the flag file is then written).
extern std::function<void()> g_SeenPicturesChanged;

// The bit that stands for entry k in its byte: one of eight positions, cycling with the index.
constexpr uint8_t SeenPictureBit(int k) {
    return static_cast<uint8_t>(1u << (k % 8));
}

// Marks the picture seen when it is on the event-picture list (its base name compared exactly with the
// list's names).  Nothing while the scenario's replay mode is on.  True when the mark is new.
bool MarkPictureSeen(std::string_view name);
// Whether event picture k (0-based index of the list) has been seen; false outside the list.
bool IsPictureSeen(int k);

void ResetSeenPictures();

}  // namespace tsumugi
