/*
 * Shows, hides and names the speaker plate of the message window. ShowSpeakerName settles which
 * speaker is shown and FillPlate draws the name into the plate's text and shadow targets, in a
 * font set just for the name, then puts the caller's font back. SpeakerNameCode picks the name
 * code from the flags and SpeakerNameText turns it into text, falling back to the speaker's own
 * name. g_ShownSpeaker is what lets WritePendingSpeakerName write the name again once the plate
 * has textures.
 */
#include "text/SpeakerName.h"

#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "core/GameDefinition.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

int32_t g_ShownSpeaker = 0;
uint8_t g_SpeakerNameFlags = 0;

namespace {

constexpr int32_t kNameHeight = 20;
constexpr int32_t kNameWeight = 900;
constexpr uint32_t kNameText = 0xFFFFFF;
constexpr uint32_t kNameShadow = 0x000000;

// Writes the name into the plate; false when the plate has no textures yet (the name is written once
// they exist, by WritePendingSpeakerName).
bool FillPlate(int32_t index) {
    MessageWindowDrawable* window = MessageWindowObject();
    if (!window || !window->HasPlate()) return false;
    // The message font is saved here and restored at the end, so drawing a name leaves later
    // message text in its own face, height and colours.
    FontState saved;
    GetFont(saved);
    SetFont(0, kNameHeight, kNameWeight, kNameText, kNameShadow);
    window->ClearPlate();
    const std::string name = SpeakerNameText(index, g_SpeakerNameFlags);
    for (size_t i = 0; i < name.size();) {
        const size_t length = static_cast<size_t>(CodeLength(static_cast<uint8_t>(name[i])));
        // The pen is placed from the byte offset, half the height per byte: a two-byte character
        // at offset 0 sits at x 0 and the next one at 20.
        const int x = static_cast<int>(kNameHeight * i / 2);
        DrawNameGlyph(window->PlateTarget(), window->PlateShadowTarget(), std::string_view(name).substr(i), x,
                      0, window->PlateWidth(), window->PlateHeight(), kNameText, kNameShadow);
        i += length;
    }
    window->SetPlateShown(true);
    SetFont(saved.kind, saved.height, saved.weight, saved.textColour, saved.shadowColour);
    return true;
}

}  // namespace

uint8_t SpeakerNameCode(int32_t index, uint8_t flags) {
    if (index >= 1 && index <= 3) {
        // The special names win over the alternative sets and 49 wins over 50; for index 2 with
        // SPEAKER_ALT_FIRST the code is 52, with only SPEAKER_ALT_SECOND it is 127.
        if (index == 1 && (flags & SPEAKER_SPECIAL_49)) return 49;
        if (index == 1 && (flags & SPEAKER_SPECIAL_50)) return 50;
        if (flags & SPEAKER_ALT_FIRST) return static_cast<uint8_t>(index + 50);
        if (flags & SPEAKER_ALT_SECOND) return static_cast<uint8_t>(index + 125);
    }
    return static_cast<uint8_t>(index & 0xFF);
}

std::string SpeakerNameText(int32_t index, uint8_t flags) {
    const auto& names = g_DefTables.items[static_cast<int>(DefinitionSection::Name)];
    const auto nameAt = [&](int32_t i) -> std::string {
        return i >= 0 && static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)]
                                                               : std::string();
    };
    const int32_t code = SpeakerNameCode(index, flags);
    // An alternative code whose item is missing or empty falls back to the speaker's own item, so
    // flags never blank a name the section has.
    if (code != index) {
        std::string alternative = nameAt(code);
        if (!alternative.empty()) return alternative;
    }
    return nameAt(index);
}

void ShowSpeakerName(int32_t index) {
    // Only speakers 4 and up are skipped when already shown; speakers 1 to 3 are drawn again each
    // time, because changed flags can change their names.
    if (index == g_ShownSpeaker && index >= 4) return;
    MessageWindowDrawable* window = MessageWindowObject();
    if (index == 0) {
        g_ShownSpeaker = 0;
        if (window) window->HidePlate();
        platform::trace::Emit("speaker", {{"index", 0}, {"name", ""}});
        return;
    }
    // The speaker is recorded even when the plate has no textures yet, so WritePendingSpeakerName
    // can write the name later.
    FillPlate(index);
    g_ShownSpeaker = index;
    platform::trace::Emit(
        "speaker",
        {{"index", index}, {"name", platform::SjisToUtf8(SpeakerNameText(index, g_SpeakerNameFlags))}});
}

void WritePendingSpeakerName() {
    MessageWindowDrawable* window = MessageWindowObject();
    if (g_ShownSpeaker == 0 || !window || window->PlateShown()) return;
    FillPlate(g_ShownSpeaker);
}

void ResetSpeakerName() {
    g_ShownSpeaker = 0;
    g_SpeakerNameFlags = 0;
}

}  // namespace tsumugi
