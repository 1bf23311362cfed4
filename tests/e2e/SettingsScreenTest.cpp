// The two settings screens under the whole engine on the headless back-end: each control writes its
// option key with the right value when the screen closes (one single-key write per changed key), a
// screen closed without a change writes nothing, the defaults button, the sound-device question, the
// scenario's settings instruction and the voice-test table's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MenuPictures.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

constexpr const char* kStop = R"(
        menu        1
        stoppoint
)";

struct Written {
    std::string key;
    long value;
    long value2;
};

struct SettingsRun {
    RunResult run;
    std::string before;
    std::string after;
    std::vector<Written> written;
};

SettingsRun RunSettings(const std::string& input,
                        const std::vector<std::pair<OptionKey, long>>& settings = {},
                        const char* source = kStop) {
    GameFolder game;
    for (const auto& [key, value] : settings)
        game.Setting(key, value);
    game.Scenario(AssembleScenario(source));
    game.Write();
    WriteMenuPictures(game.Path());
    SettingsRun r;
    r.before = game.ReadFile("DTEST");
    RunOptions options;
    options.inputScript = "wait idle\n" + input + "wait idle\n";
    r.run = RunHeadless(game.Path(), options);
    r.after = game.ReadFile("DTEST");
    // The keys written once a screen has opened (the start-up writes the window choice of its own).
    bool opened = false;
    for (const auto& e : r.run.events) {
        opened = opened || (e["ev"] == "screen" && e["what"] == "open");
        if (opened && e["ev"] == "option")
            r.written.push_back(
                {e["key"].get<std::string>(), e["value"].get<long>(), e["value2"].get<long>()});
    }
    return r;
}

struct WidgetCase {
    const char* name;
    const char* clicks;  // with the screen open
    const char* key;
    long value;
    long value2;
    const char* line;  // the key's line in the file afterwards
};

class SettingsWidget : public ::testing::TestWithParam<WidgetCase> {};

TEST_P(SettingsWidget, WritesItsKeyWithTheValueWhenTheScreenCloses) {
    const WidgetCase& c = GetParam();
    const SettingsRun r = RunSettings(std::string(c.clicks) + "click 400 300 right\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_EQ(r.written.size(), 1u) << "one key written";
    EXPECT_EQ(r.written[0].key, c.key);
    EXPECT_EQ(r.written[0].value, c.value);
    EXPECT_EQ(r.written[0].value2, c.value2);
    EXPECT_NE(r.after.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << r.after;
    // Every other line is written back as it was.
    std::string expected = r.before;
    const size_t start = expected.find(std::string("\r\n") + c.key + "=") + 2;
    expected.replace(start, expected.find("\r\n", start) - start, c.line);
    EXPECT_EQ(r.after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsWidget,
    ::testing::Values(
        WidgetCase{"TextSpeedRightEnd", "key F2\nwait idle\nclick 355 264\n", "SPEED", 0, 0, "SPEED=0"},
        WidgetCase{"AutoSpeedLeftEnd", "key F2\nwait idle\nclick 92 316\n", "ASPEED", 60, 0, "ASPEED=60"},
        WidgetCase{"OverlapRightEnd", "key F2\nwait idle\nclick 355 368\n", "OVERLAP", 0, 0, "OVERLAP=0"},
        WidgetCase{"TransparencyLeftEnd", "key F2\nwait idle\nclick 92 420\n", "WINDWPNTR", 255, 0,
                   "WINDWPNTR=255"},
        WidgetCase{"FullScreenVariant", "key F2\nwait idle\nclick 332 136\n", "FULLSCREEN", 0, 1,
                   "FULLSCREEN=0,1"},
        WidgetCase{"BacklogType", "key F2\nwait idle\nclick 605 104\n", "BACKLOGTYPE", 0, 0, "BACKLOGTYPE=0"},
        WidgetCase{"BarLock", "key F2\nwait idle\nclick 705 138\n", "WAKUBTNLOCK", 1, 0, "WAKUBTNLOCK=1"},
        WidgetCase{"SkipUnread", "key F2\nwait idle\nclick 705 172\n", "MIDOKU", 1, 0, "MIDOKU=1"},
        WidgetCase{"AutoReadSkip", "key F2\nwait idle\nclick 705 206\n", "KIDOKU", 1, 0, "KIDOKU=1"},
        WidgetCase{"SkipStop", "key F2\nwait idle\nclick 605 240\n", "SKIPSTOP", 0, 0, "SKIPSTOP=0"},
        WidgetCase{"AutoStop", "key F2\nwait idle\nclick 705 274\n", "AUTOSTOP", 1, 0, "AUTOSTOP=1"},
        WidgetCase{"CursorClear", "key F2\nwait idle\nclick 705 308\n", "CURSORCLEAR", 1, 0, "CURSORCLEAR=1"},
        WidgetCase{"HideUnvoiced", "key F2\nwait idle\nclick 705 342\n", "EXHSINVMSG", 1, 0, "EXHSINVMSG=1"},
        WidgetCase{"MiddleButton", "key F2\nwait idle\nclick 735 436\n", "WHEELBTN", 5, 0, "WHEELBTN=5"},
        WidgetCase{"MasterVolume", "key F3\nwait idle\nclick 202 100\n", "VOLUMEALL", 0, 0, "VOLUMEALL=0"},
        WidgetCase{"MusicVolume", "key F3\nwait idle\nclick 202 144\n", "VOLUMEMUS", -3000, 0,
                   "VOLUMEMUS=-3000"},
        WidgetCase{"VoiceVolume", "key F3\nwait idle\nclick 202 188\n", "VOLUMEVIC", -3000, 0,
                   "VOLUMEVIC=-3000"},
        WidgetCase{"EffectVolume", "key F3\nwait idle\nclick 202 232\n", "VOLUMESND", -3000, 0,
                   "VOLUMESND=-3000"},
        WidgetCase{"VoiceEffectVolume", "key F3\nwait idle\nclick 202 276\n", "VOLUMEVSE", -3000, 0,
                   "VOLUMEVSE=-3000,0"},
        WidgetCase{"Lowering", "key F3\nwait idle\nclick 465 320\n", "VOLUMEDWN", 100, 0, "VOLUMEDWN=100"},
        WidgetCase{"VoiceOff", "key F3\nwait idle\nclick 730 100\n", "VOICE", 1, 0, "VOICE=1"},
        WidgetCase{"MusicOff", "key F3\nwait idle\nclick 730 136\n", "BGM", 2, 0, "BGM=2"},
        WidgetCase{"EffectsOff", "key F3\nwait idle\nclick 730 172\n", "SE", 1, 0, "SE=1"},
        WidgetCase{"AllSound", "key F3\nwait idle\nclick 640 208\n", "ALLSOUND", 0, 0, "ALLSOUND=0"},
        WidgetCase{"ClickStopsVoice", "key F3\nwait idle\nclick 730 244\n", "VOICECUT", 1, 0, "VOICECUT=1"},
        WidgetCase{"VoiceEffectsOff", "key F3\nwait idle\nclick 730 280\n", "VOLUMEVSE", 0, 1,
                   "VOLUMEVSE=0,1"},
        WidgetCase{"SecondCharacterOff", "key F3\nwait idle\nclick 200 382\nclick 330 422\n", "VOLUMEC02", 1,
                   0, "VOLUMEC02=1,0"},
        WidgetCase{"ThirdCharacterQuieter", "key F3\nwait idle\nclick 310 382\nclick 402 422\n", "VOLUMEC03",
                   0, -3000, "VOLUMEC03=0,-3000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsScreens, ClosedWithoutAChangeWriteNothing) {
    // Screen 1 opened and closed, then screen 2 by its switch button and closed: no key is written and
    // the file stays byte for byte as it was.
    const SettingsRun r =
        RunSettings("key F2\nwait idle\nclick 208 28\nwait idle\nstate two.json\nclick 400 300 right\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.after, r.before);
    const auto screens = r.run.Events("screen");
    std::vector<std::string> opened;
    for (const auto& e : screens)
        if (e["what"] == "open") opened.push_back(e["screen"].get<std::string>());
    EXPECT_EQ(opened, (std::vector<std::string>{"settings1", "settings2"}));
}

TEST(SettingsScreens, AChangeMovedBackToWhereItWasWritesNothing) {
    const SettingsRun r =
        RunSettings("key F3\nwait idle\nclick 202 144\nclick 465 144\nclick 400 300 right\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.after, r.before);
}

TEST(SettingsScreens, DefaultsThenCloseWriteTheSkipKeyAndSkipStop) {
    const SettingsRun r =
        RunSettings("key F2\nwait idle\nclick 505 28\nclick 400 300 right\n",
                    {{OptionKey::SKIPKEY, 16}, {OptionKey::SKIPSTOP, 0}, {OptionKey::SPEED, 5}});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_NE(r.after.find("\r\nSKIPKEY=17\r\n"), std::string::npos);
    EXPECT_NE(r.after.find("\r\nSKIPSTOP=1\r\n"), std::string::npos);
    EXPECT_NE(r.after.find("\r\nSPEED=30\r\n"), std::string::npos);
    std::vector<std::string> keys;
    for (const auto& w : r.written)
        keys.push_back(w.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"SPEED", "SKIPKEY", "SKIPSTOP"}))
        << "file order, changed keys only";
}

TEST(SettingsScreens, TheSoundDeviceChoiceAsksAndCancelKeepsTheOldValue) {
    const SettingsRun cancelled =
        RunSettings("key F3\nwait idle\nclick 330 502\nanswer cancel\nanswer ok\nclick 400 300 right\n");
    ASSERT_EQ(cancelled.run.exitCode, 0) << cancelled.run.failure;
    EXPECT_TRUE(cancelled.written.empty());
    EXPECT_NE(cancelled.after.find("\r\nDSNOUSE=0,0\r\n"), std::string::npos);

    const SettingsRun agreed =
        RunSettings("key F3\nwait idle\nclick 330 502\nanswer ok\nclick 400 300 right\n");
    ASSERT_EQ(agreed.run.exitCode, 0) << agreed.run.failure;
    ASSERT_EQ(agreed.written.size(), 1u);
    EXPECT_EQ(agreed.written[0].key, "DSNOUSE");
    EXPECT_NE(agreed.after.find("\r\nDSNOUSE=1,0\r\n"), std::string::npos);
    EXPECT_EQ(agreed.run.ExitReason(), "normal end")
        << "the program ends (not the input script) so that the next start uses the device";
    EXPECT_NE(cancelled.run.ExitReason(), "normal end");
}

TEST(SettingsScreens, TheScenariosSettingsInstructionWaitsForTheScreenToClose) {
    const SettingsRun r = RunSettings(
        "state open.json\nclick 355 264\nclick 400 300 right\nwait idle\nstate end.json\n", {}, R"(
        menu        1
        settings
        set         v40, 7
        stoppoint
    )");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_FALSE(r.run.Has("unhandled"));
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0].key, "SPEED");
    std::vector<int> states;
    for (const auto& e : r.run.Events("appstate"))
        states.push_back(e["value"].get<int>());
    // Screen 1 while it is open, then the instruction completes and the script runs on to its stop point.
    const auto open = std::find(states.begin(), states.end(), 22);
    ASSERT_NE(open, states.end());
    EXPECT_NE(std::find(open, states.end(), 2), states.end());
}

TEST(SettingsScreens, RefusedWhileAnotherScreenIsOpen) {
    const SettingsRun r = RunSettings("key F2\nwait idle\n", {}, R"(
        menu        1
        titlelayout "TITLE", "TITLEBTN", 0, 4, 16, 20, 320, 60, 100
        title       v40
    )");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    bool refused = false;
    for (const auto& e : r.run.Events("menu"))
        refused = refused || (e["command"] == 32842 && e["accepted"] == false);
    EXPECT_TRUE(refused);
    for (const auto& e : r.run.Events("screen"))
        EXPECT_NE(e["screen"], "settings1");
}

TEST(SettingsScreens, AVoiceTestEntryOutsideTheTableIsRefusedWithAWarning) {
    const SettingsRun r = RunSettings("", {}, R"(
        voicetest   5, 0, 0, 0
        voicetest   0, 3, 0, 0
        voicetest   4, 2, 1, 0
        stoppoint
    )");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    int warnings = 0;
    for (const auto& e : r.run.Events("warning"))
        warnings += e["what"] == "voice-test entry outside the table, not stored" ? 1 : 0;
    EXPECT_EQ(warnings, 2);
}

}  // namespace
}  // namespace tsumugi::test
