// The save record: the fixed sequence of fields a saved game is written as (thumbnail, date, comment,
// scene title, script state, sound, message, layers, backlog, ...), 156243 bytes in all, and a typed
// view of one record's bytes.  The save and load code and the tools walk this one table, so the order
// and widths cannot drift apart.  All integers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tsumugi {

enum class SaveField : uint8_t {
    Thumbnail,  // 120 × 144 pixels, 32 bits, rows bottom-up
    Year,
    Month,  // 0 marks an empty record
    Day,
    Hour,
    Minute,
    Comment,     // shown under the slot line ("クイックセーブ" for quick saves)
    SceneTitle,  // shown in the slot line
    ScenarioValue,
    Name1,  // the game definition's two name strings
    Name2,
    Variables,  // the 1024 script variables
    CallStack,  // 128 offsets into the scenario image
    SecondPosition,
    CallDepth,
    ResumePosition,  // the kept message start, else the program counter
    MessageStart,    // 0 none
    PendingOpcode,
    MachineValue1,
    MachineValue2,
    MessageNumber,  // indexes the read-message flags
    AppState,
    PageSlot,
    Opaque24,
    Opaque25,
    SeNumber,
    MusicTrack,
    SeLoops,
    MusicLoops,
    VseNumber,
    VseLoops,
    Opaque32,
    Opaque33,
    TextColour,
    ShadowColour,
    TextSpeed,
    AutoSpeed,
    MessageValue1,
    MessageValue2,
    MessageValue3,
    MessageFlag,
    MessageText,
    Opaque43,
    Speaker,
    MessageFlag1,
    MessageFlag2,
    Layers,  // the four layer records (gfx/LayerRecord.h)
    LayerValue,
    RewindRecords,  // 40 records of 1692 bytes
    RewindPosition,
    VoiceValue,
    BacklogRing,
    BacklogControl,
    WindowValue,
    ChoiceLayout1,
    ChoiceLayout2,
    ChoiceLayout3,
    ChoiceLayout4,
    ChoiceLayout5,
    Opaque60,
    Opaque61,
    Opaque62,
    OpaqueBlock,
    ScriptBlock,
    OverlayName,
    OverlayX,  // −1 when there is no overlay
    OverlayY,
    LastVoiceArchive,
    LastVoiceOffset,
    LastVoiceGroup,
    FilterState,
    FilterValue,
    ScreenEffect,
    StandardX,  // the five standard horizontal character positions
    BattleStatistics,
    BattleDamage,
    Count_
};

struct SaveFieldInfo {
    SaveField field;
    std::string_view name;  // for listings
    uint32_t width;
};

inline constexpr size_t kSaveFieldCount = static_cast<size_t>(SaveField::Count_);

// clang-format off
inline constexpr std::array<SaveFieldInfo, kSaveFieldCount> kSaveRecordLayout = {{
    {SaveField::Thumbnail, "thumbnail", 69120},
    {SaveField::Year, "year", 2}, {SaveField::Month, "month", 2}, {SaveField::Day, "day", 2},
    {SaveField::Hour, "hour", 2}, {SaveField::Minute, "minute", 2},
    {SaveField::Comment, "comment", 24}, {SaveField::SceneTitle, "scene title", 128},
    {SaveField::ScenarioValue, "scenario value", 4},
    {SaveField::Name1, "name 1", 17}, {SaveField::Name2, "name 2", 17},
    {SaveField::Variables, "variables", 2048}, {SaveField::CallStack, "call stack", 512},
    {SaveField::SecondPosition, "second position", 4}, {SaveField::CallDepth, "call depth", 1},
    {SaveField::ResumePosition, "resume position", 4}, {SaveField::MessageStart, "message start", 4},
    {SaveField::PendingOpcode, "pending opcode", 4},
    {SaveField::MachineValue1, "machine value 1", 4}, {SaveField::MachineValue2, "machine value 2", 4},
    {SaveField::MessageNumber, "message number", 4}, {SaveField::AppState, "AppState", 1},
    {SaveField::PageSlot, "page slot", 1},
    {SaveField::Opaque24, "value 24", 4}, {SaveField::Opaque25, "value 25", 4},
    {SaveField::SeNumber, "sound effect", 4}, {SaveField::MusicTrack, "music track", 4},
    {SaveField::SeLoops, "sound effect loops", 4}, {SaveField::MusicLoops, "music loops", 4},
    {SaveField::VseNumber, "voice effect", 4}, {SaveField::VseLoops, "voice effect loops", 4},
    {SaveField::Opaque32, "value 32", 4}, {SaveField::Opaque33, "value 33", 4},
    {SaveField::TextColour, "text colour", 4}, {SaveField::ShadowColour, "shadow colour", 4},
    {SaveField::TextSpeed, "text speed", 4}, {SaveField::AutoSpeed, "auto speed", 4},
    {SaveField::MessageValue1, "message value 1", 4}, {SaveField::MessageValue2, "message value 2", 4},
    {SaveField::MessageValue3, "message value 3", 4}, {SaveField::MessageFlag, "message flag", 1},
    {SaveField::MessageText, "message text", 384}, {SaveField::Opaque43, "value 43", 4},
    {SaveField::Speaker, "speaker", 1},
    {SaveField::MessageFlag1, "message flag 1", 1}, {SaveField::MessageFlag2, "message flag 2", 1},
    {SaveField::Layers, "layers", 1520}, {SaveField::LayerValue, "layer value", 4},
    {SaveField::RewindRecords, "rewind records", 67680}, {SaveField::RewindPosition, "rewind position", 4},
    {SaveField::VoiceValue, "voice value", 4},
    {SaveField::BacklogRing, "backlog ring", 4020}, {SaveField::BacklogControl, "backlog control", 144},
    {SaveField::WindowValue, "window value", 4},
    {SaveField::ChoiceLayout1, "choice layout 1", 4}, {SaveField::ChoiceLayout2, "choice layout 2", 4},
    {SaveField::ChoiceLayout3, "choice layout 3", 4}, {SaveField::ChoiceLayout4, "choice layout 4", 4},
    {SaveField::ChoiceLayout5, "choice layout 5", 4},
    {SaveField::Opaque60, "value 60", 4}, {SaveField::Opaque61, "value 61", 4},
    {SaveField::Opaque62, "value 62", 4},
    {SaveField::OpaqueBlock, "block 63", 16}, {SaveField::ScriptBlock, "script block", 8192},
    {SaveField::OverlayName, "overlay", 260},
    {SaveField::OverlayX, "overlay x", 4}, {SaveField::OverlayY, "overlay y", 4},
    {SaveField::LastVoiceArchive, "last voice archive", 4},
    {SaveField::LastVoiceOffset, "last voice offset", 4},
    {SaveField::LastVoiceGroup, "last voice group", 4},
    {SaveField::FilterState, "filter state", 1536}, {SaveField::FilterValue, "filter value", 4},
    {SaveField::ScreenEffect, "screen effect", 16}, {SaveField::StandardX, "standard positions", 20},
    {SaveField::BattleStatistics, "battle statistics", 360},
    {SaveField::BattleDamage, "battle damage", 36},
}};
// clang-format on

constexpr bool SaveLayoutInOrder() {
    for (size_t i = 0; i < kSaveFieldCount; ++i)
        if (static_cast<size_t>(kSaveRecordLayout[i].field) != i) return false;
    return true;
}
static_assert(SaveLayoutInOrder(), "the layout table lists every field once, in record order");

constexpr size_t SaveFieldOffset(SaveField field) {
    size_t offset = 0;
    for (size_t i = 0; i < static_cast<size_t>(field); ++i)
        offset += kSaveRecordLayout[i].width;
    return offset;
}
constexpr size_t SaveFieldWidth(SaveField field) {
    return kSaveRecordLayout[static_cast<size_t>(field)].width;
}

inline constexpr size_t kSaveRecordBytes = SaveFieldOffset(SaveField::Count_);
inline constexpr size_t kSaveThumbnailBytes = 69120;
static_assert(kSaveRecordBytes == 156243, "a save record is 156243 bytes");
static_assert(kSaveRecordBytes - kSaveThumbnailBytes == 87123);
// Where loading starts reading: past the thumbnail, the date and time and the comment.
inline constexpr size_t kSaveLoadStart = SaveFieldOffset(SaveField::SceneTitle);
static_assert(kSaveLoadStart == kSaveThumbnailBytes + 34);

// Read access to one record of kSaveRecordBytes bytes (the caller checks the length).
class SaveRecordView {
  public:
    explicit SaveRecordView(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::span<const uint8_t> Field(SaveField field) const {
        return m_bytes.subspan(SaveFieldOffset(field), SaveFieldWidth(field));
    }
    // Unsigned little-endian value of a field of 1, 2 or 4 bytes.
    uint32_t Unsigned(SaveField field) const;
    int32_t Signed(SaveField field) const { return static_cast<int32_t>(Unsigned(field)); }
    // A text field up to its first NUL (Shift-JIS, as stored).
    std::string_view Text(SaveField field) const;
    // Script variable i (0..1023).
    uint16_t Variable(size_t i) const;
    // A record whose month is 0 is an empty slot.
    bool IsEmpty() const { return Unsigned(SaveField::Month) == 0; }

  private:
    std::span<const uint8_t> m_bytes;
};

}  // namespace tsumugi
