/*
 * Holds the fixed layouts of the two settings screens. Each layout has a table of item rectangles,
 * a table of controls that each cover consecutive items with a widget kind, an option key and a
 * value mapping, and the names of its two sheets. SettingsLayoutOf picks a layout by number,
 * OptionValueOf and ControlValueOf convert between a control's position and the stored option
 * value, and SheetSourcesOf gives each item's face for packing. Controls name their items by
 * index, so each rectangle table and its control table must change together.
 */
#include "screens/SettingsLayout.h"

#include <algorithm>
#include <array>

#include "screens/SettingsScreen.h"
#include "screens/SheetPacking.h"

namespace tsumugi {
namespace {

// Short aliases that keep the control tables readable.
constexpr auto R = WidgetKind::Radio;
constexpr auto B = WidgetKind::Button;
constexpr auto S = WidgetKind::Slider16;
constexpr auto L = WidgetKind::List;

// The navigation row and the corner buttons both screens share (items in the same places).
constexpr WidgetRect kNav[] = {{20, 548, 116, 32},  {146, 548, 116, 32}, {272, 548, 116, 32},
                               {398, 548, 116, 32}, {524, 548, 116, 32}, {650, 548, 116, 32}};
constexpr WidgetRect kSwitchFirst = {20, 16, 120, 24};
constexpr WidgetRect kSwitchSecond = {148, 16, 120, 24};
constexpr WidgetRect kDefaults = {430, 16, 150, 24};
constexpr WidgetRect kClose = {592, 16, 160, 24};

// Row 0 lies at y = 92, and each further row lies 34 lower; side 0 is at x = 560 and side 1 at x =
// 660. Pair(3, 1) is therefore {660, 194, 90, 24}.
constexpr WidgetRect Pair(int row, int side) {
    return {side == 0 ? 560 : 660, 92 + 34 * row, 90, 24};
}

// ---- Settings screen 1: 43 items in 26 groups.
constexpr std::array<WidgetRect, 43> kRects1 = {{
    {160, 92, 108, 24},
    {280, 92, 104, 24},  // 0-1 window / full screen
    {160, 124, 108, 24},
    {280, 124, 104, 24},  // 2-3 full-screen variant
    {160, 156, 224, 24},  // 4 full-screen resolution
    {90, 256, 268, 16},
    {90, 308, 268, 16},
    {90, 360, 268, 16},
    {90, 412, 268, 16},  // 5-8 sliders
    Pair(0, 0),
    Pair(0, 1),
    Pair(1, 0),
    Pair(1, 1),
    Pair(2, 0),
    Pair(2, 1),
    Pair(3, 0),
    Pair(3, 1),
    Pair(4, 0),
    Pair(4, 1),
    Pair(5, 0),
    Pair(5, 1),
    Pair(6, 0),
    Pair(6, 1),
    Pair(7, 0),
    Pair(7, 1),
    {440, 392, 110, 24},
    {560, 392, 110, 24},
    {680, 392, 110, 24},  // 25-30 middle button
    {440, 424, 110, 24},
    {560, 424, 110, 24},
    {680, 424, 110, 24},
    {0, 0, 0, 0},
    {0, 0, 0, 0},  // 31-32 not shown
    kNav[0],
    kNav[1],
    kNav[2],
    kNav[3],
    kNav[4],
    kNav[5],  // 33-38
    kSwitchFirst,
    kSwitchSecond,
    kDefaults,
    kClose,  // 39-42
}};

// A group of `count` radio items from `first`. The default is kKeepValue unless one is given, and
// `index` is stored as valueIndex.
SettingsControl Radio(int first, int count, OptionKey key, int32_t def = kKeepValue, int index = 0) {
    SettingsControl c;
    c.first = first;
    c.count = count;
    c.kind = R;
    c.key = key;
    c.valueIndex = index;
    c.defaultValue = def;
    return c;
}

// A slider is a single item whose positions run 0..range; `def` is its default.
SettingsControl Slider(int item, OptionKey key, ValueMap map, int range, int32_t def, int index = 0) {
    SettingsControl c;
    c.first = item;
    c.kind = S;
    c.key = key;
    c.valueIndex = index;
    c.map = map;
    c.range = range;
    c.defaultValue = def;
    return c;
}

// A control with no option key; its use says how the screen handles it.
SettingsControl Use(int first, int count, WidgetKind kind, ControlUse use) {
    SettingsControl c;
    c.first = first;
    c.count = count;
    c.kind = kind;
    c.use = use;
    return c;
}

// A navigation control of two items becomes a radio group (the two screen-switch buttons); one
// item is a plain button.
SettingsControl Nav(int first, SettingsAction action, int count = 1) {
    SettingsControl c = Use(first, count, count > 1 ? R : B, ControlUse::Navigation);
    c.action = action;
    return c;
}

// The 26 groups cover items 0..42 in order. Items 0-1 and 2-3 are both FULLSCREEN, told apart by
// valueIndex 0 and 1.
const std::array<SettingsControl, 26> kControls1 = [] {
    SettingsControl full = Radio(0, 2, OptionKey::FULLSCREEN, 0);
    full.use = ControlUse::FullScreen;
    SettingsControl list = Use(4, 1, L, ControlUse::ResolutionList);
    list.key = OptionKey::FULLSZ;
    return std::array<SettingsControl, 26>{
        full,
        Radio(2, 2, OptionKey::FULLSCREEN, kKeepValue, 1),
        list,
        Slider(5, OptionKey::SPEED, ValueMap::Reversed, 60, 30),
        Slider(6, OptionKey::ASPEED, ValueMap::Reversed, 60, 30),
        Slider(7, OptionKey::OVERLAP, ValueMap::Reversed, 200, 100),
        Slider(8, OptionKey::WINDWPNTR, ValueMap::Reversed, 255, 127),
        Radio(9, 2, OptionKey::BACKLOGTYPE, 1),
        Radio(11, 2, OptionKey::WAKUBTNLOCK, 0),
        Radio(13, 2, OptionKey::MIDOKU, 0),
        Radio(15, 2, OptionKey::KIDOKU, 0),
        Radio(17, 2, OptionKey::SKIPSTOP, 1),
        Radio(19, 2, OptionKey::AUTOSTOP, 0),
        Radio(21, 2, OptionKey::CURSORCLEAR, 0),
        Radio(23, 2, OptionKey::EXHSINVMSG, 0),
        Radio(25, 6, OptionKey::WHEELBTN, 0),
        Use(31, 2, R, ControlUse::Hidden),
        Nav(33, SettingsAction::Help),
        Nav(34, SettingsAction::BackToTitle),
        Nav(35, SettingsAction::Exit),
        Nav(36, SettingsAction::Save),
        Nav(37, SettingsAction::Load),
        Nav(38, SettingsAction::RereadIndex),
        Nav(39, SettingsAction::SwitchScreen, 2),
        Nav(41, SettingsAction::None),  // defaults
        Nav(42, SettingsAction::Close),
    };
}();

// ---- Settings screen 2: 44 items in 28 groups.
constexpr WidgetRect SoundSlider(int row) {
    // Rows are 44 pixels apart from y = 92, so row 5 lies at y = 312.
    return {200, 92 + 44 * row, 268, 16};
}
constexpr WidgetRect SoundPair(int row, int side) {
    // Rows are 36 pixels apart from y = 88, with the two sides at x = 600 and 690.
    return {side == 0 ? 600 : 690, 88 + 36 * row, 80, 24};
}

constexpr std::array<WidgetRect, 44> kRects2 = {{
    SoundSlider(0),
    SoundSlider(1),
    SoundSlider(2),
    SoundSlider(3),
    SoundSlider(4),
    SoundSlider(5),  // 0-5
    SoundPair(0, 0),
    SoundPair(0, 1),
    SoundPair(1, 0),
    SoundPair(1, 1),
    SoundPair(2, 0),  // 6-17
    SoundPair(2, 1),
    SoundPair(3, 0),
    SoundPair(3, 1),
    SoundPair(4, 0),
    SoundPair(4, 1),
    SoundPair(5, 0),
    SoundPair(5, 1),
    {40, 370, 100, 24},
    {150, 370, 100, 24},
    {260, 370, 100, 24},
    {370, 370, 100, 24},  // 18-22
    {480, 370, 100, 24},
    {200, 410, 80, 24},
    {290, 410, 80, 24},   // 23-24 character voice on / off
    {400, 414, 268, 16},  // 25 character volume
    {200, 450, 100, 24},
    {310, 450, 100, 24},
    {420, 450, 100, 24},  // 26-28 voice tests
    {200, 490, 80, 24},
    {290, 490, 80, 24},
    {380, 490, 80, 24},
    {470, 490, 80, 24},  // 29-33 DSNOUSE
    {560, 490, 80, 24},
    kNav[0],
    kNav[1],
    kNav[2],
    kNav[3],
    kNav[4],
    kNav[5],  // 34-39
    kSwitchFirst,
    kSwitchSecond,
    kDefaults,
    kClose,  // 40-43
}};

const std::array<SettingsControl, 28> kControls2 = [] {
    // Choice 0 is stored as 1 and choice 1 as 2.
    SettingsControl bgm = Radio(8, 2, OptionKey::BGM, 1);
    bgm.map = ValueMap::ChoicePlusOne;
    // The switch on items 23-24 and the volume slider on item 25 share VOLUMEC01 and are told
    // apart by valueIndex 0 and 1.
    SettingsControl characterVolume = Slider(25, OptionKey::VOLUMEC01, ValueMap::Volume, 30, 0, 1);
    characterVolume.use = ControlUse::CharacterVolume;
    SettingsControl characterSwitch = Radio(23, 2, OptionKey::VOLUMEC01, 0);
    characterSwitch.use = ControlUse::CharacterSwitch;
    SettingsControl tests[3];
    for (int i = 0; i < 3; ++i) {
        tests[i] = Use(26 + i, 1, B, ControlUse::VoiceTest);
        // Each test button carries its number 0..2 in range, not a slider top.
        tests[i].range = i;
    }
    return std::array<SettingsControl, 28>{
        Slider(0, OptionKey::VOLUMEALL, ValueMap::Percent, 100, 100),
        Slider(1, OptionKey::VOLUMEMUS, ValueMap::Volume, 30, 0),
        Slider(2, OptionKey::VOLUMEVIC, ValueMap::Volume, 30, 0),
        Slider(3, OptionKey::VOLUMESND, ValueMap::Volume, 30, 0),
        Slider(4, OptionKey::VOLUMEVSE, ValueMap::Volume, 30, 0),
        Slider(5, OptionKey::VOLUMEDWN, ValueMap::Percent, 100, 50),
        Radio(6, 2, OptionKey::VOICE, 0),
        bgm,
        Radio(10, 2, OptionKey::SE, 0),
        Radio(12, 2, OptionKey::ALLSOUND, 1),
        Radio(14, 2, OptionKey::VOICECUT, 0),
        Radio(16, 2, OptionKey::VOLUMEVSE, 0, 1),
        Use(18, 5, R, ControlUse::Character),
        characterSwitch,
        characterVolume,
        tests[0],
        tests[1],
        tests[2],
        Radio(29, 5, OptionKey::DSNOUSE),
        Nav(34, SettingsAction::Help),
        Nav(35, SettingsAction::BackToTitle),
        Nav(36, SettingsAction::Exit),
        Nav(37, SettingsAction::Save),
        Nav(38, SettingsAction::Load),
        Nav(39, SettingsAction::RereadIndex),
        Nav(40, SettingsAction::SwitchScreen, 2),
        Nav(42, SettingsAction::None),  // defaults
        Nav(43, SettingsAction::Close),
    };
}();

// Each layout names its two sheets, then its rectangle and control tables.
const SettingsLayout kLayout1 = {"MENUS_1", "MENUS_1B", kRects1, kControls1};
const SettingsLayout kLayout2 = {"MENUS_2", "MENUS_2B", kRects2, kControls2};

}  // namespace

// Any number other than 2 gives screen 1's layout.
const SettingsLayout& SettingsLayoutOf(int number) {
    return number == 2 ? kLayout2 : kLayout1;
}

// Position to stored value. Reversed with range 60 turns 10 into 50; Volume with range 30 turns 0
// into −3000 and 30 into 0; ChoicePlusOne turns 0 into 1.
int32_t OptionValueOf(const SettingsControl& control, int value) {
    switch (control.map) {
        case ValueMap::Choice:
            return value;
        case ValueMap::ChoicePlusOne:
            return value + 1;
        case ValueMap::Reversed:
            return control.range - value;
        case ValueMap::Volume:
            return (value - control.range) * 100;
        case ValueMap::Percent:
            return value;
    }
    return value;
}

int ControlValueOf(const SettingsControl& control, int32_t optionValue) {
    // Widened to 64 bits so that range × 100 and the subtractions cannot overflow for any stored
    // value.
    const int64_t v = optionValue;
    int64_t value = v;
    switch (control.map) {
        case ValueMap::Choice:
            break;
        case ValueMap::ChoicePlusOne:
            value = v - 1;
            break;
        case ValueMap::Reversed:
            value = control.range - v;
            break;
        case ValueMap::Volume:
            // −3000..0 in steps of 100, rounded to the nearest step.
            value = (v + static_cast<int64_t>(control.range) * 100 + 50) / 100;
            break;
        case ValueMap::Percent:
            break;
    }
    // Sliders top out at range and other kinds at their last item. max keeps the clamp's lower
    // bound at or under its upper bound when a control has no items.
    const int64_t top = control.kind == WidgetKind::Slider16 ? control.range : control.count - 1;
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::max<int64_t>(0, top)));
}

// One source per rectangle, in item order. An empty rectangle (an item not shown) gets an empty
// source. An item inside a slider control gets a 16 × 16 face in place of its full rectangle.
// PackSheetFaces then lays the faces out.
std::vector<WidgetSource> SheetSourcesOf(const SettingsLayout& layout) {
    std::vector<WidgetSource> sizes;
    for (size_t i = 0; i < layout.rects.size(); ++i) {
        const WidgetRect r = layout.rects[i];
        bool slider = false;
        for (const SettingsControl& c : layout.controls)
            slider = slider || (static_cast<int>(i) >= c.first && static_cast<int>(i) < c.first + c.count &&
                                c.kind == WidgetKind::Slider16);
        if (r.Empty())
            sizes.push_back({});
        else
            sizes.push_back({r, slider ? WidgetRect{0, 0, 16, 16} : r});
    }
    return PackSheetFaces(sizes);
}

}  // namespace tsumugi
