/*
 * Reads, checks, rewrites and updates the game's option file. OPTION_KEYS gives, for each key
 * index, its printf format, its key length with the '=', and how many values it takes.
 * g_OptionLines keeps each raw line and g_OptionValues the one or two numbers parsed from it.
 * ParseOptionLine reads only g_OptionLines, so every parse needs LoadSettings to have filled them
 * first. LoadSettings checks the lines, rewrites the file, and parses and clamps the keys needed
 * at start; ParseEngineDefaultOptions parses a second group later. SetOption rebuilds one line and
 * rewrites the whole file through WriteSettings, and DefaultSettingsText produces a complete file
 * in the same line order.
 */
#include "core/Settings.h"

#include <cstdio>
#include <vector>

#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "core/ShellServices.h"
#include "core/TextFile.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "core/GameDefinition.h"

namespace tsumugi {

// Indexed by OptionKey value; entry 0 is blank, so key k sits at index k. keyLength counts the key
// and its '=' ("SIZE=" is 5). LoadSettings expects line k of the file to start with exactly those
// bytes, so the order of this table is the order of the file's lines.
const std::array<OptionKeyInfo, kOptionKeyCount + 1> OPTION_KEYS = {{
    {"", 0, 0},
    {"FOLDER=%s\\\n", 7, 1},
    {"OPTION=%d\n", 7, 1},
    {"CG=%d\n", 3, 1},
    {"MUS=%d\n", 4, 1},
    {"SND=%d\n", 4, 1},
    {"VOICE1=%d\n", 7, 1},
    {"VOICE2=%d\n", 7, 1},
    {"BG=%d\n", 3, 1},
    {"SIZE=%d,%d\n", 5, 2},
    {"FULLSZ=%d,%d\n", 7, 2},
    {"POSITION=%d,%d\n", 9, 2},
    {"VOICE=%d\n", 6, 1},
    {"BGM=%d\n", 4, 1},
    {"SE=%d\n", 3, 1},
    {"SPEED=%d\n", 6, 1},
    {"ASPEED=%d\n", 7, 1},
    {"FONTSMTH=%d\n", 9, 1},
    {"FONTSHADOW=%d\n", 11, 1},
    {"OVERLAP=%d\n", 8, 1},
    {"EFFECT=%d\n", 7, 1},
    {"KIDOKU=%d\n", 7, 1},
    {"MIDOKU=%d\n", 7, 1},
    {"SKIPKEY=%d\n", 8, 1},
    {"SKIPTYPE=%d\n", 9, 1},
    {"FULLSCREEN=%d,%d\n", 11, 2},
    {"CCOLOR=%ld,%ld\n", 7, 2},
    {"RCOLOR=%ld,%ld\n", 7, 2},
    {"KCOLOR=%ld,%ld\n", 7, 2},
    {"MCOLOR=%ld\n", 7, 1},
    {"VOLUMECHECK=%d\n", 12, 1},
    {"VOLUMEMUS=%ld\n", 10, 1},
    {"VOLUMEVIC=%ld\n", 10, 1},
    {"VOLUMESND=%ld\n", 10, 1},
    {"VOLUMEVSE=%ld,%ld\n", 10, 2},
    {"DSNOUSE=%ld,%ld\n", 8, 2},
    {"NOMOVIE=%ld\n", 8, 1},
    {"DXSHOW=%ld\n", 7, 1},
    {"SAVELOADD=%ld,%ld\n", 10, 2},
    {"SAVELOADBP=%ld,%ld\n", 11, 2},
    {"DSMESSAGE=%ld\n", 10, 1},
    {"SOUNDOPT=%ld\n", 9, 1},
    {"SKIPSTOP=%ld\n", 9, 1},
    {"AUTOSTOP=%ld\n", 9, 1},
    {"WINDWALLP=%ld\n", 10, 1},
    {"WINDWPNTR=%ld\n", 10, 1},
    {"KCOLCHG=%ld\n", 8, 1},
    {"VOLUMEALL=%ld\n", 10, 1},
    {"VOLUMEDWN=%ld\n", 10, 1},
    {"MUSICDOWN=%ld\n", 10, 1},
    {"VOICECUT=%ld\n", 9, 1},
    {"WHEELBTN=%ld\n", 9, 1},
    {"RBTNCLICK=%ld\n", 10, 1},
    {"ALLSOUND=%ld\n", 9, 1},
    {"AUTOMCUR=%ld\n", 9, 1},
    {"WAKUBTNLOCK=%ld\n", 12, 1},
    {"BACKLOGTYPE=%ld\n", 12, 1},
    {"CURSORCLEAR=%ld\n", 12, 1},
    {"EXHSINVMSG=%ld\n", 11, 1},
    {"EXOPTION=%ld\n", 9, 1},
    {"VOLUMEC01=%ld,%ld\n", 10, 2},
    {"VOLUMEC02=%ld,%ld\n", 10, 2},
    {"VOLUMEC03=%ld,%ld\n", 10, 2},
    {"VOLUMEC04=%ld,%ld\n", 10, 2},
    {"VOLUMEC05=%ld,%ld\n", 10, 2},
}};

// Raw text of each option line as read or as last set by SetOption; WriteSettings writes these
// back as they stand, adding a line feed where one is missing.
std::array<std::string, kOptionKeyCount + 1> g_OptionLines;
// The one or two numbers parsed from each line; for a one-value key the second entry is never
// written by ParseOptionLine or SetOption.
std::array<std::array<int32_t, 2>, kOptionKeyCount + 1> g_OptionValues{};
// The FOLDER path without its line feed.
std::string g_OptionFolder;
// The drive name cut from kDiscDriveLine, "E:".
std::string g_DiscDrive;

namespace {

// The built-in line the disc drive name is taken from (after its 7-character key).
constexpr std::string_view kDiscDriveLine = "CD-ROM=E:\n";

// Template shown when the settings file does not exist; its %s becomes the game title.
const char kNotInstalledUtf8[] =
    "%sはインストールされていません。\nDiscから Setup.exe を起動してインストールしてください。";
// Template shown when the file exists but cannot be opened or fails the line checks; both %s
// become the title.
const char kDamagedUtf8[] =
    "%sの初期化ファイルが破壊されています。\nインストールされているドライブから%sのファイルを全て削除してから"
    "インストールし直してください。";

// Replaces each "%s" of a Shift-JIS template with `arg` (the game title).
std::string FormatWithTitle(std::string_view templ, std::string_view arg) {
    std::string out;
    // A '%' not followed by 's', or standing last, is copied unchanged. For example, "%s!" with
    // the title "X" gives "X!".
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] == 's') {
            out += arg;
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

// A decimal integer with leading blanks and an optional sign, stopping at the first non-digit.
int32_t ParseField(std::string_view text, size_t& pos) {
    // Example: " -12,3" from pos 0 skips the blank, notes the sign, reads 12 and leaves pos on the
    // comma. Text with no digits gives 0, with pos left after any blanks and sign.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        if (value > 0xFFFFFFFFll) value = 0xFFFFFFFFll;  // saturate: the file is hand-editable
    }
    // The result wraps through 32 bits: "-5" gives -5, "4294967295" or anything larger gives -1,
    // and "-4294967295" gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

std::string SettingsFileName() {
    // The file name is the game definition's settings name with a leading "D".
    return "D" + g_GameDef.m_settingsName;
}

// Example: "SIZE=800,600\n" starts after the 5-byte key, reads 800 and stops at the comma, then
// reads 600 after it.
void ParseOptionLine(OptionKey key) {
    const int k = static_cast<int>(key);
    const OptionKeyInfo& info = OPTION_KEYS[k];
    const std::string& line = g_OptionLines[k];
    // Only the bytes before a NUL count, as with any C string of the original file handling.
    const std::string_view text = std::string_view(line).substr(0, line.find('\0'));
    // A line shorter than its key is parsed from its end and so gives 0; an empty line after
    // ResetSettings reads as 0 too.
    size_t pos = static_cast<size_t>(info.keyLength) <= text.size() ? info.keyLength : text.size();
    g_OptionValues[k][0] = ParseField(text, pos);
    if (info.valueCount == 2) {
        // The comma is searched from where the first number stopped, so any bytes between that
        // number and the next comma are skipped.
        const size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) {
            // Only one value on the line: the second one reads as 0.
            g_OptionValues[k][1] = 0;
        } else {
            size_t second = comma + 1;
            g_OptionValues[k][1] = ParseField(text, second);
        }
    }
}

// On a missing, unopenable or damaged file it shows a dialog, emits a trace event, sets
// g_StartFailure and returns false. On success the start-up values are parsed and, unless started
// from the disc, the file has been rewritten.
bool LoadSettings() {
    const std::string name = SettingsFileName();
    const std::string title = g_GameDef.m_title;
    TextFile file;
    if (!file.Open(name, TextFile::kRead)) {
        if (!file.Missing()) {
            // Something that cannot be read as the settings file stands in its place.
            ShowMessageDialog(FormatWithTitle(platform::Utf8ToSjis(kDamagedUtf8), title), title, MB_SET_OK);
            // firstBadKey is 0 here because no line has been read.
            platform::trace::Emit("settings",
                                  {{"result", "damaged"}, {"firstBadKey", 0}, {"why", file.Error()}});
            g_StartFailure =
                "settings file " + platform::SjisToUtf8(name) + " cannot be read: " + file.Error();
            return false;
        }
        ShowMessageDialog(FormatWithTitle(platform::Utf8ToSjis(kNotInstalledUtf8), title), title, MB_SET_OK);
        platform::trace::Emit("settings", {{"result", "missing"}, {"file", platform::SjisToUtf8(name)}});
        g_StartFailure = "settings file " + platform::SjisToUtf8(name) + " not found";
        return false;
    }
    // Every line is read even after damage is found, so that the trace can name the first bad key.
    // A bad header alone also counts as damage.
    bool damaged = false;
    int firstBadKey = 0;
    auto header = file.ReadLine(64);
    // A NUL byte is damage wherever it stands: the lines are C strings to the rest of the engine, so
    // whatever followed it, its line end included, would be lost when the file is written back.
    if (!header || header->compare(0, 8, "[OPTION]") != 0 || header->find('\0') != std::string::npos)
        damaged = true;
    // Line k must begin with the key bytes of OPTION_KEYS[k] (the format up to keyLength, e.g.
    // "BG="). A missing line, a line shorter than the key, a different key or a NUL marks damage.
    for (int k = 1; k <= kOptionKeyCount; ++k) {
        auto line = file.ReadLine(kOptionLineSize);
        const OptionKeyInfo& info = OPTION_KEYS[k];
        if (!line || line->size() < static_cast<size_t>(info.keyLength) ||
            line->compare(0, info.keyLength, info.format, info.keyLength) != 0 ||
            line->find('\0') != std::string::npos) {
            // Keeps the first bad line's key. It is set while firstBadKey is still 0, including
            // when only the header was bad, and is never overwritten afterwards.
            if (!damaged || firstBadKey == 0) firstBadKey = k;
            damaged = true;
        }
        // A missing line is stored empty.
        g_OptionLines[k] = line ? *line : std::string();
    }
    file.Close();
    if (damaged) {
        ShowMessageDialog(FormatWithTitle(platform::Utf8ToSjis(kDamagedUtf8), title), title, MB_SET_OK);
        platform::trace::Emit("settings", {{"result", "damaged"}, {"firstBadKey", firstBadKey}});
        g_StartFailure = "settings file " + platform::SjisToUtf8(name) + " is damaged";
        return false;
    }
    // Writes that a crash or a kill interrupted leave their temporary files behind; only this copy of
    // the game writes the file now.  A disc is read-only: nothing is written there.
    if (!g_StartedFromDisc) {
        TextFile::RemoveLeftovers(name);
        WriteSettings();
    }

    // FOLDER: the text after the key up to the line feed.
    {
        const std::string& line = g_OptionLines[1];
        std::string folder = line.substr(OPTION_KEYS[1].keyLength);
        if (auto lf = folder.find('\n'); lf != std::string::npos) folder.erase(lf);
        if (auto nul = folder.find('\0'); nul != std::string::npos) folder.erase(nul);
        g_OptionFolder = folder;
    }
    // Only the install choices and BG are parsed here. Other keys keep their previous values until
    // their group is parsed below or by ParseEngineDefaultOptions.
    for (OptionKey key : {OptionKey::OPTION, OptionKey::CG, OptionKey::MUS, OptionKey::SND, OptionKey::VOICE1,
                          OptionKey::VOICE2, OptionKey::BG}) {
        ParseOptionLine(key);
    }
    // The install choices are single bytes.
    for (OptionKey key :
         {OptionKey::CG, OptionKey::MUS, OptionKey::SND, OptionKey::VOICE1, OptionKey::VOICE2}) {
        // Only the low byte is kept: 257 becomes 1 and -1 becomes 255.
        SetOptionValue(key, static_cast<uint8_t>(Option(key)));
    }
    // A BG value outside 0..6 falls back to 0.
    if (Option(OptionKey::BG) < 0 || Option(OptionKey::BG) > 6) SetOptionValue(OptionKey::BG, 0);
    // The drive name is the text between the 7-byte key "CD-ROM=" and the line feed: substr(7, 10
    // - 8) gives "E:".
    g_DiscDrive = std::string(kDiscDriveLine.substr(7, kDiscDriveLine.size() - 8));
    ParseOptionLine(OptionKey::POSITION);
    ParseOptionLine(OptionKey::SIZE);
    ParseOptionLine(OptionKey::FULLSZ);
    const int32_t w = Option(OptionKey::SIZE, 0);
    const int32_t h = Option(OptionKey::SIZE, 1);
    // A window size outside 640..800 by 480..600 on either side falls back to 800x600; 1024x768,
    // for instance, becomes 800x600. FULLSZ and POSITION are parsed without a range check.
    if (w < 640 || w > 800 || h < 480 || h > 600) {
        SetOptionValue(OptionKey::SIZE, 800, 0);
        SetOptionValue(OptionKey::SIZE, 600, 1);
    }
    for (OptionKey key : {OptionKey::FULLSCREEN, OptionKey::MCOLOR, OptionKey::CCOLOR, OptionKey::RCOLOR,
                          OptionKey::KCOLOR, OptionKey::VOLUMECHECK}) {
        ParseOptionLine(key);
    }
    const OptionKey volumeKeys[] = {OptionKey::VOLUMEMUS, OptionKey::VOLUMEVIC, OptionKey::VOLUMESND,
                                    OptionKey::VOLUMEVSE, OptionKey::VOLUMEALL, OptionKey::VOLUMEDWN};
    const OptionKey voiceGroupKeys[] = {OptionKey::VOLUMEC01, OptionKey::VOLUMEC02, OptionKey::VOLUMEC03,
                                        OptionKey::VOLUMEC04, OptionKey::VOLUMEC05};
    // With VOLUMECHECK 0 the volume lines are not read at all, and every volume value is zero.
    if (Option(OptionKey::VOLUMECHECK) != 0) {
        for (OptionKey key : volumeKeys)
            ParseOptionLine(key);
        for (OptionKey key : voiceGroupKeys) {
            ParseOptionLine(key);
            // A voice group's first value must be 0 or 1 (anything else becomes 1). Its second
            // value is held in -3000..0, so 500 becomes 0 and -4000 becomes -3000.
            if (Option(key, 0) != 0 && Option(key, 0) != 1) SetOptionValue(key, 1, 0);
            SetOptionValue(key, Clamp(Option(key, 1), -3000, 0), 1);
        }
    } else {
        for (OptionKey key : volumeKeys)
            g_OptionValues[static_cast<int>(key)] = {0, 0};
        for (OptionKey key : voiceGroupKeys)
            g_OptionValues[static_cast<int>(key)] = {0, 0};
    }
    for (OptionKey key :
         {OptionKey::SKIPSTOP, OptionKey::AUTOSTOP, OptionKey::WINDWALLP, OptionKey::WINDWPNTR,
          OptionKey::KCOLCHG, OptionKey::MUSICDOWN, OptionKey::VOICECUT, OptionKey::WHEELBTN,
          OptionKey::RBTNCLICK, OptionKey::ALLSOUND, OptionKey::AUTOMCUR, OptionKey::WAKUBTNLOCK,
          OptionKey::BACKLOGTYPE, OptionKey::CURSORCLEAR, OptionKey::EXHSINVMSG}) {
        ParseOptionLine(key);
    }
    // The sound device, step 0 and the backlog read the rest when they start.
    for (OptionKey key : {OptionKey::DSNOUSE, OptionKey::SOUNDOPT, OptionKey::DSMESSAGE, OptionKey::SKIPTYPE,
                          OptionKey::DXSHOW}) {
        ParseOptionLine(key);
    }
    platform::trace::Emit(
        "settings",
        {{"result", "ok"}, {"width", Option(OptionKey::SIZE, 0)}, {"height", Option(OptionKey::SIZE, 1)}});
    return true;
}

// VOICE is forced to 1 unless CG and VOICE1 are both 1 or VOICE2 is 1; otherwise VOICE keeps its
// parsed value.
void ApplyVoiceAvailability() {
    const bool available =
        (Option(OptionKey::CG) == 1 && Option(OptionKey::VOICE1) == 1) || Option(OptionKey::VOICE2) == 1;
    if (!available) SetOptionValue(OptionKey::VOICE, 1);
}

// Parses the keys the engine applies after start. VOICE is parsed first so that
// ApplyVoiceAvailability can override it.
void ParseEngineDefaultOptions() {
    ParseOptionLine(OptionKey::VOICE);
    ApplyVoiceAvailability();
    for (OptionKey key : {OptionKey::BGM, OptionKey::SE, OptionKey::SPEED, OptionKey::ASPEED,
                          OptionKey::FONTSMTH, OptionKey::FONTSHADOW, OptionKey::OVERLAP, OptionKey::EFFECT,
                          OptionKey::SAVELOADD, OptionKey::SAVELOADBP, OptionKey::KIDOKU, OptionKey::MIDOKU,
                          OptionKey::SKIPKEY, OptionKey::NOMOVIE}) {
        ParseOptionLine(key);
    }
}

// Ignores index 0, indices past the table and FOLDER. The line is rebuilt from the key's format,
// so any extra text on the old line is dropped.
void SetOption(OptionKey key, int32_t value1, int32_t value2) {
    const int k = static_cast<int>(key);
    if (k < 1 || k > kOptionKeyCount || key == OptionKey::FOLDER) return;
    const OptionKeyInfo& info = OPTION_KEYS[k];
    // The formats use %d and %ld; both print a 32-bit value here.
    std::string format = info.format;
    for (size_t p; (p = format.find("%ld")) != std::string::npos;)
        format.replace(p, 3, "%d");
    // snprintf cuts a line longer than the buffer; WriteSettings still ends it with a line feed.
    char buffer[kOptionLineSize];
    if (info.valueCount == 2) {
        std::snprintf(buffer, sizeof buffer, format.c_str(), value1, value2);
    } else {
        std::snprintf(buffer, sizeof buffer, format.c_str(), value1);
    }
    g_OptionLines[k] = buffer;
    g_OptionValues[k][0] = value1;
    // For a one-value key value2 is ignored, and the stored second value stays as it was.
    if (info.valueCount == 2) g_OptionValues[k][1] = value2;
    // The values in memory change even when nothing is written; written is false both when started
    // from the disc and on a failed write.
    const bool written = !g_StartedFromDisc && WriteSettings();
    // The trace key is the key name without its '=': for "SIZE=%d,%d\n" with keyLength 5 it is
    // "SIZE".
    platform::trace::Emit("option", {{"key", std::string(info.format, info.keyLength - 1)},
                                     {"value", value1},
                                     {"value2", info.valueCount == 2 ? value2 : 0},
                                     {"written", written}});
}

bool WriteSettings() {
    const std::string name = SettingsFileName();
    TextFile file;
    bool ok = file.Open(name, TextFile::kWrite) && file.Write("[OPTION]\n");
    for (int k = 1; k <= kOptionKeyCount && ok; ++k) {
        const std::string& line = g_OptionLines[k];
        std::string_view text = std::string_view(line).substr(0, line.find('\0'));
        ok = file.Write(text);
        // Every line ends with its line end, so that no two lines can run together in the file.
        if (ok && (text.empty() || text.back() != '\n')) ok = file.Write("\n");
    }
    // On failure the destructor drops the temporary file; the old file stays.
    if (ok && file.Close()) return true;
    // Falls back to a fixed reason when TextFile reports none.
    const std::string why = file.Error().empty() ? "write error" : file.Error();
    std::fprintf(
        stderr,
        "tsumugi: the settings file %s could not be written (%s); the change is kept for this run only\n",
        platform::SjisToUtf8(name).c_str(), why.c_str());
    platform::trace::Emit("settings",
                          {{"result", "not written"}, {"file", platform::SjisToUtf8(name)}, {"why", why}});
    return false;
}

// Builds a complete settings text with CRLF line ends and the FOLDER line first; width and height
// fill both SIZE and FULLSZ.
std::string DefaultSettingsText(int width, int height) {
    struct Value {
        OptionKey key;
        long a;
        long b;
    };
    // Must list every key after FOLDER in OPTION_KEYS order, because LoadSettings rejects a file
    // whose line k does not start with key k.
    const Value values[] = {
        {OptionKey::OPTION, 0, 0},
        {OptionKey::CG, 1, 0},
        {OptionKey::MUS, 1, 0},
        {OptionKey::SND, 1, 0},
        {OptionKey::VOICE1, 1, 0},
        {OptionKey::VOICE2, 1, 0},
        {OptionKey::BG, 0, 0},
        {OptionKey::SIZE, width, height},
        {OptionKey::FULLSZ, width, height},
        {OptionKey::POSITION, 64, 64},
        {OptionKey::VOICE, 0, 0},
        {OptionKey::BGM, 1, 0},
        {OptionKey::SE, 0, 0},
        {OptionKey::SPEED, 30, 0},
        {OptionKey::ASPEED, 30, 0},
        {OptionKey::FONTSMTH, 1, 0},
        {OptionKey::FONTSHADOW, 1, 0},
        {OptionKey::OVERLAP, 100, 0},
        {OptionKey::EFFECT, 1, 0},
        {OptionKey::KIDOKU, 0, 0},
        {OptionKey::MIDOKU, 0, 0},
        {OptionKey::SKIPKEY, 17, 0},
        {OptionKey::SKIPTYPE, 0, 0},
        {OptionKey::FULLSCREEN, 0, 0},
        {OptionKey::CCOLOR, 16777215, 65793},
        {OptionKey::RCOLOR, 12632256, 65793},
        {OptionKey::KCOLOR, 10079487, 65793},
        {OptionKey::MCOLOR, 0, 0},
        {OptionKey::VOLUMECHECK, 1, 0},
        {OptionKey::VOLUMEMUS, 0, 0},
        {OptionKey::VOLUMEVIC, 0, 0},
        {OptionKey::VOLUMESND, 0, 0},
        {OptionKey::VOLUMEVSE, 0, 0},
        {OptionKey::DSNOUSE, 0, 0},
        {OptionKey::NOMOVIE, 0, 0},
        {OptionKey::DXSHOW, 1, 0},
        {OptionKey::SAVELOADD, 0, 0},
        {OptionKey::SAVELOADBP, 0, 0},
        {OptionKey::DSMESSAGE, 0, 0},
        {OptionKey::SOUNDOPT, 0, 0},
        {OptionKey::SKIPSTOP, 1, 0},
        {OptionKey::AUTOSTOP, 0, 0},
        {OptionKey::WINDWALLP, 0, 0},
        {OptionKey::WINDWPNTR, 127, 0},
        {OptionKey::KCOLCHG, 0, 0},
        {OptionKey::VOLUMEALL, 100, 0},
        {OptionKey::VOLUMEDWN, 50, 0},
        {OptionKey::MUSICDOWN, 1, 0},
        {OptionKey::VOICECUT, 0, 0},
        {OptionKey::WHEELBTN, 0, 0},
        {OptionKey::RBTNCLICK, 0, 0},
        {OptionKey::ALLSOUND, 1, 0},
        {OptionKey::AUTOMCUR, 1, 0},
        {OptionKey::WAKUBTNLOCK, 0, 0},
        {OptionKey::BACKLOGTYPE, 1, 0},
        {OptionKey::CURSORCLEAR, 0, 0},
        {OptionKey::EXHSINVMSG, 0, 0},
        {OptionKey::EXOPTION, 0, 0},
        {OptionKey::VOLUMEC01, 0, 0},
        {OptionKey::VOLUMEC02, 0, 0},
        {OptionKey::VOLUMEC03, 0, 0},
        {OptionKey::VOLUMEC04, 0, 0},
        {OptionKey::VOLUMEC05, 0, 0},
    };
    std::string text = "[OPTION]\r\nFOLDER=.\\\r\n";
    for (const Value& v : values) {
        const OptionKeyInfo& info = OPTION_KEYS[static_cast<int>(v.key)];
        std::string format = info.format;
        // Each %d becomes %ld because the values here are long. p then moves past the 3 new bytes,
        // and an existing %ld never matches "%d". For example, "SIZE=%d,%d\n" becomes
        // "SIZE=%ld,%ld\n".
        for (size_t p = 0; (p = format.find("%d", p)) != std::string::npos; p += 3)
            format.replace(p, 2, "%ld");
        char buffer[kOptionLineSize];
        if (info.valueCount == 2)
            std::snprintf(buffer, sizeof buffer, format.c_str(), v.a, v.b);
        else
            std::snprintf(buffer, sizeof buffer, format.c_str(), v.a);
        std::string line = buffer;
        // The '\r' goes before the last byte, the line feed each format ends with: "BG=0\n"
        // becomes "BG=0\r\n".
        line.insert(line.size() - 1, "\r");
        text += line;
    }
    return text;
}

// Returns every option line, value, the folder and the drive name to empty or zero, the state
// before LoadSettings.
void ResetSettings() {
    for (auto& line : g_OptionLines)
        line.clear();
    for (auto& v : g_OptionValues)
        v = {0, 0};
    g_OptionFolder.clear();
    g_DiscDrive.clear();
}

}  // namespace tsumugi
