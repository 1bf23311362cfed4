// The layout parameters the scenario sets for the interface: the message window's button bar, the
// choice panel, the title menu, the extras grid, the picture gallery's pages, the ending roll's
// pictures and voice cues, and four groups nothing reads.  All are process-wide fixed-size tables of
// 32-bit integers (the gallery rows and page starts are bytes); they keep their values for the whole
// run — a return to the start does not reset them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tsumugi {

constexpr int kBarButtonCount = 10;
constexpr int kEndingPictureRoom = 10;
constexpr int kEndingCueRoom = 16;
constexpr int kGalleryPages = 3;
constexpr size_t kTitleNameBytes = 260;
constexpr size_t kEndingNameBytes = 32;

// One button of the message window's bar: x, y, width, height, and two numbers stored and not read.
using BarButton = std::array<int32_t, 6>;

struct TitleLayout {
    std::array<char, kTitleNameBytes> backing;  // backing picture name
    std::array<char, kTitleNameBytes> sheet;    // button sheet name
    int32_t track;                              // title music track
    int32_t itemCount;
    int32_t unread1;
    int32_t unread2;
    int32_t itemWidth;
    int32_t itemHeight;
    int32_t unread3;
};

struct EndingPicture {
    char name[kEndingNameBytes];  // picture file name with ".IAF"
    int32_t startSecond;
    int32_t endSecond;
};
static_assert(sizeof(EndingPicture) == 40 && std::is_trivially_copyable_v<EndingPicture>);

struct EndingCue {
    int32_t timeMs;
    int32_t archive;  // voice archive index
    int32_t offset;   // clip offset
};

// ---- Per-process layout tables (reset by ResetLayoutTables only at engine reset) ----
extern std::array<BarButton, kBarButtonCount> g_BarButtons;  // opcode 122 sets button 1, ..., 131 button 10
// Left, top, item width, item height, item step, a number kept only in saves, font height, font weight.
extern std::array<int32_t, 8> g_ChoiceLayout;
extern TitleLayout g_TitleLayout;
// Left, top, cell width, cell height, horizontal step, vertical step, two numbers added to cell positions.
extern std::array<int32_t, 8> g_ExtrasGrid;
// For each page 1..3 the number of thumbnails in each of its four rows.
extern std::array<std::array<uint8_t, 4>, kGalleryPages> g_GalleryRows;
// The first thumbnail group of pages 1, 2, 3 and the end of page 3.
extern std::array<uint8_t, 4> g_GalleryPageStart;
extern std::array<EndingPicture, kEndingPictureRoom> g_EndingPictures;
extern int32_t g_EndingPictureCount;
extern std::array<EndingCue, kEndingCueRoom> g_EndingCues;
extern int32_t g_EndingCueCount;
// Groups stored by opcodes 135, 137, 138 and 139 that nothing reads.
extern std::array<int32_t, 11> g_Layout135;
extern std::array<int32_t, 6> g_Layout137;
extern std::array<int32_t, 6> g_Layout138;
extern std::array<int32_t, 6> g_Layout139;

// The page starts from the row counts: entry 0 = 0, entry k = entry k − 1 + the sum of page k's counts.
void RecomputeGalleryPageStarts();

// Every table at its initial values.
void ResetLayoutTables();

}  // namespace tsumugi
