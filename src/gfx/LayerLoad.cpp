/*
 * Turns a picture name into a layer slot's texture. The renderer loads the picture, then the
 * filter step and the background-only half brightness and blur edit the decode buffer in place
 * before the slot is loaded from the cache's decoded picture. After that the layer record's
 * picture name is set and a "show" trace is emitted. The reload hook repeats the same edits in the
 * same order when the renderer loads pictures again.
 */
#include "gfx/LayerLoad.h"

#include <algorithm>
#include <string>

#include "gfx/BackgroundBlur.h"
#include "gfx/BmpImage.h"
#include "gfx/ColourFilter.h"
#include "gfx/FilterList.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {
namespace {

void TraceShow(int layer, std::string_view name, int32_t x, int32_t y) {
    platform::trace::Emit("show",
                          {{"layer", layer}, {"picture", platform::SjisToUtf8(name)}, {"x", x}, {"y", y}});
}

bool IsBackgroundLayer(int layer) {
    return layer == 0 || layer == 4;
}

}  // namespace

void ApplyRecordFilter(int record, std::string_view pictureName, std::span<uint8_t> picture) {
    // Out-of-range records are pulled into 0..3, so a record above the background's uses the
    // background record's filters, and a negative one uses record 0's.
    record = std::clamp(record, 0, kBackgroundRecord);
    LayerRecord& r = g_LayerRecords[static_cast<size_t>(record)];
    // It is reset first so that appliedFilter names only a filter actually applied on this call,
    // and it stays "NULL" when none was.
    SetField(r.appliedFilter, kNullName);
    const int entry = FindListFilter(pictureName, record);
    // A per-picture list entry takes precedence over the record's requested filter.
    if (entry >= 0) {
        const std::string_view filter = FieldText(g_FilterList[static_cast<size_t>(entry)].name);
        ApplyFilter(filter, picture);
        SetField(r.appliedFilter, filter);
        return;
    }
    const std::string_view requested = FieldText(r.filter);
    if (requested.empty() || requested == "NULL" || requested == "NONE") return;
    ApplyFilter(requested, picture);
    SetField(r.appliedFilter, requested);
}

bool HalveBrightness(std::span<uint8_t> picture) {
    const auto image = BmpImage::Parse(picture);
    if (!image) return false;
    // RowBytes × height covers every row together with its padding, and each byte is halved, e.g.
    // 0xFF becomes 0x7F.
    if (image->bitCount == 24) {
        uint8_t* p = picture.data() + image->pixelOffset;
        const size_t bytes = image->RowBytes() * static_cast<size_t>(image->height);
        for (size_t i = 0; i < bytes; ++i)
            p[i] = static_cast<uint8_t>(p[i] >> 1);
        return true;
    }
    // Any other bit count is treated as paletted. Only the first three bytes of each 4-byte
    // palette entry are halved, and the fourth is left as it is.
    uint8_t* palette = picture.data() + image->paletteOffset;
    for (uint32_t i = 0; i < image->paletteCount; ++i) {
        for (int c = 0; c < 3; ++c)
            palette[i * 4 + c] = static_cast<uint8_t>(palette[i * 4 + c] >> 1);
    }
    return true;
}

bool LoadBackgroundLayer(int layer, std::string_view name, bool dimmed, bool blurred) {
    Renderer* r = g_Renderer;
    if (!r || !IsBackgroundLayer(layer)) return false;
    LayerSlot& slot = *r->m_layers[static_cast<size_t>(layer)];
    slot.Clear();
    const PictureLoad load = r->LoadPicture(name);
    const std::span<uint8_t> buffer = r->DecodeBuffer();
    // An empty load skips every edit, and the slot is then loaded from an empty span.
    if (!load.IsEmpty()) {
        ApplyRecordFilter(kBackgroundRecord, name, buffer);
        if (dimmed) HalveBrightness(buffer);
        if (blurred) ApplyBackgroundBlur(buffer);
    }
    // Stored even when the load failed, because the reload hook reads it to decide on half
    // brightness.
    r->m_backgroundDimmed = dimmed ? 1 : 0;
    const bool loaded = slot.SetNameAndLoad(
        name, load.IsEmpty() ? std::span<const uint8_t>{} : r->Pictures().DecodedPicture());
    // The position and record 3's picture name are set even when no texture resulted.
    slot.SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    // Only layer 0 is given a visible colour here.
    if (layer == 0) slot.SetColour(0xFFFFFFFFu);
    SetField(g_LayerRecords[kBackgroundRecord].picture, name);
    TraceShow(layer, name, g_BackgroundRect.x, g_BackgroundRect.y);
    return loaded;
}

bool LoadCharacterLayer(int layer, std::string_view name, int record, int32_t x, int32_t y, int32_t priority,
                        bool visible) {
    Renderer* r = g_Renderer;
    // This accepts layers 1..3 and 5..7.
    if (!r || layer < 1 || layer > 7 || IsBackgroundLayer(layer)) return false;
    OrderedLayerSlot& slot = r->CharacterLayer(layer);
    ClearCharacter(slot);
    const PictureLoad load = r->LoadPicture(name);
    if (!load.IsEmpty()) ApplyRecordFilter(record, name, r->DecodeBuffer());
    const bool loaded = slot.SetNameAndLoadMasked(
        name, load.IsEmpty() ? std::span<const uint8_t>{} : r->Pictures().DecodedPicture());
    slot.SetPosition(x, y);
    slot.SetOffsets(load.numbers.offsetX, load.numbers.offsetY);
    slot.SetPriority(priority);
    slot.SetOverlapIndex(-1);
    slot.SetColour(visible ? 0xFFFFFFFFu : 0u);
    // Records outside 0..2 keep their picture field, even though the filter step above still ran
    // for them after clamping.
    if (record >= 0 && record < kCharacterRecords)
        SetField(g_LayerRecords[static_cast<size_t>(record)].picture, name);
    TraceShow(layer, name, x, y);
    return loaded;
}

void ClearCharacter(OrderedLayerSlot& slot) {
    slot.Clear();
    slot.SetPriority(0);
    slot.SetOverlapIndex(-1);
}

void InstallReloadFilter() {
    if (!g_Renderer) return;
    // The hook reads g_Renderer again each time it runs instead of capturing it. For the
    // background it follows LoadBackgroundLayer's order: filter, then half brightness, then blur.
    g_Renderer->SetReloadFilter([](int record) {
        Renderer* r = g_Renderer;
        if (!r) return;
        const std::string name = r->LastPictureName();
        const std::span<uint8_t> buffer = r->DecodeBuffer();
        ApplyRecordFilter(record, name, buffer);
        if (record != kBackgroundRecord) return;
        if (r->m_backgroundDimmed) HalveBrightness(buffer);
        const LayerRecord& bg = g_LayerRecords[kBackgroundRecord];
        // Blur is applied only when record 3 asks for an effect and the reloaded picture is the
        // one record 3 names, so another background reloaded under a different name is not
        // blurred.
        if (bg.effect.kind != 0 && FieldText(bg.picture) == name) ApplyBackgroundBlur(buffer);
    });
}

}  // namespace tsumugi
