// Screenshots and save thumbnails.  Neither reads the screen back: both compose the scene again from
// the layer state (background plus the characters with their masks) into g_SceneImage, a 24-bit
// picture in the in-memory BMP layout.  The cut-in, the message window and the panels are therefore
// never part of them.
//
// The layer state is given as a SceneLayout (the background's tag, each character position's tag and
// priority, the priority map and the standard positions); ComposeScene hands back what it derives from
// it (the priority map and the scene positions) for the layer records to keep.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tsumugi {

class Renderer;

constexpr size_t kSceneImageBytes = 4194304;
constexpr size_t kThumbnailBytes = 69120;  // 120 × 144 pixels of 4 bytes
constexpr int kThumbnailWidth = 120;
constexpr int kThumbnailHeight = 144;

// ---- Per-process screenshot state (reset by ResetScreenshots) ----
// The composed scene: "BM", file size at byte 2, pixel-data offset at byte 10, rows bottom-up.
extern std::vector<uint8_t> g_SceneImage;
// Set while a screenshot is being written.
extern bool g_ScreenshotRunning;

struct SceneLayout {
    // The background's base name ("BG01"); empty when no background is shown.
    std::string backgroundTag;
    struct Character {
        std::string tag = "NULL";  // base name, "NULL" for an empty position
        int8_t priority = 0;
    };
    std::array<Character, 3> characters;
    // Byte p (1..3) names the character record with priority p; kept from earlier scenes.
    std::array<uint8_t, 4> priorityMap{};
    // The five standard positions of a character.
    std::array<int32_t, 5> standardX{-264, -200, 0, 180, 232};
};

struct ComposedScene {
    std::array<uint8_t, 4> priorityMap{};
    std::array<int32_t, 3> sceneX{};      // standard position + 400 for each character record
    std::array<std::string, 3> pictures;  // "CG\" + tag for each record composed, else empty
    bool composed = false;                // false: no background, g_SceneImage kept what it held
};

// Builds g_SceneImage: the background, then the characters by rising priority (priority 1 lowest, so
// priority 3 lies on top) at x = scene position + the picture's horizontal offset − 400 and y = its
// vertical offset.
ComposedScene ComposeScene(Renderer& renderer, SceneLayout& layout);

// The menu command: writes "BMP\" + the background's tag + the shown characters' tags + ".BMP" and tells
// the player how it went.  Creates the BMP folder when it is missing.  The bytes written, 0 on failure.
uint32_t SaveScreenshot(Renderer& renderer, SceneLayout& layout);

// Composes the scene and reduces it into the renderer's thumbnail buffer: 120 × 144 pixels of blue,
// green, red and alpha 255, rows bottom-up; the top 90 rows hold the scene at 120 × 90, the next 54 rows
// hold it at 72 × 54 on the left (black beside it).  Each thumbnail pixel is the average of the scene
// pixels it covers.  Returns the 69,120 bytes.
std::span<const uint8_t> MakeThumbnail(Renderer& renderer, SceneLayout& layout);

// Free bytes on the file system of the game folder, 0xFFFFFFFF when more than that; 0 (with a message)
// when it cannot be told.
uint32_t FreeSpace();
// The byte count as FreeSpace reports it.
uint32_t ClampFreeSpace(uint64_t bytes);

void ResetScreenshots();

}  // namespace tsumugi
