// The static layout of the two settings screens: the backing and sheet pictures, every widget's
// rectangle, and the control groups (first item, number of items, what the control stands for).  A
// control's value is the clicked item's position inside its group, or a slider's value; how it maps to
// its option key's value is the control's ValueMap.
//
// The sheets ("MENUS_1B", "MENUS_2B") hold every item's normal and highlighted faces (a slider's
// track and its 16 × 16 knob) packed as SheetPacking.h says.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Settings.h"
#include "screens/WidgetScreen.h"

namespace tsumugi {

enum class SettingsAction;

enum class ControlUse {
    Option,           // an option key's value
    FullScreen,       // FULLSCREEN's first value, applied through the display-mode switch
    ResolutionList,   // FULLSZ, a click steps through the display modes
    Hidden,           // the zero-sized pair nothing shows
    Character,        // screen 2: which character's voice settings are shown
    CharacterSwitch,  // screen 2: the shown character's voice on / off (VOLUMEC0n first value)
    CharacterVolume,  // screen 2: the shown character's voice volume (VOLUMEC0n second value)
    VoiceTest,        // screen 2: plays the shown character's sample `range`
    Navigation,       // a button that closes the screen or runs a command
};

enum class ValueMap {
    Choice,         // the item position itself
    ChoicePlusOne,  // BGM: 1 on, 2 off
    Reversed,       // range − slider (text speeds, transition time, transparency)
    Volume,         // attenuation: (slider − range) × 100, slider 0..30 → −3000..0
    Percent,        // the slider itself, 0..100
};

constexpr int32_t kKeepValue = INT32_MIN;  // a control without a default keeps its value

struct SettingsControl {
    int first = 0;
    int count = 1;
    WidgetKind kind = WidgetKind::Button;
    ControlUse use = ControlUse::Option;
    OptionKey key = OptionKey::FOLDER;
    int valueIndex = 0;
    ValueMap map = ValueMap::Choice;
    int range = 0;                      // sliders: the far end; voice tests: the sample number
    int32_t defaultValue = kKeepValue;  // the option value the defaults button sets
    SettingsAction action{};            // navigation buttons
};

struct SettingsLayout {
    const char* backing;
    const char* sheet;
    std::span<const WidgetRect> rects;
    std::span<const SettingsControl> controls;
};

// Screen 1 or 2 (any other number gives screen 1).
const SettingsLayout& SettingsLayoutOf(int number);
// The option value a control holds for control value `value`, and the control value of an option value
// (held to the control's range).
int32_t OptionValueOf(const SettingsControl& control, int value);
int ControlValueOf(const SettingsControl& control, int32_t optionValue);
// The face rectangles of every item in the sheet: normal and highlighted, or track and knob.
std::vector<WidgetSource> SheetSourcesOf(const SettingsLayout& layout);

}  // namespace tsumugi
