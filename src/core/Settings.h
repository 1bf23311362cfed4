// The player's settings: the file "D" + the game definition's settings name, an "[OPTION]" line and 64
// key lines in a fixed order.  The lines are kept in memory and the whole file is rewritten whenever a
// key changes; a key the run-time never changes is written back exactly as it was read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsumugi {

// The 64 keys in file order (key k stands on line k + 1).
enum class OptionKey : int {
    FOLDER = 1,
    OPTION,
    CG,
    MUS,
    SND,
    VOICE1,
    VOICE2,
    BG,
    SIZE,
    FULLSZ,
    POSITION,
    VOICE,
    BGM,
    SE,
    SPEED,
    ASPEED,
    FONTSMTH,
    FONTSHADOW,
    OVERLAP,
    EFFECT,
    KIDOKU,
    MIDOKU,
    SKIPKEY,
    SKIPTYPE,
    FULLSCREEN,
    CCOLOR,
    RCOLOR,
    KCOLOR,
    MCOLOR,
    VOLUMECHECK,
    VOLUMEMUS,
    VOLUMEVIC,
    VOLUMESND,
    VOLUMEVSE,
    DSNOUSE,
    NOMOVIE,
    DXSHOW,
    SAVELOADD,
    SAVELOADBP,
    DSMESSAGE,
    SOUNDOPT,
    SKIPSTOP,
    AUTOSTOP,
    WINDWALLP,
    WINDWPNTR,
    KCOLCHG,
    VOLUMEALL,
    VOLUMEDWN,
    MUSICDOWN,
    VOICECUT,
    WHEELBTN,
    RBTNCLICK,
    ALLSOUND,
    AUTOMCUR,
    WAKUBTNLOCK,
    BACKLOGTYPE,
    CURSORCLEAR,
    EXHSINVMSG,
    EXOPTION,
    VOLUMEC01,
    VOLUMEC02,
    VOLUMEC03,
    VOLUMEC04,
    VOLUMEC05,
};
constexpr int kOptionKeyCount = 64;

struct OptionKeyInfo {
    const char* format;  // printf-style line, beginning with the key text and "="
    int keyLength;       // characters up to and including "="
    int valueCount;      // 1 or 2
};
extern const std::array<OptionKeyInfo, kOptionKeyCount + 1> OPTION_KEYS;  // index 1..64

// ---- Per-process state of the settings file (reset by ResetSettings) ----
constexpr size_t kOptionLineSize = 260;
extern std::array<std::string, kOptionKeyCount + 1> g_OptionLines;  // index 1..64, each with its line feed
// Parsed values: [key][0] and, for two-value keys, [key][1].
extern std::array<std::array<int32_t, 2>, kOptionKeyCount + 1> g_OptionValues;
extern std::string g_OptionFolder;  // FOLDER's text
extern std::string g_DiscDrive;     // "E:", from the built-in "CD-ROM=E:" line

// The value of a key (index 0 or 1).
inline int32_t Option(OptionKey key, int index = 0) {
    return g_OptionValues[static_cast<int>(key)][index];
}
// Changes a value in memory only (command-line overrides, values a later step derives).
inline void SetOptionValue(OptionKey key, int32_t value, int index = 0) {
    g_OptionValues[static_cast<int>(key)][index] = value;
}

// The settings file's name: "D" + the game definition's settings name.
std::string SettingsFileName();

// Reads and checks the file (a NUL byte in a line is damage), removes temporary files that interrupted
// writes left, rewrites it and parses the values it owns.  Returns false when the program must end; the
// message has been shown.
bool LoadSettings();
// Parses the keys the engine defaults own (VOICE with the voice-availability rule, BGM, SE, SPEED, ...).
void ParseEngineDefaultOptions();
// Applies the voice-availability rule to VOICE (also run by the return-to-start command).
void ApplyVoiceAvailability();
// Formats the key's line with its value(s), keeps them in memory and rewrites the file (unless the game
// runs from a disc).  value2 is used only by two-value keys.
void SetOption(OptionKey key, int32_t value1, int32_t value2 = 0);
// Writes "[OPTION]" and the 64 lines, each ending with its line end; false when the file could not be
// replaced, which is said on stderr and in the trace (the values stay in memory).
bool WriteSettings();

// Parses one key's values from its line into g_OptionValues (no clamping).
void ParseOptionLine(OptionKey key);

// A fresh installation's settings text (UTF-8 is not involved: plain ASCII), for tools and tests.
std::string DefaultSettingsText(int width = 800, int height = 600);

void ResetSettings();

}  // namespace tsumugi
