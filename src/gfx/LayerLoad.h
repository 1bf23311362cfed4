// Loading a picture into a layer of the scene: the one path by which every layer operation turns a
// picture name into a slot's texture, so that colour filters, the half-brightness background and the
// blur are applied the same way everywhere — and again when the renderer rebuilds its textures
// (Restore, through the reload-filter hook installed by InstallReloadFilter).
//
//   LoadPicture(name) → the filter step for the position's record → background only: half brightness
//   when dimmed, the record's blur when asked → the slot load (background plain, character with its
//   mask, at its position with the picture's own offsets) → record's `picture` = name → trace "show"
//
// The filter step: the record's appliedFilter becomes "NULL"; the per-picture list entry for the
// picture (FindListFilter) is applied when there is one, else the record's requested filter unless it
// is "NULL" or "NONE"; the filter used is copied into appliedFilter.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tsumugi {

class OrderedLayerSlot;

// Runs the filter step for `record` (0..2 characters, 3 background) on the picture at the front of
// `picture`, loaded under `pictureName`.
void ApplyRecordFilter(int record, std::string_view pictureName, std::span<uint8_t> picture);

// Halves the colour image's brightness: 24-bit pixels byte by byte, 8-bit images through their palette.
// The mask is not touched.  False when the bytes are not a valid colour image.
bool HalveBrightness(std::span<uint8_t> picture);

// Clears background layer `layer` (0 or 4) and loads the picture there with record 3's filters, at half
// brightness when `dimmed`, with record 3's blur when `blurred`; places it at g_BackgroundRect.  Layer 0
// is made visible, layer 4 stays hidden until a transition draws it.  Remembers the dimmed flag in the
// renderer.  False without a renderer or when the picture gave no texture.
bool LoadBackgroundLayer(int layer, std::string_view name, bool dimmed = false, bool blurred = false);

// Clears character layer `layer` (1–3 shown, 5–7 incoming) and loads the picture there with record
// `record`'s filters, at (x, y) with the picture's own offsets and the given priority; visible (colour
// 0xFFFFFFFF) or hidden (0).
bool LoadCharacterLayer(int layer, std::string_view name, int record, int32_t x, int32_t y, int32_t priority,
                        bool visible);

// Empties a character or overlap slot entirely: picture, position, colour, priority 0, no overlap pair.
void ClearCharacter(OrderedLayerSlot& slot);

// Makes the renderer's Restore apply the filter step (and the background's half brightness and blur)
// to every scene picture it loads again.
void InstallReloadFilter();

}  // namespace tsumugi
