// The game definition: what "ms.mhu" says about the game (title, scenario file, instance mutexes,
// settings and save names, sound prefixes, message window layout, speaker names, section tables).
// Read once at start-up.  The file is a size word and a packed block of Shift-JIS text: elements
// separated by commas, a "//SinNo" record of 20 fields, then sections of items closed by "//END".
// Fields and items are copied out of the text, so nothing points into a buffer that must stay alive.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi {

// Per-process values of the "//SinNo" record, in file order.
struct GameDefinition {
    int32_t m_sinNo = 0;
    std::string m_title;  // Shift-JIS, like every text below
    std::string m_dataName;
    std::string m_scenarioFile;
    std::string m_mutexName;
    std::string m_otherMutexName;
    std::string m_settingsName;
    std::string m_saveId;
    int32_t m_saveIdLength = 0;
    int32_t m_saveFileSize = 0;
    std::string m_soundPrefix;
    std::string m_sysVoicePrefix;
    std::string m_saveName1;  // at most 259 bytes (a 260-byte buffer in save files)
    std::string m_saveName2;
    int32_t m_msgLeft = 0;
    int32_t m_msgTop = 0;
    int32_t m_msgWidth = 0;
    int32_t m_msgHeight = 0;
    int32_t m_textRight = 0;
    int32_t m_textBottom = 0;
};

// The sections after the record, numbered as in the file.
enum class DefinitionSection : int {
    OmakeMenu = 1,
    HSinMenu = 2,
    Ending = 3,
    BgmMenu = 4,
    VCharMenu = 5,
    VoiceMenu = 6,
    Name = 7,
    ChkName = 8,
    SaveLoad = 9,
};
constexpr int kDefinitionSectionCount = 9;
// Room for items per section (index 1..9; index 0 unused).
constexpr std::array<int, kDefinitionSectionCount + 1> kDefinitionSectionRoom = {0,  6,  206, 14,  21,
                                                                                 10, 35, 49,  465, 8};

struct DefinitionTables {
    // items[s] holds section s's items (index = item number); absent items are empty strings.
    std::array<std::vector<std::string>, kDefinitionSectionCount + 1> items;
    // counts[s] as set by "//END" (section 9 gets none and stays 0), limited to 0..room so that a
    // reader walking `count` items never leaves the table.
    std::array<int32_t, kDefinitionSectionCount + 1> counts{};
};

// ---- Process-wide state owned by the game definition (reset by ResetGameDefinition) ----
extern GameDefinition g_GameDef;
extern DefinitionTables g_DefTables;
// Number of event pictures whose viewing is recorded ("//ChkNameStr" count, at most its room of 465).
extern int32_t g_EventPictureCount;
// Length of the second part of the global flag file, set by the ending section's "//END".
extern int32_t g_GlobalFlagPart2Length;
// The six saved message-window layout slots of the layout instructions; −1 when empty.
extern std::array<int32_t, 6> g_SavedLayout;

enum class GameDefinitionResult {
    Ok,
    Missing,  // "ms.mhu" cannot be opened
    Damaged,  // too short for its size word, a size word the packed bytes cannot produce (or over
              // the limits below), packed text that runs out before the unpacked length, or a text
              // whose record names no settings file (an empty text among them)
};

constexpr const char* kGameDefinitionFileName = "ms.mhu";
// Limits far above any real definition (a few kilobytes), so a hostile file cannot make the engine
// allocate without bound.
constexpr uint64_t kMaxGameDefinitionFileBytes = 4u << 20;
constexpr uint64_t kMaxGameDefinitionTextBytes = 16u << 20;

// Reads "ms.mhu" from the current directory into g_GameDef and g_DefTables.  Shows no message: on
// Missing or Damaged the globals are left reset and the caller reports the failure.
GameDefinitionResult LoadGameDefinition();
// Parses an already unpacked definition text (Shift-JIS) into the globals, starting from a reset;
// used by LoadGameDefinition and by tools and tests.  The text ends at its first NUL byte, as the
// C string it has always been read as.
void ParseGameDefinitionText(std::string_view text);
// Clears every global above: empty fields and tables, counts 0, saved-layout slots empty (−1).
void ResetGameDefinition();

// The message shown when "ms.mhu" cannot be opened, as Shift-JIS bytes.
extern const char* const kGameDefinitionOpenFailedMessage;

}  // namespace tsumugi
