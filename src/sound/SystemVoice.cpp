#include "sound/SystemVoice.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/GameDefinition.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/ChannelRequest.h"
#include "sound/Mixer.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffects.h"

namespace tsumugi {
namespace {

// The desktop event of each group and number; "" for none.  Group 1's last voice is RestoreUp, which
// also becomes RestoreDown.
constexpr std::array<std::array<const char*, kSystemVoiceNumbers>, kSystemVoiceGroups>
    kSystemVoiceEventTable = {{
        {"SystemStart", "SystemExit", "MailBeep", "AppGPFault", "Open", "Close"},
        {"SystemHand", "SystemExclamation", "SystemAsterisk", "SystemQuestion", ".Default", "RestoreUp"},
        {"Minimize", "Maximize", "EmptyRecycleBin", "", "", ""},
    }};

// The effect number a system voice holds the effect channel with while it plays.
constexpr int32_t kSystemVoiceEffect = 99;
// A system voice is a short line; anything larger is not copied.
constexpr uint64_t kSystemVoiceMaxBytes = 64ull << 20;

bool SystemVoiceInTable(int32_t group, int32_t number) {
    return group >= 0 && group < kSystemVoiceGroups && number >= 1 && number <= kSystemVoiceNumbers;
}

// The voice's own file name, without the folder.
std::string SystemVoiceLeafName(int32_t digit, int32_t group, int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%01d02%02d", static_cast<int>(digit),
                  static_cast<int>(number + 6 * group));
    return g_GameDef.m_sysVoicePrefix + digits + ".wav";
}

void TraceSystemVoice(const char* what, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line = {{"what", what}};
    line.update(fields);
    platform::trace::Emit("sysvoice", line);
}

// Plays the voice at the voice volume on the effect channel and waits for its end (no click ends it).
void PlaySystemVoiceLine(const std::string& name) {
    const bool voicesOff = Option(OptionKey::VOICE) != 0;
    TraceSystemVoice("play", {{"file", platform::SjisToUtf8(name)}, {"played", !voicesOff}});
    // With voices off the line is not played at all (the effect switch it stands in for is off).
    if (voicesOff) return;
    if (g_SeCurrent != 0) StopSe();
    const int32_t volume = VolumeScale(Option(OptionKey::VOLUMEVIC), Option(OptionKey::VOLUMEALL));
    // Only a line that started is waited for: a missing file must not hold the game.
    if (!PlayOnChannel(kSeChannel, name, 1, volume)) return;
    g_SeCurrent = kSystemVoiceEffect;
    g_SeLoops = 1;
    while (g_SeCurrent != 0 && g_RunMessageLoop != 0) {
        TimedWait(0, 200);
        TimedWait(1, 0);
    }
}

}  // namespace

std::vector<std::string> SystemVoiceEvents(int32_t group, int32_t number) {
    if (!SystemVoiceInTable(group, number)) return {};
    const std::string event =
        kSystemVoiceEventTable[static_cast<size_t>(group)][static_cast<size_t>(number - 1)];
    if (event.empty()) return {};
    if (event == "RestoreUp") return {"RestoreUp", "RestoreDown"};
    return {event};
}

std::string SystemVoiceFileName(int32_t digit, int32_t group, int32_t number) {
    return g_GameDef.m_dataName + "\\SYSVOICE\\" + SystemVoiceLeafName(digit, group, number);
}

std::string UserSoundFolder() {
    if (const char* dir = std::getenv("TSUMUGI_SOUND_DIR"); dir && *dir) return dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/sounds";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/sounds";
    return {};
}

SystemVoiceOutcome PlaySystemVoice(bool copy, int32_t digit, int32_t group, int32_t number) {
    const std::string name = SystemVoiceFileName(digit, group, number);
    if (!copy) {
        PlaySystemVoiceLine(name);
        return SystemVoiceOutcome::Played;
    }
    const std::string folder = UserSoundFolder();
    std::vector<uint8_t> bytes;
    if (folder.empty()) {
        SoundWarning("system voice", platform::SjisToUtf8(name), "no user sound folder (HOME is not set)");
        return SystemVoiceOutcome::Failed;
    }
    if (!platform::fs::ReadFile(name, bytes, kSystemVoiceMaxBytes)) {
        SoundWarning("system voice", platform::SjisToUtf8(name), "the file is missing or cannot be read");
        return SystemVoiceOutcome::Failed;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string target = folder + "/" + platform::SjisToUtf8(SystemVoiceLeafName(digit, group, number));
    if (!platform::fs::WriteHostFileAtomic(target, bytes)) {
        SoundWarning("system voice", target, "the copy cannot be written");
        return SystemVoiceOutcome::Failed;
    }
    TraceSystemVoice("copy", {{"file", platform::SjisToUtf8(name)}, {"to", target}});
    const std::vector<std::string> events = SystemVoiceEvents(group, number);
    if (events.empty()) return SystemVoiceOutcome::Copied;
    TraceSystemVoice("register", {{"events", events}, {"file", target}});
    return SystemVoiceOutcome::Registered;
}

}  // namespace tsumugi
