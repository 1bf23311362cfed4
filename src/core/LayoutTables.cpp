/*
 * Defines the layout tables and their start values. ResetLayoutTables fills every table with fixed
 * defaults. RecomputeGalleryPageStarts derives the gallery's page starts from the row counts, so
 * it has to run after those counts change.
 */
#include "core/LayoutTables.h"

#include <cstring>

namespace tsumugi {

std::array<BarButton, kBarButtonCount> g_BarButtons{};
std::array<int32_t, 8> g_ChoiceLayout{};
TitleLayout g_TitleLayout{};
std::array<int32_t, 8> g_ExtrasGrid{};
std::array<std::array<uint8_t, 4>, kGalleryPages> g_GalleryRows{};
std::array<uint8_t, 4> g_GalleryPageStart{};
std::array<EndingPicture, kEndingPictureRoom> g_EndingPictures{};
int32_t g_EndingPictureCount = 0;
std::array<EndingCue, kEndingCueRoom> g_EndingCues{};
int32_t g_EndingCueCount = 0;
std::array<int32_t, 11> g_Layout135{};
std::array<int32_t, 6> g_Layout137{};
std::array<int32_t, 6> g_Layout138{};
std::array<int32_t, 6> g_Layout139{};

// Each start is the previous start plus the previous page's four row counts. With five thumbnails
// in every row, the starts become 0, 20, 40, 60.
void RecomputeGalleryPageStarts() {
    g_GalleryPageStart[0] = 0;
    for (size_t k = 1; k <= kGalleryPages; ++k) {
        unsigned sum = g_GalleryPageStart[k - 1];
        for (uint8_t count : g_GalleryRows[k - 1])
            sum += count;
        g_GalleryPageStart[k] = static_cast<uint8_t>(sum);
    }
}

void ResetLayoutTables() {
    g_BarButtons = {};
    // Buttons 1 to 5 get default places, and buttons 0 and 6 to 9 stay zero. Buttons 1 to 3 sit in
    // one row 43 pixels apart. Buttons 4 and 5 sit below them and span the row's full 124 pixels.
    g_BarButtons[1] = {653, 460, 38, 40, 0, 0};
    g_BarButtons[2] = {696, 460, 38, 40, 0, 0};
    g_BarButtons[3] = {739, 460, 38, 40, 0, 0};
    g_BarButtons[4] = {653, 505, 124, 40, 0, 0};
    g_BarButtons[5] = {653, 550, 124, 40, 0, 0};
    g_ChoiceLayout = {8, 192, 784, 32, 64, 3, 24, 900};
    g_TitleLayout = TitleLayout{};
    g_TitleLayout.track = 0;
    g_TitleLayout.itemCount = 4;
    g_TitleLayout.unread1 = 16;
    g_TitleLayout.unread2 = 20;
    g_TitleLayout.itemWidth = 320;
    g_TitleLayout.itemHeight = 60;
    g_TitleLayout.unread3 = 100;
    g_ExtrasGrid = {96, 64, 210, 90, 160, 112, 0, 0};
    for (auto& page : g_GalleryRows)
        page.fill(0);
    // These starts equal twenty thumbnails per page even though the row counts were just zeroed,
    // until RecomputeGalleryPageStarts replaces them.
    g_GalleryPageStart = {0, 20, 40, 60};
    g_EndingPictures = {};
    // Only the first ending picture gets an end second of 999; the others stay zeroed.
    g_EndingPictures[0].endSecond = 999;
    g_EndingPictureCount = 0;
    g_EndingCues = {};
    g_EndingCueCount = 0;
    g_Layout135 = {14, 432, 32, 320, 40, 40, 0, 24, 800, 8, 8};
    g_Layout137 = {480, 512, 72, 72, 0, 0};
    g_Layout138 = {320, 512, 72, 72, 0, 0};
    g_Layout139 = {600, 544, 120, 40, 0, 0};
}

}  // namespace tsumugi
