// The script-visible state of the picture layers: the four layer records (three character positions
// and the background), the background rectangle, the five standard character positions, the cut-in and
// the dimmed-background marker.  The renderer's slots only mirror this state; it is what a save keeps
// and what RebuildScene shows again after a load.  Also TransitionParams, the 36-byte argument record
// of every show, move and transition operation.
//
// Every record here has the byte layout saves store it in (little-endian, trivially copyable, checked
// by static_asserts), so a save writes and reads the globals as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "gfx/Screenshot.h"

namespace tsumugi {

// The marker of an empty position (tag, picture and filter fields).
inline constexpr std::string_view kNullName = "NULL";

// The blur of record 3 (BackgroundBlur.h): kind 0 means no blur.
struct BlurEffect {
    int32_t kind;
    int32_t passes;
    int32_t size;
};

// One layer record: records 0..2 describe the character positions, record 3 the background.
struct LayerRecord {
    int8_t priority;         // drawing priority of the character (0 none)
    uint8_t priorityMap[3];  // record 3 only: byte p (1..3) at priorityMap[p − 1] = record with priority p
    char tag[16];            // base name as the scenario gave it; "NULL" for an empty position
    char picture[256];       // full name with its folder, or "NULL"
    char filter[33];         // colour filter requested for this position (FilterList.h)
    char appliedFilter[33];  // filter applied at the last load ("NULL" when none)
    uint8_t reserved342[2];
    int32_t x;       // characters: horizontal position; record 3: left of the blur rectangle
    int32_t y;       // record 3: top of the blur rectangle
    int32_t width;   // record 3: blur rectangle width
    int32_t height;  // record 3: blur rectangle height
    int32_t sceneX;  // characters: position given by the last ShowScene, plus 400
    int32_t reserved364;
    BlurEffect effect;  // record 3: the background blur; zero for none
};
static_assert(sizeof(LayerRecord) == 380, "a layer record is 380 bytes in saves");
static_assert(offsetof(LayerRecord, priority) == 0 && offsetof(LayerRecord, priorityMap) == 1);
static_assert(offsetof(LayerRecord, tag) == 4 && offsetof(LayerRecord, picture) == 20);
static_assert(offsetof(LayerRecord, filter) == 276 && offsetof(LayerRecord, appliedFilter) == 309);
static_assert(offsetof(LayerRecord, x) == 344 && offsetof(LayerRecord, y) == 348);
static_assert(offsetof(LayerRecord, width) == 352 && offsetof(LayerRecord, height) == 356);
static_assert(offsetof(LayerRecord, sceneX) == 360 && offsetof(LayerRecord, effect) == 368);
static_assert(std::is_trivially_copyable_v<LayerRecord> && std::is_standard_layout_v<LayerRecord>);

constexpr int kCharacterRecords = 3;
constexpr int kBackgroundRecord = 3;
using LayerRecords = std::array<LayerRecord, 4>;
static_assert(sizeof(LayerRecords) == 1520, "the four records are one 1520-byte block of a save");

// The argument record of the layer operations and transitions.  Which fields an operation reads is
// given with the operation; fields not named are 0.
struct TransitionParams {
    int32_t from1;     // character 1 start position code; the x of a centre character; shake total ms
    int32_t to1;       // character 1 end position code; the y of a centre character
    int32_t from2;     // character 2 start position code (a background operation: the width)
    int32_t to2;       // character 2 end position code (a background operation: the height)
    int32_t from3;     // character 3 start position code
    int32_t to3;       // character 3 end position code
    int32_t duration;  // tenths of a second; 0 no transition; negative: prepare only; shakes: phase ms
    uint8_t fade1;     // character 1 fades; in cross-fades, waits, wipes, shakes: the wait kind
    uint8_t fade2;     // character 2 fades; in a background operation: show at half brightness
    uint8_t fade3;     // character 3 fades
    int8_t kindRow;    // selects the variant of TransitionWait; in the shakes non-zero = vertical
    int8_t arrange;    // arrange the characters afterwards; in the shakes the amplitude
    uint8_t reserved33[3];
};
static_assert(sizeof(TransitionParams) == 36, "TransitionParams is a 36-byte record");
static_assert(offsetof(TransitionParams, duration) == 24 && offsetof(TransitionParams, fade1) == 28);
static_assert(offsetof(TransitionParams, kindRow) == 31 && offsetof(TransitionParams, arrange) == 32);
static_assert(std::is_trivially_copyable_v<TransitionParams>);

// Position codes of TransitionParams.
constexpr int32_t kPositionCurrent = 0;  // 1..5 are the standard positions
constexpr int32_t kPositionOffLeft = 101;
constexpr int32_t kPositionOffRight = 102;
constexpr int32_t kPositionBelow = 103;
constexpr int32_t kPositionAbsent = -1;

struct BackgroundRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(BackgroundRect) == 16 && std::is_trivially_copyable_v<BackgroundRect>);

constexpr size_t kCutInNameBytes = 260;
constexpr std::array<int32_t, 5> kInitialStandardX = {-264, -200, 0, 180, 232};

// ---- Per-game layer state (reset by ResetLayerState; saved with a game) ----
extern LayerRecords g_LayerRecords;
extern BackgroundRect g_BackgroundRect;
extern std::array<int32_t, 5> g_StandardX;             // standard positions 1 (far left) to 5 (far right)
extern std::array<char, kCutInNameBytes> g_CutInName;  // full name of the cut-in picture; empty when none
extern int32_t g_CutInY;                               // −1 when none
extern int32_t g_CutInHeight;
// The dimmed-background marker of the picture instructions: 1 after the dimmed background instruction,
// 0 after those that show a background or a centre character normally.
extern int32_t g_BackgroundDimmed;

// Text of a fixed field (up to its first NUL, never past its end).
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string_view(field, n);
}
// Stores text into a fixed field, cut to N − 1 bytes, the rest zero-filled.
void SetFieldText(char* field, size_t size, std::string_view text);
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
    SetFieldText(field, N, text);
}
std::string_view CutInName();
void SetCutInName(std::string_view name);

// The current background's name: record 3's tag.
std::string_view CurrentBackgroundTag();
// Whether a scenario name equals a record's tag (the name cut to what a tag holds).
bool TagEquals(const LayerRecord& record, std::string_view name);
bool IsNullName(std::string_view name);

// The screen size the layer operations work with (the renderer's, 800 × 600 without one).
int ScreenW();
int ScreenH();
// The x of standard position code 1..5; 0 for other codes.
int32_t StandardX(int32_t code);

// The layer state as the screenshot and thumbnail code take it.
SceneLayout CurrentSceneLayout();

// Records the state into the state dump ("layers") and resets everything above: characters "NULL",
// background empty, rectangle 0, 0, 800, 600, the standard positions, no cut-in, not dimmed.  The
// colour filter list is reset with it (FilterList.h).
void ResetLayerState();

}  // namespace tsumugi
