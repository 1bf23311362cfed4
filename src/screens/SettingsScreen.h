// The two settings screens (AppState 22 and 23): screen 1 for display, text, the message window and
// skipping, screen 2 for sound.  Each is a widget screen built from a static layout (SettingsLayout.h)
// whose control groups stand for option keys.  The screen keeps the values the player sets; nothing is
// written while it is open, except that the volumes and the window transparency are previewed (the
// message window's pictures are made again as the transparency slider moves).
// Apply writes every option whose value differs from the current one with a single-key write, so a
// screen closed without a change writes nothing.
//
// A click answers what the caller has to do (SettingsAction): stay, close, switch to the other screen,
// or close and then open the save or load screen, go back to the title, re-read the save index, open
// help or end the program.  The voice-test buttons play the samples the scenario registered with its
// voice-test instruction through the voice channel at the chosen character's volume.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Settings.h"
#include "screens/SettingsLayout.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

enum class SettingsAction {
    None,
    Close,
    SwitchScreen,
    Save,
    BackToTitle,
    Load,
    RereadIndex,
    Help,
    Exit,
};
const char* SettingsActionName(SettingsAction action);

// What applying changed beyond the written keys (the caller acts on it after the screen is gone).
struct SettingsApplied {
    int written = 0;                  // keys written
    bool fullScreenChanged = false;   // the window / full-screen choice differs from the current mode
    bool soundDeviceChanged = false;  // DSNOUSE was changed and the player agreed to end the program
};

// The voice-test table of screen 2 (the scenario's voice-test instruction): entry 3 × character +
// sample holds a voice-list index and a clip offset; an entry never set has no clip.
constexpr int kVoiceTestCharacters = 5;
constexpr int kVoiceTestSamples = 3;
struct VoiceTestEntry {
    bool set = false;
    uint16_t archive = 0;
    uint32_t offset = 0;
};
extern std::array<VoiceTestEntry, kVoiceTestCharacters * kVoiceTestSamples> g_VoiceTestTable;
// Stores one entry; false (nothing stored) for a character or sample outside the table.
bool SetVoiceTestEntry(uint32_t character, uint32_t sample, uint16_t archive, uint32_t offset);

class SettingsScreen final : public WidgetScreen {
  public:
    // Screen 1 or 2 (anything else is taken as 1), every control set from the current options.
    explicit SettingsScreen(int number);
    ~SettingsScreen() override;

    int Number() const { return m_number; }
    // The value the control of `group` holds (its item position, slider value), -1 outside the layout.
    int GroupValue(int group) const;
    // A left-button release at (x, y).
    SettingsAction OnClick(int x, int y);
    // A pointer move: a dragged volume or transparency slider is previewed at once.
    void OnHover(int x, int y);
    // Every control at its default (screen 1: the fixed defaults; screen 2: a fresh installation's
    // sound values).  Shown at once, written when the screen is applied.
    void SetDefaults();
    // Writes the changed options.  Called once, when the screen closes.
    SettingsApplied Apply();

  private:
    const SettingsLayout& Layout() const;
    // The value of control `c` for option value `v`, and back.
    int ControlValueOf(const SettingsControl& c) const;
    void SetControl(int group, int value);
    int GroupOf(int index) const;
    void ShowResolution();
    void ShowCharacter(int character);
    void Preview(int group);
    void PlayVoiceTest(int sample);

    int m_number;
    std::vector<int> m_values;  // per group
    int32_t m_skipKey = 0;      // screen 1: SKIPKEY, which has no control of its own
    int m_character = 0;        // screen 2: the character whose voice settings are shown
    std::array<int32_t, kVoiceTestCharacters> m_characterOff{};
    std::array<int32_t, kVoiceTestCharacters> m_characterVolume{};
    std::vector<std::pair<int, int>> m_modeSizes;                        // screen 1: the display's sizes
    int m_mode = -1;                                                     // the chosen size, -1 none
    std::array<std::array<int32_t, 2>, kOptionKeyCount + 1> m_before{};  // the options when it opened
    bool m_applied = false;
};

SettingsScreen* ActiveSettingsScreen();
// Builds settings screen `number` (closing an open one without applying it) and raises it as the
// renderer's panel.
void RaiseSettingsScreen(int number);
// Takes the open settings screen down (nothing is applied here).
void TakeDownSettingsScreen();

}  // namespace tsumugi
