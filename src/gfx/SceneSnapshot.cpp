/*
 * Saves the visible scene into a fixed 104-byte block and rebuilds it from one. SnapshotScene
 * reads the renderer's background layer, character layers 1..3 and the cut-in globals, then writes
 * names, positions, priorities and the dim flag at the offsets below. RestoreSceneSnapshot reads
 * the same offsets back into g_LayerRecords and g_BackgroundRect. When a renderer exists it also
 * reloads the layers, and in every case it shows or clears the cut-in, ending with a single
 * redraw. The two functions must agree on every offset.
 */
#include "gfx/SceneSnapshot.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/LayerLoad.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "gfx/LittleEndian.h"
#include "gfx/Renderer.h"
#include "gfx/PicturePath.h"
#include "gfx/PictureWindow.h"

namespace tsumugi {
namespace {

// Byte offsets into the block, which must match the layout in SceneSnapshot.h; kCutInBytes and
// kNameBytes are field widths, not offsets.
constexpr size_t kBackground = 0;
constexpr size_t kCharacters = 16;
constexpr size_t kX = 64;
constexpr size_t kPriority = 70;
constexpr size_t kFlags = 73;
constexpr size_t kBackgroundPos = 74;
constexpr size_t kCutInY = 78;
constexpr size_t kCutInHeight = 80;
constexpr size_t kCutIn = 82;
constexpr size_t kCutInBytes = 22;
constexpr size_t kNameBytes = 16;

// A picture name as the scenario gave it: the slot's name without the "CG\" every picture gets.
std::string_view ScenarioName(std::string_view picture) {
    constexpr std::string_view prefix = "CG\\";
    return picture.starts_with(prefix) ? picture.substr(prefix.size()) : picture;
}

// Zeroes the whole field first, so whatever is written is zero-terminated and no byte of the field
// keeps what the caller's buffer held before.
void PutName(uint8_t* p, size_t size, std::string_view name) {
    std::memset(p, 0, size);
    // A name that does not fit is left empty rather than cut into another name; an empty one has no bytes.
    if (name.empty() || name.size() >= size) return;
    std::memcpy(p, name.data(), name.size());
}

// Reads up to the first zero byte but never past `size`, so a field with no zero byte gives all
// `size` bytes as the name instead of running into the next field.
std::string GetName(const uint8_t* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768, so a far
// off-screen position keeps its sign when stored in 16 bits.
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// Starts from an all-zero block so every field left unset reads back as an empty name or a zero
// value.
void SnapshotScene(uint8_t (&block)[kSceneSnapshotBytes]) {
    std::memset(block, 0, sizeof block);
    Renderer* r = g_Renderer;
    // Without a renderer the background name comes from CurrentBackgroundTag, and the three
    // character positions all record kNullName at x 0 with priority 0.
    const std::string_view background =
        r ? std::string_view(r->BackgroundLayer(0).Name()) : CurrentBackgroundTag();
    PutName(block + kBackground, kNameBytes, ScenarioName(background));
    for (int i = 0; i < 3; ++i) {
        std::string_view name = kNullName;
        int32_t x = 0;
        int32_t priority = 0;
        // Character position i maps to renderer layer i + 1; a layer with an empty name counts as
        // unused.
        if (r && !r->CharacterLayer(i + 1).Name().empty()) {
            const OrderedLayerSlot& slot = r->CharacterLayer(i + 1);
            name = ScenarioName(slot.Name());
            x = slot.X();
            priority = slot.Priority();
        }
        PutName(block + kCharacters + kNameBytes * static_cast<size_t>(i), kNameBytes, name);
        le::Write16(block + kX + 2 * static_cast<size_t>(i), static_cast<uint16_t>(Clamp16(x)));
        // Only the low byte of the priority is kept; RestoreSceneSnapshot reads it back as a
        // signed byte.
        block[kPriority + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<int8_t>(priority));
    }
    // Bit 0 is the only bit of the flags byte that is written.
    block[kFlags] = (r && r->m_backgroundDimmed) ? 1 : 0;
    le::Write16(block + kBackgroundPos, static_cast<uint16_t>(Clamp16(g_BackgroundRect.x)));
    le::Write16(block + kBackgroundPos + 2, static_cast<uint16_t>(Clamp16(g_BackgroundRect.y)));
    const std::string_view cutIn = ScenarioName(CutInName());
    // The name must leave room for the terminating zero, so it can have at most 21 characters;
    // otherwise the cut-in is stored as absent, with y -1 and height 0, exactly as when none is
    // shown.
    const bool cutInFits = !cutIn.empty() && cutIn.size() < kCutInBytes;
    PutName(block + kCutIn, kCutInBytes, cutInFits ? cutIn : std::string_view());
    le::Write16(block + kCutInY, static_cast<uint16_t>(Clamp16(cutInFits ? g_CutInY : -1)));
    le::Write16(block + kCutInHeight, static_cast<uint16_t>(Clamp16(cutInFits ? g_CutInHeight : 0)));
}

void RestoreSceneSnapshot(const uint8_t (&block)[kSceneSnapshotBytes]) {
    // The layer records are written before anything is shown, and even without a renderer, so they
    // hold the restored scene either way.
    const std::string background = GetName(block + kBackground, kNameBytes);
    LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
    SetField(bg.tag, background);
    SetField(bg.picture, background.empty() ? std::string(kNullName) : MakePicturePath(background));
    g_BackgroundRect.x = static_cast<int16_t>(le::Read16(block + kBackgroundPos));
    g_BackgroundRect.y = static_cast<int16_t>(le::Read16(block + kBackgroundPos + 2));
    const bool dimmed = (block[kFlags] & 1) != 0;
    Renderer* r = g_Renderer;
    // An empty background name only updates the record; the renderer's background layer is left as
    // it is.
    if (r && !background.empty()) LoadBackgroundLayer(0, MakePicturePath(background), dimmed);
    for (int i = 0; i < 3; ++i) {
        LayerRecord& record = g_LayerRecords[static_cast<size_t>(i)];
        const std::string name =
            GetName(block + kCharacters + kNameBytes * static_cast<size_t>(i), kNameBytes);
        // Both an empty field and the null name mean an unused position, which is then cleared
        // from its layer rather than loaded.
        const bool empty = name.empty() || IsNullName(name);
        SetField(record.tag, empty ? kNullName : std::string_view(name));
        SetField(record.picture, empty ? std::string(kNullName) : MakePicturePath(name));
        record.x = static_cast<int16_t>(le::Read16(block + kX + 2 * static_cast<size_t>(i)));
        record.priority = static_cast<int8_t>(block[kPriority + static_cast<size_t>(i)]);
        if (!r) continue;
        if (empty)
            ClearCharacter(r->CharacterLayer(i + 1));
        else
            LoadCharacterLayer(i + 1, FieldText(record.picture), i, record.x, 0, record.priority, true);
    }
    // The cut-in is restored with or without a renderer; an empty name, which also covers a name
    // that was too long at snapshot time, clears it.
    const std::string cutIn = GetName(block + kCutIn, kCutInBytes);
    if (cutIn.empty()) {
        ClearCutIn();
    } else {
        ShowCutIn(-1, MakePicturePath(cutIn), static_cast<int16_t>(le::Read16(block + kCutInY)),
                  static_cast<int16_t>(le::Read16(block + kCutInHeight)));
    }
    // One redraw at the end shows all the restored layers at once, with no transition.
    if (r) r->Redraw();
}

}  // namespace tsumugi
