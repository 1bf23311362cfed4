/*
 * Turns the running game into a fixed-size save record and back again. BuildGameRecord starts from
 * the last loaded record, kept in g_CarriedRecord, so fields this code never writes carry over. It
 * then writes script machine, sound, text, layer, rewind, backlog and battle state field by field
 * through RecordWriter. A loaded record goes through CheckGameRecord first, which rejects a wrong
 * size, an empty slot, and offsets or indices outside their ranges. RestoreGameRecord then stops
 * all sound, copies the fields back, keeps the record as the new carried one, and rebuilds scene,
 * page and sound; ResetGameRecord drops the carried record.
 */
#include "script/GameRecord.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "battle/BattleSaveFields.h"
#include "battle/BattleState.h"
#include "core/AppState.h"
#include "core/GameDefinition.h"
#include "core/OpcodeTable.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "gfx/LayerOperations.h"
#include "gfx/LayerRecord.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "save/ReadFlags.h"
#include "save/SaveRecordLayout.h"
#include "script/ScriptMachine.h"
#include "sound/MusicChannel.h"
#include "sound/SoundEffects.h"
#include "sound/VoiceEffects.h"
#include "sound/VoiceEntry.h"
#include "text/BacklogRing.h"
#include "text/FastForward.h"
#include "text/MessageItems.h"
#include "text/PageText.h"

namespace tsumugi {
namespace {

// The last record loaded: the fields this engine does not keep are written back from it.
std::vector<uint8_t> g_CarriedRecord;

// Every record holds 128 call-stack slots of 4 bytes each, written whole whatever the depth;
// CheckGameRecord caps the saved depth at this same count.
constexpr size_t kSavedCallStackEntries = 128;
// The backlog ring's field: the 200 entries, then the write index (4 bytes) and the wrapped flag.
constexpr size_t kBacklogEntriesBytes = sizeof(BacklogEntry) * kBacklogEntryCount;
// The entries plus 20 bytes (write index, wrapped flag, zero padding) must total 4020, so a change
// to BacklogEntry or the entry count stops the build.
static_assert(kBacklogEntriesBytes + 20 == 4020);

// Writes values into a record's fields by the layout's offset and width; it holds only a view, so
// the vector behind it must not be resized while a writer is in use.
class RecordWriter {
  public:
    explicit RecordWriter(std::span<uint8_t> record) : m_record(record) {}
    std::span<uint8_t> Field(SaveField f) const {
        return m_record.subspan(SaveFieldOffset(f), SaveFieldWidth(f));
    }
    // Stores the value little-endian, cut to the field's width: a 2-byte field given 0x12345
    // receives 0x45 then 0x23.
    void Put(SaveField f, uint32_t value) const {
        auto field = Field(f);
        for (size_t i = 0; i < field.size(); ++i)
            field[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void PutBytes(SaveField f, const void* data, size_t size) const {
        auto field = Field(f);
        // Zeroing first means a shorter source leaves zero bytes after it, and a longer one is cut
        // at the field's end.
        std::fill(field.begin(), field.end(), 0);
        if (size != 0) std::memcpy(field.data(), data, std::min(size, field.size()));
    }
    // Text cut to leave a NUL at the field's end, never in the middle of a two-byte character.
    void PutText(SaveField f, std::string_view text) const {
        auto field = Field(f);
        std::fill(field.begin(), field.end(), 0);
        size_t n = 0;
        // Stops at the first NUL, or when the next character would not fit before the last byte:
        // in a 3-byte field, 'a' followed by a two-byte character keeps only 'a' (n = 1, then 1 +
        // 2 > 2).
        while (n < text.size() && text[n] != '\0') {
            const size_t width = platform::IsSjisLeadByte(static_cast<uint8_t>(text[n])) ? 2 : 1;
            // The second test also drops a lead byte that ends the text without its trail byte.
            if (n + width > field.size() - 1 || n + width > text.size()) break;
            n += width;
        }
        if (n != 0) std::memcpy(field.data(), text.data(), n);
    }

  private:
    std::span<uint8_t> m_record;
};

template <typename T>
void CopyOut(const SaveRecordView& view, SaveField f, T& target) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto field = view.Field(f);
    // At most the field's width is copied; if T is larger, its remaining bytes keep what they held
    // before.
    std::memcpy(&target, field.data(), std::min(sizeof(T), field.size()));
}

// Accepts an offset IsImageOffset allows; otherwise writes a message naming what, the offset and
// the scenario image's size into problem.
bool CheckOffset(uint32_t offset, const char* what, std::string& problem) {
    if (IsImageOffset(offset)) return true;
    problem = std::string(what) + " " + std::to_string(offset) + " lies outside the scenario (" +
              std::to_string(g_ScenarioImage.size()) + " bytes)";
    return false;
}

}  // namespace

// Whether a saved AppState is restored as it stands; RestoreGameRecord substitutes APPSTATE_IDLE
// for every other state.
bool GameRecordResumes(uint8_t appState) {
    // The action panel is built again from the fight kept beside the record.
    if (appState == APPSTATE_BATTLE_PANEL) return g_Battle.battleActive;
    return appState == APPSTATE_IDLE || appState == APPSTATE_SCRIPT_STOP;
}

// tm_year counts from 1900 and tm_mon from 0, so both are shifted: tm_mon 0 becomes month 1.
SaveDate LocalSaveDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
            static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
            static_cast<uint16_t>(local.tm_min)};
}

std::vector<uint8_t> BuildGameRecord(const SaveDate& date, std::string_view comment,
                                     std::span<const uint8_t> thumbnail) {
    // Starting from the carried record keeps the bytes of fields never written below; resize pads
    // with zeros, so after ResetGameRecord every unwritten field is zero.
    std::vector<uint8_t> record = g_CarriedRecord;
    record.resize(kSaveRecordBytes, 0);
    // The writer is made after the final resize, since resizing later would leave its view
    // pointing at freed storage.
    const RecordWriter w(record);
    w.PutBytes(SaveField::Thumbnail, thumbnail.data(), thumbnail.size());
    w.Put(SaveField::Year, date.year);
    w.Put(SaveField::Month, date.month);
    w.Put(SaveField::Day, date.day);
    w.Put(SaveField::Hour, date.hour);
    w.Put(SaveField::Minute, date.minute);
    w.PutText(SaveField::Comment, comment);
    w.PutText(SaveField::Name1, g_GameDef.m_saveName1);
    w.PutText(SaveField::Name2, g_GameDef.m_saveName2);

    // Each of the kVarCount variables takes two bytes, low byte first.
    auto vars = w.Field(SaveField::Variables);
    for (size_t i = 0; i < kVarCount; ++i) {
        vars[2 * i] = static_cast<uint8_t>(g_Vars[i]);
        vars[2 * i + 1] = static_cast<uint8_t>(g_Vars[i] >> 8);
    }
    auto stack = w.Field(SaveField::CallStack);
    // All 128 slots are written, live or not, four bytes each, low byte first.
    for (size_t i = 0; i < kSavedCallStackEntries; ++i)
        for (size_t b = 0; b < 4; ++b)
            stack[4 * i + b] = static_cast<uint8_t>(g_CallStack[i] >> (8 * b));
    w.Put(SaveField::CallDepth, g_CallDepth);
    w.Put(SaveField::ResumePosition, g_Pc);
    w.Put(SaveField::MessageStart, g_MessageOffset);
    w.Put(SaveField::PendingOpcode, static_cast<uint32_t>(g_PendingOpcode));
    w.Put(SaveField::MachineValue1, g_PendingItemCount);
    w.Put(SaveField::MachineValue2, g_PendingItemIndex);
    w.Put(SaveField::MessageNumber, static_cast<uint32_t>(g_CurrentMessage));
    w.Put(SaveField::AppState, g_AppState);

    w.Put(SaveField::SeNumber, static_cast<uint32_t>(g_SeCurrent));
    w.Put(SaveField::MusicTrack, static_cast<uint32_t>(g_MusicTrack));
    w.Put(SaveField::SeLoops, static_cast<uint32_t>(g_SeLoops));
    w.Put(SaveField::MusicLoops, static_cast<uint32_t>(g_MusicLoops));
    w.Put(SaveField::VseNumber, static_cast<uint32_t>(g_VseCurrent));
    w.Put(SaveField::VseLoops, static_cast<uint32_t>(g_VseLoops));
    w.Put(SaveField::TextColour, static_cast<uint32_t>(Option(OptionKey::CCOLOR, 0)));
    w.Put(SaveField::ShadowColour, static_cast<uint32_t>(Option(OptionKey::CCOLOR, 1)));
    w.Put(SaveField::TextSpeed, static_cast<uint32_t>(Option(OptionKey::SPEED, 0)));
    w.Put(SaveField::AutoSpeed, static_cast<uint32_t>(Option(OptionKey::ASPEED, 0)));

    // Ties the page text to 384 bytes, so a change to the page layout stops the build.
    static_assert(sizeof(g_PageText.lines) == 384);
    w.PutBytes(SaveField::MessageText, g_PageText.lines.data(), sizeof(g_PageText.lines));
    w.Put(SaveField::Speaker, g_SpeakerIndex);

    w.PutBytes(SaveField::Layers, g_LayerRecords.data(), sizeof(g_LayerRecords));
    w.Put(SaveField::LayerValue, static_cast<uint32_t>(g_BackgroundDimmed));
    const RewindHistoryBlock rewind = RewindHistorySnapshot();
    w.PutBytes(SaveField::RewindRecords, rewind.data(), sizeof(rewind));
    w.Put(SaveField::RewindPosition, static_cast<uint32_t>(g_RewindPos));

    auto ring = w.Field(SaveField::BacklogRing);
    // Zeroing the whole field first keeps the bytes after the wrapped flag at zero.
    std::fill(ring.begin(), ring.end(), 0);
    std::memcpy(ring.data(), g_BacklogRing.data(), kBacklogEntriesBytes);
    // The write index follows the entries as 4 little-endian bytes, and the wrapped flag takes the
    // byte after it.
    for (size_t b = 0; b < 4; ++b)
        ring[kBacklogEntriesBytes + b] =
            static_cast<uint8_t>(static_cast<uint32_t>(g_BacklogWriteIndex) >> (8 * b));
    ring[kBacklogEntriesBytes + 4] = g_BacklogWrapped;

    static_assert(sizeof(g_VisitCounts) == 8192);
    w.PutBytes(SaveField::ScriptBlock, g_VisitCounts.data(), sizeof(g_VisitCounts));
    w.PutBytes(SaveField::OverlayName, g_CutInName.data(), g_CutInName.size());
    w.Put(SaveField::OverlayX, static_cast<uint32_t>(g_CutInY));
    w.Put(SaveField::OverlayY, static_cast<uint32_t>(g_CutInHeight));
    w.PutBytes(SaveField::StandardX, g_StandardX.data(), sizeof(g_StandardX));
    // Battle fields are written last, straight into record.
    WriteBattleFields(record, g_Battle);
    return record;
}

// Checks run in order and the first failure returns false with problem set; the battle fields are
// read into a copy, so g_Battle is left as it was.
bool CheckGameRecord(std::span<const uint8_t> record, std::string& problem) {
    if (record.size() != kSaveRecordBytes) {
        problem = "the record is " + std::to_string(record.size()) + " bytes, not " +
                  std::to_string(kSaveRecordBytes);
        return false;
    }
    const SaveRecordView view(record);
    if (view.IsEmpty()) {
        problem = "the slot is empty";
        return false;
    }
    BattleState battle = g_Battle;
    if (const std::string why = ReadBattleFields(record, battle); !why.empty()) {
        problem = "its battle fields: " + why;
        return false;
    }
    const uint32_t depth = view.Unsigned(SaveField::CallDepth);
    if (depth > kSavedCallStackEntries) {
        problem = "its call depth " + std::to_string(depth) + " is more than 128";
        return false;
    }
    // Only the return positions below the saved depth are checked; slots beyond it are not.
    for (uint32_t d = 0; d < depth; ++d) {
        const auto stack = view.Field(SaveField::CallStack);
        uint32_t entry = 0;
        for (size_t b = 0; b < 4; ++b)
            entry |= static_cast<uint32_t>(stack[4 * d + b]) << (8 * b);
        if (!CheckOffset(entry, "a return position", problem)) return false;
    }
    if (!CheckOffset(view.Unsigned(SaveField::ResumePosition), "its resume position", problem)) return false;
    const uint32_t pending = view.Unsigned(SaveField::PendingOpcode);
    // Zero means no instruction was waiting; any other value must fit in 16 bits and name an
    // opcode whose table entry suspends.
    if (pending != 0 && (pending > 0xFFFF || GetOpcodeInfo(pending).suspension == Suspension::None)) {
        problem = "its pending opcode " + std::to_string(pending) + " is not one that waits";
        return false;
    }
    const int32_t message = view.Signed(SaveField::MessageNumber);
    // -1 is accepted as well as 0..65535.
    if (message < -1 || message > 0xFFFF) {
        problem = "its message number " + std::to_string(message) + " is outside -1..65535";
        return false;
    }
    const int32_t rewind = view.Signed(SaveField::RewindPosition);
    // -2 stands for no rewind; any other position must index the history.
    if (rewind != -2 && (rewind < 0 || rewind >= kRewindRecordCount)) {
        problem = "its rewind position " + std::to_string(rewind) + " is outside -2, 0..39";
        return false;
    }
    const auto ring = view.Field(SaveField::BacklogRing);
    const uint32_t writeIndex = ring[kBacklogEntriesBytes] | (ring[kBacklogEntriesBytes + 1] << 8) |
                                (ring[kBacklogEntriesBytes + 2] << 16) |
                                (static_cast<uint32_t>(ring[kBacklogEntriesBytes + 3]) << 24);
    // Only the write index is checked; the entries themselves are taken as they are.
    if (writeIndex >= static_cast<uint32_t>(kBacklogEntryCount)) {
        problem = "its backlog write index " + std::to_string(writeIndex) + " is outside 0..199";
        return false;
    }
    return true;
}

// Expects a record that CheckGameRecord accepted. All four sound channels are stopped first, so
// nothing from the old game plays over the restored one.
void RestoreGameRecord(std::span<const uint8_t> record) {
    const SaveRecordView view(record);
    StopVoice();
    StopMusic();
    StopSe();
    StopVse();

    const auto vars = view.Field(SaveField::Variables);
    for (size_t i = 0; i < kVarCount; ++i)
        g_Vars[i] = static_cast<uint16_t>(vars[2 * i] | (vars[2 * i + 1] << 8));
    // Zeroed first because each slot is then built up by OR-ing in its four bytes.
    g_CallStack.fill(0);
    const auto stack = view.Field(SaveField::CallStack);
    for (size_t i = 0; i < kSavedCallStackEntries; ++i)
        for (size_t b = 0; b < 4; ++b)
            g_CallStack[i] |= static_cast<uint32_t>(stack[4 * i + b]) << (8 * b);
    g_CallDepth = static_cast<uint8_t>(view.Unsigned(SaveField::CallDepth));
    g_Pc = view.Unsigned(SaveField::ResumePosition);
    g_MessageOffset = view.Unsigned(SaveField::MessageStart);
    g_PendingOpcode = static_cast<int32_t>(view.Unsigned(SaveField::PendingOpcode));
    g_PendingItemCount = static_cast<uint16_t>(view.Unsigned(SaveField::MachineValue1));
    g_PendingItemIndex = static_cast<uint16_t>(view.Unsigned(SaveField::MachineValue2));
    g_CurrentMessage = view.Signed(SaveField::MessageNumber);
    g_RewindPos = view.Signed(SaveField::RewindPosition);
    // Only -2, and -1 up to kRewindRecordCount − 1, pass this test.
    if (g_RewindPos != -2 && (g_RewindPos < -1 || g_RewindPos >= kRewindRecordCount)) {
        // Only a damaged record holds another position: the game goes on without the rewind.
        platform::trace::Emit("warning",
                              {{"what", "rewind position outside the history, the rewind is dropped"},
                               {"position", g_RewindPos}});
        g_RewindPos = -2;
    }
    g_ScriptStopped = 0;
    g_StopReason.clear();
    CopyOut(view, SaveField::ScriptBlock, g_VisitCounts);

    // Zero-initialised so a field shorter than the block leaves zeros behind.
    RewindHistoryBlock rewind{};
    CopyOut(view, SaveField::RewindRecords, rewind);
    RestoreRewindHistory(rewind);
    const auto ring = view.Field(SaveField::BacklogRing);
    std::memcpy(g_BacklogRing.data(), ring.data(), kBacklogEntriesBytes);
    // Only the low two bytes are read; CheckGameRecord already limited the index to below
    // kBacklogEntryCount.
    g_BacklogWriteIndex = ring[kBacklogEntriesBytes] | (ring[kBacklogEntriesBytes + 1] << 8);
    // Any non-zero flag byte becomes 1.
    g_BacklogWrapped = ring[kBacklogEntriesBytes + 4] != 0 ? 1 : 0;

    // Names in the layer records are untrusted: each is cut at its field's end before use.
    CopyOut(view, SaveField::Layers, g_LayerRecords);
    for (LayerRecord& layer : g_LayerRecords) {
        layer.tag[sizeof layer.tag - 1] = '\0';
        layer.picture[sizeof layer.picture - 1] = '\0';
        layer.filter[sizeof layer.filter - 1] = '\0';
        layer.appliedFilter[sizeof layer.appliedFilter - 1] = '\0';
    }
    // Any non-zero stored value becomes 1.
    g_BackgroundDimmed = view.Signed(SaveField::LayerValue) != 0 ? 1 : 0;
    CopyOut(view, SaveField::StandardX, g_StandardX);
    SetCutInName(view.Text(SaveField::OverlayName));
    g_CutInY = view.Signed(SaveField::OverlayX);
    g_CutInHeight = view.Signed(SaveField::OverlayY);
    // A negative y clears the cut-in name set just above.
    if (g_CutInY < 0) SetCutInName("");

    CopyOut(view, SaveField::MessageText, g_PageText.lines);
    // Each line's last byte is forced to NUL, so every line read from the record ends inside its
    // buffer.
    for (auto& line : g_PageText.lines)
        line.back() = '\0';
    g_SpeakerIndex = static_cast<uint8_t>(view.Unsigned(SaveField::Speaker));
    ReadBattleFields(record, g_Battle);  // checked whole by CheckGameRecord
    // Kept so the next BuildGameRecord writes back the fields this code does not restore.
    g_CarriedRecord.assign(record.begin(), record.end());

    const uint32_t state = view.Unsigned(SaveField::AppState);
    // A value above 0xFF, or a state GameRecordResumes rejects, resumes in APPSTATE_IDLE.
    const bool resumes = state <= 0xFF && GameRecordResumes(static_cast<uint8_t>(state));
    SetAppState(resumes ? static_cast<uint8_t>(state) : static_cast<uint8_t>(APPSTATE_IDLE));
    g_GameStarted = 1;
    // Read tracking runs only at call depth 0 and outside the extras.
    if (g_CallDepth == 0 && !g_InExtras) CheckMessageRead();

    // Scene and page are rebuilt only after all layer, text and cut-in state is in place, since
    // they draw from it.
    RebuildScene(TransitionParams{});
    RedrawPage();

    const int32_t track = view.Signed(SaveField::MusicTrack);
    const int32_t musicLoops = view.Signed(SaveField::MusicLoops);
    // Music restarts only when track and loop count are both non-zero; the sound effect restarts
    // only when it was saved with loop count 255.
    if (track != 0 && musicLoops != 0) PlayMusic(track, musicLoops, 0);
    if (view.Signed(SaveField::SeLoops) == 255) PlaySe(view.Signed(SaveField::SeNumber), 255, 0);
    const int32_t vse = view.Signed(SaveField::VseNumber);
    const int32_t vseLoops = view.Signed(SaveField::VseLoops);
    if (vse != 0 && vseLoops != 0) PlayVse(vse, vseLoops);

    // Installation variants 1 and 2 keep the music on after a load when it was left unset (variant 2
    // only when the voices are unset too).
    const int32_t variant = Option(OptionKey::OPTION);
    if (Option(OptionKey::BGM) == 0 && (variant == 1 || (variant == 2 && Option(OptionKey::VOICE) == 0)))
        SetOptionValue(OptionKey::BGM, 1);
}

// After this, BuildGameRecord starts from an all-zero record.
void ResetGameRecord() {
    g_CarriedRecord.clear();
}

}  // namespace tsumugi
