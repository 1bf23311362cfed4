/*
 * Runs one of the two settings screens. The constructor builds widget items from the layout of
 * screen 1 or 2, copies every option into m_before, and sets each control group from that copy.
 * Clicks and drags record values per group in m_values, and on screen 2 also in the per-character
 * voice arrays. Only the slider keys for volumes and window transparency are written to
 * g_OptionValues at once, as a preview. Apply works out the wanted values from m_before and the
 * controls, asks before a DSNOUSE change, and writes only the keys that differ; a screen destroyed
 * without Apply puts the previewed slider keys back from m_before.
 */
#include "screens/SettingsScreen.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "screens/ScreenRegistry.h"
#include "sound/SoundVolumes.h"
#include "sound/VoiceEntry.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"

namespace tsumugi {

// Indexed character × kVoiceTestSamples + sample, which gives 5 × 3 = 15 entries. The table is
// value-initialized, so an entry's set stays false until SetVoiceTestEntry stores it.
std::array<VoiceTestEntry, kVoiceTestCharacters * kVoiceTestSamples> g_VoiceTestTable{};

namespace {

// The open screen, if any. RaiseSettingsScreen replaces it and TakeDownSettingsScreen resets it,
// so at most one exists and its destructor runs on either path.
std::unique_ptr<SettingsScreen> g_SettingsScreen;

// Shown by Apply when the wanted DSNOUSE value differs from the copy; it is converted to Shift-JIS
// before the dialog gets it.
const char kSoundDeviceQuestionUtf8[] =
    "DirectSound使用に関するオプションが変更されました。\n変更を有効にするために\n\n\tゲームを一度終了します"
    "。"
    "\n\nよろしいですか？";
const char kSoundDeviceCaptionUtf8[] = "オプションの変更";
// Shown when the question gets any answer but DIALOG_OK, after DSNOUSE has been put back to the
// copied value.
const char kSoundDeviceCancelledUtf8[] =
    "DirectSound使用に関するオプションの変更がキャンセルされました。\nDirectSound使用に関するオプションは変更"
    "さ"
    "れませんでした。";

// Screen 1's defaults that have no control of their own.
constexpr int32_t kDefaultSkipKey = 17;  // the Ctrl key

// Characters 0..4 map to the consecutive keys starting at VOLUMEC01; anything outside is clamped,
// so −1 gives VOLUMEC01 and 7 gives VOLUMEC01 + 4.
OptionKey CharacterKey(int character) {
    return static_cast<OptionKey>(static_cast<int>(OptionKey::VOLUMEC01) + std::clamp(character, 0, 4));
}

// Only Slider16 items hold a slider value; every other kind holds an item position, which is why
// click handling and restoring branch on this test.
bool IsSliderControl(const SettingsControl& c) {
    return c.kind == WidgetKind::Slider16;
}

// The label font of the resolution list.
FontState ListFont() {
    FontState font;
    font.kind = 0;
    font.height = 16;
    font.weight = 400;
    font.textColour = 0xFFFFFF;
    font.shadowColour = 0x000000;
    return font;
}

// The message window's pictures are made again when the transparency they were made with is no longer
// the option's (a slider moved, or put back when the screen goes without being applied).
void SettingsReloadWindowPictures() {
    // Nothing happens without a window or before it has a frame, and an unchanged transparency
    // causes no reload.
    MessageWindowDrawable* window = MessageWindowObject();
    if (window && window->HasFrame() && window->FrameTransparency() != Option(OptionKey::WINDWPNTR))
        window->Reload();
}

}  // namespace

bool SetVoiceTestEntry(uint32_t character, uint32_t sample, uint16_t archive, uint32_t offset) {
    // The parameters are unsigned, so a negative caller value becomes huge and is rejected by the
    // same check. For example, character 1 and sample 2 land at entry 1 × 3 + 2 = 5.
    if (character >= kVoiceTestCharacters || sample >= kVoiceTestSamples) return false;
    g_VoiceTestTable[character * kVoiceTestSamples + sample] = {true, archive, offset};
    return true;
}

// Gives names for trace output; a value outside the listed enumerators reaches the final "none".
const char* SettingsActionName(SettingsAction action) {
    switch (action) {
        case SettingsAction::None:
            return "none";
        case SettingsAction::Close:
            return "close";
        case SettingsAction::SwitchScreen:
            return "switch";
        case SettingsAction::Save:
            return "save";
        case SettingsAction::BackToTitle:
            return "title";
        case SettingsAction::Load:
            return "load";
        case SettingsAction::RereadIndex:
            return "reread";
        case SettingsAction::Help:
            return "help";
        case SettingsAction::Exit:
            return "exit";
    }
    return "none";
}

SettingsScreen::SettingsScreen(int number)
    : WidgetScreen(number == 2 ? "settings2" : "settings1"), m_number(number == 2 ? 2 : 1) {
    const SettingsLayout& layout = Layout();
    SetBacking(layout.backing, 0, 0, GameWidth(), GameHeight(), 0, 0);
    const std::vector<WidgetSource> sources = SheetSourcesOf(layout);
    // Every rect starts Empty. Only the rects from first to first + count − 1 of a control take
    // that control's kind, so rects that no control covers stay Empty.
    std::vector<int32_t> kinds(layout.rects.size(), static_cast<int32_t>(WidgetKind::Empty));
    std::vector<WidgetGroup> groups;
    for (const SettingsControl& c : layout.controls) {
        for (int i = c.first; i < c.first + c.count; ++i)
            kinds[static_cast<size_t>(i)] = static_cast<int32_t>(c.kind);
        // One widget group per control, in layout order, so a group index is also a control index;
        // SetControl, GroupOf and m_values all depend on this.
        groups.push_back({c.count, c.first});
    }
    BuildItems(layout.sheet, layout.rects, sources, kinds, groups);

    // This copy is the base for everything that follows: ControlValueOf reads Option controls from
    // it, the destructor restores previews from it, and Apply writes only keys that differ from
    // it.
    m_before = g_OptionValues;
    m_skipKey = Option(OptionKey::SKIPKEY);
    // Both values of each character's key are copied. Edits stay in these arrays and reach the
    // options only through Apply, or briefly during a voice test.
    for (int i = 0; i < kVoiceTestCharacters; ++i) {
        m_characterOff[static_cast<size_t>(i)] = Option(CharacterKey(i), 0);
        m_characterVolume[static_cast<size_t>(i)] = Option(CharacterKey(i), 1);
    }
    // Sizes are kept in the order the platform lists the modes, each width and height pair only
    // once, and only when both are positive.
    for (const platform::DisplayMode& mode : platform::Sys().DisplayModes()) {
        const std::pair<int, int> size{mode.width, mode.height};
        if (mode.width > 0 && mode.height > 0 &&
            std::find(m_modeSizes.begin(), m_modeSizes.end(), size) == m_modeSizes.end())
            m_modeSizes.push_back(size);
    }
    const std::pair<int, int> current{Option(OptionKey::FULLSZ, 0), Option(OptionKey::FULLSZ, 1)};
    const auto found = std::find(m_modeSizes.begin(), m_modeSizes.end(), current);
    // When the stored FULLSZ size is not offered, m_mode is −1, the resolution label is empty, and
    // Apply leaves FULLSZ as it was.
    m_mode = found == m_modeSizes.end() ? -1 : static_cast<int>(found - m_modeSizes.begin());

    m_values.assign(layout.controls.size(), 0);
    for (size_t g = 0; g < layout.controls.size(); ++g) {
        const SettingsControl& c = layout.controls[g];
        // A slider's range is set on its item before SetControl puts the slider's value there.
        if (IsSliderControl(c)) SetSliderRange(c.first, c.range);
        SetControl(static_cast<int>(g), ControlValueOf(c));
    }
    ShowResolution();
}

SettingsScreen::~SettingsScreen() {
    // A screen taken down without being applied leaves the options as they were: the previewed
    // volumes and transparency go back.
    if (m_applied) return;
    bool previewed = false;
    // Only slider keys are compared, because Preview writes only slider Option controls; a key
    // counts as changed when either of its two values differs.
    for (const SettingsControl& c : Layout().controls) {
        const int key = static_cast<int>(c.key);
        if (!IsSliderControl(c) || g_OptionValues[key] == m_before[key]) continue;
        g_OptionValues[key] = m_before[key];
        previewed = true;
    }
    // Volumes and window pictures are refreshed only when at least one key was put back.
    if (!previewed) return;
    ApplyOptionVolumes();
    SettingsReloadWindowPictures();
}

const SettingsLayout& SettingsScreen::Layout() const {
    return SettingsLayoutOf(m_number);
}

int SettingsScreen::ControlValueOf(const SettingsControl& c) const {
    // Option controls read the copy taken at opening, not the live options, and map it through the
    // control's ValueMap. The character controls read the arrays at the shown character.
    switch (c.use) {
        case ControlUse::Option:
            return tsumugi::ControlValueOf(c, m_before[static_cast<int>(c.key)][c.valueIndex]);
        case ControlUse::FullScreen:
            return Option(OptionKey::FULLSCREEN, 0) != 0 ? 1 : 0;
        case ControlUse::CharacterSwitch:
            return tsumugi::ControlValueOf(c, m_characterOff[static_cast<size_t>(m_character)]);
        case ControlUse::CharacterVolume:
            return tsumugi::ControlValueOf(c, m_characterVolume[static_cast<size_t>(m_character)]);
        case ControlUse::Character:
            return m_character;
        case ControlUse::Navigation:
            // The screen switch shows which screen is open.
            return c.count > 1 ? m_number - 1 : 0;
        // These controls hold no value; the resolution label is text that ShowResolution sets.
        case ControlUse::ResolutionList:
        case ControlUse::Hidden:
        case ControlUse::VoiceTest:
            return 0;
    }
    return 0;
}

void SettingsScreen::SetControl(int group, int value) {
    const auto& controls = Layout().controls;
    if (group < 0 || static_cast<size_t>(group) >= controls.size()) return;
    const SettingsControl& c = controls[static_cast<size_t>(group)];
    // m_values changes for every kind of control, but items change only for sliders (their value)
    // and radios (the item at the clamped position is turned on). For example, value 5 on a 3-item
    // radio marks item first + 2.
    m_values[static_cast<size_t>(group)] = value;
    if (IsSliderControl(c))
        SetItemValue(c.first, value);
    else if (c.kind == WidgetKind::Radio)
        SetItemValue(c.first + std::clamp(value, 0, c.count - 1), 1);
}

int SettingsScreen::GroupValue(int group) const {
    if (group < 0 || static_cast<size_t>(group) >= m_values.size()) return -1;
    return m_values[static_cast<size_t>(group)];
}

// A linear search. The first control whose range first..first + count − 1 holds the index wins,
// and −1 means no control, which is also the answer for a negative index from a missed click.
int SettingsScreen::GroupOf(int index) const {
    const auto& controls = Layout().controls;
    for (size_t g = 0; g < controls.size(); ++g) {
        if (index >= controls[g].first && index < controls[g].first + controls[g].count)
            return static_cast<int>(g);
    }
    return -1;
}

void SettingsScreen::ShowResolution() {
    const auto& controls = Layout().controls;
    for (const SettingsControl& c : controls) {
        if (c.use != ControlUse::ResolutionList) continue;
        std::string text;
        if (m_mode >= 0) {
            const auto [w, h] = m_modeSizes[static_cast<size_t>(m_mode)];
            // For example, 1920 × 1080 has a gcd of 120, which gives the label "1920x1080[16: 9]";
            // 1280 × 1024 gives "1280x1024[ 5: 4]".
            const int divisor = std::max(1, std::gcd(w, h));
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%4dx%4d[%2d:%2d]", w, h, w / divisor, h / divisor);
            text = buffer;
        }
        SetItemText(c.first, text, ListFont());
    }
}

void SettingsScreen::ShowCharacter(int character) {
    // Only the switch and volume controls are read again, from the arrays at the new index, so
    // unapplied edits for the other characters stay in place.
    m_character = std::clamp(character, 0, kVoiceTestCharacters - 1);
    const auto& controls = Layout().controls;
    for (size_t g = 0; g < controls.size(); ++g) {
        const ControlUse use = controls[g].use;
        if (use == ControlUse::CharacterSwitch || use == ControlUse::CharacterVolume)
            SetControl(static_cast<int>(g), ControlValueOf(controls[g]));
    }
}

void SettingsScreen::Preview(int group) {
    const SettingsControl& c = Layout().controls[static_cast<size_t>(group)];
    // Only slider controls that stand for an option key go further; FullScreen and character
    // sliders are never previewed here.
    if (!IsSliderControl(c) || c.use != ControlUse::Option) return;
    // The volumes and the window's transparency follow the slider at once; the file is written when
    // the screen is applied.
    const bool previewed = c.key == OptionKey::WINDWPNTR || c.key == OptionKey::VOLUMEALL ||
                           c.key == OptionKey::VOLUMEMUS || c.key == OptionKey::VOLUMEVIC ||
                           c.key == OptionKey::VOLUMESND || c.key == OptionKey::VOLUMEVSE ||
                           c.key == OptionKey::VOLUMEDWN;
    if (!previewed) return;
    // The slider's value goes through its ValueMap. For example, a Volume slider at 20 with range
    // 30 writes (20 − 30) × 100 = −1000.
    SetOptionValue(c.key, OptionValueOf(c, m_values[static_cast<size_t>(group)]), c.valueIndex);
    // Volumes are applied again even for the transparency key; only the transparency key reloads
    // the window pictures.
    ApplyOptionVolumes();
    if (c.key == OptionKey::WINDWPNTR) SettingsReloadWindowPictures();
}

void SettingsScreen::PlayVoiceTest(int sample) {
    // sample is the control's range field. An index past the table, or an entry never registered,
    // only emits a warning.
    const size_t entry = static_cast<size_t>(m_character * kVoiceTestSamples + sample);
    if (entry >= g_VoiceTestTable.size() || !g_VoiceTestTable[entry].set) {
        platform::trace::Emit("warning", {{"what", "no voice-test sample registered for this button"},
                                          {"character", m_character},
                                          {"sample", sample}});
        return;
    }
    // The sample plays at the volume the screen shows for the character, before it is applied.
    const OptionKey key = CharacterKey(m_character);
    // The live option and the speaker are switched to the screen's unapplied values only around
    // PlayVoice and are restored right after it, so nothing stays written. The speaker becomes
    // "01" to "05" for characters 0 to 4.
    const auto kept = g_OptionValues[static_cast<int>(key)];
    const std::string keptSpeaker = g_VoiceCharacter;
    SetOptionValue(key, m_characterOff[static_cast<size_t>(m_character)], 0);
    SetOptionValue(key, m_characterVolume[static_cast<size_t>(m_character)], 1);
    g_VoiceCharacter = std::string("0") + static_cast<char>('1' + m_character);
    StopVoice();
    const VoiceTestEntry& test = g_VoiceTestTable[entry];
    const bool started = PlayVoice(test.archive, test.offset);
    platform::trace::Emit("widget", {{"what", "voice test"},
                                     {"screen", Name()},
                                     {"character", m_character},
                                     {"sample", sample},
                                     {"started", started}});
    g_VoiceCharacter = keptSpeaker;
    g_OptionValues[static_cast<int>(key)] = kept;
}

SettingsAction SettingsScreen::OnClick(int x, int y) {
    // A list takes its clicks itself, so the plain click answers nothing for it: it is found first.
    const int hit = HitTest(x, y);
    int index = Click(x, y);
    // Click answers −1 for a List item, so the hit test's index takes its place when the item
    // under the pointer is a List.
    if (index < 0 && hit >= 0 && Item(hit).kind == WidgetKind::List) index = hit;
    const int group = GroupOf(index);
    if (group < 0) return SettingsAction::None;
    const SettingsControl& c = Layout().controls[static_cast<size_t>(group)];
    const int position = index - c.first;
    // position is the clicked item's place in its group; a slider instead uses the value its first
    // item now holds.
    const int value = IsSliderControl(c) ? GetItemValue(c.first) : position;
    switch (c.use) {
        case ControlUse::Option:
        case ControlUse::FullScreen:
            // FullScreen only records its choice here; Apply turns it into fullScreenChanged.
            m_values[static_cast<size_t>(group)] = value;
            Preview(group);
            return SettingsAction::None;
        case ControlUse::ResolutionList:
            if (m_modeSizes.empty()) {
                platform::trace::Emit("warning", {{"what", "no display modes to choose a resolution from"}});
                return SettingsAction::None;
            }
            // Each click steps to the next size and wraps around. With 3 sizes and m_mode −1,
            // clicks give 0, 1, 2 and then 0 again.
            m_mode = (m_mode + 1) % static_cast<int>(m_modeSizes.size());
            ShowResolution();
            return SettingsAction::None;
        case ControlUse::Hidden:
            return SettingsAction::None;
        case ControlUse::Character:
            m_values[static_cast<size_t>(group)] = value;
            ShowCharacter(value);
            return SettingsAction::None;
        case ControlUse::CharacterSwitch:
            m_values[static_cast<size_t>(group)] = value;
            m_characterOff[static_cast<size_t>(m_character)] = OptionValueOf(c, value);
            return SettingsAction::None;
        case ControlUse::CharacterVolume:
            m_values[static_cast<size_t>(group)] = value;
            m_characterVolume[static_cast<size_t>(m_character)] = OptionValueOf(c, value);
            return SettingsAction::None;
        case ControlUse::VoiceTest:
            PlayVoiceTest(c.range);
            return SettingsAction::None;
        case ControlUse::Navigation:
            // A navigation button without an action is the defaults button, and the screen stays
            // open after it.
            if (c.action == SettingsAction::None) {
                SetDefaults();
                return SettingsAction::None;
            }
            return c.action;
    }
    return SettingsAction::None;
}

void SettingsScreen::OnHover(int x, int y) {
    const int index = Hover(x, y);
    // Only the item that Captured() reports is followed, so moving over another item does nothing.
    if (index < 0 || index != Captured()) return;
    const int group = GroupOf(index);
    if (group < 0) return;
    const SettingsControl& c = Layout().controls[static_cast<size_t>(group)];
    // The group takes its first item's value, and on screen 2 the volume array follows for the
    // shown character; Preview then ignores everything but the previewed slider keys.
    m_values[static_cast<size_t>(group)] = GetItemValue(c.first);
    if (c.use == ControlUse::CharacterVolume)
        m_characterVolume[static_cast<size_t>(m_character)] = OptionValueOf(c, GetItemValue(c.first));
    Preview(group);
}

void SettingsScreen::SetDefaults() {
    const auto& controls = Layout().controls;
    for (size_t g = 0; g < controls.size(); ++g) {
        const SettingsControl& c = controls[g];
        if (c.use == ControlUse::FullScreen) {
            SetControl(static_cast<int>(g), 0);  // window mode
            continue;
        }
        // Controls without a default (kKeepValue) keep what they show, and so do all non-Option
        // controls except FullScreen.
        if (c.use != ControlUse::Option || c.defaultValue == kKeepValue) continue;
        SetControl(static_cast<int>(g), tsumugi::ControlValueOf(c, c.defaultValue));
        // Previewed at once, so default volumes and transparency take effect before the screen is
        // applied.
        Preview(static_cast<int>(g));
    }
    // Screen 1 resets the skip key, which has no control. Screen 2 zeroes both values for every
    // character and shows the current character's controls again.
    if (m_number == 1) {
        m_skipKey = kDefaultSkipKey;
    } else {
        m_characterOff.fill(0);
        m_characterVolume.fill(0);
        ShowCharacter(m_character);
    }
    platform::trace::Emit("widget", {{"what", "defaults"}, {"screen", Name()}});
}

SettingsApplied SettingsScreen::Apply() {
    SettingsApplied applied;
    // A second call returns zero counts and writes nothing; m_applied also keeps the destructor
    // from undoing previews.
    if (m_applied) return applied;
    m_applied = true;
    // The values the screen wants, per key, starting from what the options held when it opened.
    auto wanted = m_before;
    // This starts from the live option and takes the FullScreen control's value only if the layout
    // has one.
    bool fullScreen = Option(OptionKey::FULLSCREEN, 0) != 0;
    const auto& controls = Layout().controls;
    for (size_t g = 0; g < controls.size(); ++g) {
        const SettingsControl& c = controls[g];
        if (c.use == ControlUse::Option)
            wanted[static_cast<int>(c.key)][c.valueIndex] = OptionValueOf(c, m_values[g]);
        else if (c.use == ControlUse::FullScreen)
            fullScreen = m_values[g] != 0;
    }
    if (m_number == 1) {
        wanted[static_cast<int>(OptionKey::SKIPKEY)][0] = m_skipKey;
        // Only a size the display offers is stored.
        if (m_mode >= 0)
            wanted[static_cast<int>(OptionKey::FULLSZ)] = {m_modeSizes[static_cast<size_t>(m_mode)].first,
                                                           m_modeSizes[static_cast<size_t>(m_mode)].second};
        // Compared against the live option so the caller knows whether to switch modes, before the
        // first value of FULLSCREEN is put back below.
        applied.fullScreenChanged = fullScreen != (Option(OptionKey::FULLSCREEN, 0) != 0);
        // The first value follows the display-mode switch, which the caller runs after the close.
        wanted[static_cast<int>(OptionKey::FULLSCREEN)][0] =
            m_before[static_cast<int>(OptionKey::FULLSCREEN)][0];
    } else {
        for (int i = 0; i < kVoiceTestCharacters; ++i)
            wanted[static_cast<int>(CharacterKey(i))] = {m_characterOff[static_cast<size_t>(i)],
                                                         m_characterVolume[static_cast<size_t>(i)]};
    }
    const int soundDevice = static_cast<int>(OptionKey::DSNOUSE);
    // Declining the question puts DSNOUSE back to its copied value, so that key is not written.
    if (wanted[soundDevice] != m_before[soundDevice]) {
        const int answer = ShowMessageDialog(platform::Utf8ToSjis(kSoundDeviceQuestionUtf8),
                                             platform::Utf8ToSjis(kSoundDeviceCaptionUtf8), MB_SET_OKCANCEL);
        if (answer == DIALOG_OK) {
            applied.soundDeviceChanged = true;
        } else {
            wanted[soundDevice] = m_before[soundDevice];
            ShowMessageDialog(platform::Utf8ToSjis(kSoundDeviceCancelledUtf8),
                              platform::Utf8ToSjis(kSoundDeviceCaptionUtf8), MB_SET_OK);
        }
    }
    // Keys run from 1 to kOptionKeyCount, which fits m_before's size of kOptionKeyCount + 1. The
    // second value counts only for keys with two values.
    for (int key = 1; key <= kOptionKeyCount; ++key) {
        const int count = OPTION_KEYS[static_cast<size_t>(key)].valueCount;
        const bool changed =
            wanted[key][0] != m_before[key][0] || (count == 2 && wanted[key][1] != m_before[key][1]);
        if (!changed) {
            g_OptionValues[key] = m_before[key];  // a preview that came back to where it started
            continue;
        }
        // Each changed key is written once with both values. written counts these writes, so a
        // screen closed without a change reports 0.
        SetOption(static_cast<OptionKey>(key), wanted[key][0], wanted[key][1]);
        ++applied.written;
    }
    // Runs after the writes, so the volumes and window pictures follow the written values,
    // including keys whose preview was just undone.
    ApplyOptionVolumes();
    SettingsReloadWindowPictures();
    platform::trace::Emit("widget", {{"what", "applied"}, {"screen", Name()}, {"written", applied.written}});
    return applied;
}

SettingsScreen* ActiveSettingsScreen() {
    return g_SettingsScreen.get();
}

void RaiseSettingsScreen(int number) {
    // The open screen is destroyed first, without Apply, so its previews are undone before the new
    // screen copies the options.
    TakeDownSettingsScreen();
    g_SettingsScreen = std::make_unique<SettingsScreen>(number);
    ShowScreen(g_SettingsScreen.get());
}

void TakeDownSettingsScreen() {
    if (!g_SettingsScreen) return;
    // The screen is hidden while it still exists and destroyed after; its destructor then puts
    // back any unapplied previews.
    HideScreen(g_SettingsScreen.get());
    g_SettingsScreen.reset();
    if (g_Renderer) g_Renderer->Redraw();
}

}  // namespace tsumugi
