// The two settings screens under the whole engine on the headless back-end: each control writes its
// option key with the right value when the screen closes (one single-key write per changed key), a
// screen closed without a change writes nothing, the defaults button, the sound-device question, the
// scenario's settings instruction, the voice-test table's bounds, the message window following the
// transparency slider while it is dragged and the button that reads the save files again.  The widget
// table shares engine runs and one game folder: a run sets every widget of one screen it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "save/SaveRecordLayout.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MenuPictures.h"
#include "support/MessagePictures.h"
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

// One engine run in `game` (already written, with the menu pictures), its settings file put back to
// `settingsText` first so that a folder can serve several runs.
SettingsRun RunSettingsIn(const GameFolder& game, const std::string& settingsText, const std::string& input) {
    if (!game.WriteFile("DTEST", settingsText)) throw std::runtime_error("cannot write the settings file");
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

SettingsRun RunSettings(const std::string& input,
                        const std::vector<std::pair<OptionKey, long>>& settings = {},
                        const char* source = kStop) {
    GameFolder game;
    for (const auto& [key, value] : settings)
        game.Setting(key, value);
    game.Scenario(AssembleScenario(source));
    game.Write();
    WriteMenuPictures(game.Path());
    return RunSettingsIn(game, game.ReadFile("DTEST"), input);
}

struct WidgetCase {
    const char* name;
    int screen;          // 1 or 2
    const char* clicks;  // with the screen open
    const char* key;
    long value;
    long value2;
    const char* line;  // the key's line in the file afterwards
};

// Every control of both screens with the key and value it must write.
const WidgetCase kWidgetCases[] = {
    {"TextSpeedRightEnd", 1, "click 355 264\n", "SPEED", 0, 0, "SPEED=0"},
    {"AutoSpeedLeftEnd", 1, "click 92 316\n", "ASPEED", 60, 0, "ASPEED=60"},
    {"OverlapRightEnd", 1, "click 355 368\n", "OVERLAP", 0, 0, "OVERLAP=0"},
    {"TransparencyLeftEnd", 1, "click 92 420\n", "WINDWPNTR", 255, 0, "WINDWPNTR=255"},
    {"FullScreenVariant", 1, "click 332 136\n", "FULLSCREEN", 0, 1, "FULLSCREEN=0,1"},
    {"BacklogType", 1, "click 605 104\n", "BACKLOGTYPE", 0, 0, "BACKLOGTYPE=0"},
    {"BarLock", 1, "click 705 138\n", "WAKUBTNLOCK", 1, 0, "WAKUBTNLOCK=1"},
    {"SkipUnread", 1, "click 705 172\n", "MIDOKU", 1, 0, "MIDOKU=1"},
    {"AutoReadSkip", 1, "click 705 206\n", "KIDOKU", 1, 0, "KIDOKU=1"},
    {"SkipStop", 1, "click 605 240\n", "SKIPSTOP", 0, 0, "SKIPSTOP=0"},
    {"AutoStop", 1, "click 705 274\n", "AUTOSTOP", 1, 0, "AUTOSTOP=1"},
    {"CursorClear", 1, "click 705 308\n", "CURSORCLEAR", 1, 0, "CURSORCLEAR=1"},
    {"HideUnvoiced", 1, "click 705 342\n", "EXHSINVMSG", 1, 0, "EXHSINVMSG=1"},
    {"MiddleButton", 1, "click 735 436\n", "WHEELBTN", 5, 0, "WHEELBTN=5"},
    {"MasterVolume", 2, "click 202 100\n", "VOLUMEALL", 0, 0, "VOLUMEALL=0"},
    {"MusicVolume", 2, "click 202 144\n", "VOLUMEMUS", -3000, 0, "VOLUMEMUS=-3000"},
    {"VoiceVolume", 2, "click 202 188\n", "VOLUMEVIC", -3000, 0, "VOLUMEVIC=-3000"},
    {"EffectVolume", 2, "click 202 232\n", "VOLUMESND", -3000, 0, "VOLUMESND=-3000"},
    {"VoiceEffectVolume", 2, "click 202 276\n", "VOLUMEVSE", -3000, 0, "VOLUMEVSE=-3000,0"},
    {"Lowering", 2, "click 465 320\n", "VOLUMEDWN", 100, 0, "VOLUMEDWN=100"},
    {"VoiceOff", 2, "click 730 100\n", "VOICE", 1, 0, "VOICE=1"},
    {"MusicOff", 2, "click 730 136\n", "BGM", 2, 0, "BGM=2"},
    {"EffectsOff", 2, "click 730 172\n", "SE", 1, 0, "SE=1"},
    {"AllSound", 2, "click 640 208\n", "ALLSOUND", 0, 0, "ALLSOUND=0"},
    {"ClickStopsVoice", 2, "click 730 244\n", "VOICECUT", 1, 0, "VOICECUT=1"},
    {"VoiceEffectsOff", 2, "click 730 280\n", "VOLUMEVSE", 0, 1, "VOLUMEVSE=0,1"},
    {"SecondCharacterOff", 2, "click 200 382\nclick 330 422\n", "VOLUMEC02", 1, 0, "VOLUMEC02=1,0"},
    {"ThirdCharacterQuieter", 2, "click 310 382\nclick 402 422\n", "VOLUMEC03", 0, -3000,
     "VOLUMEC03=0,-3000"},
};

// The table in engine runs: the cases of one screen are set one after another and the screen closed
// once, so one run checks many widgets; a case whose key is already set in a run goes to another run.
std::vector<std::vector<WidgetCase>> WidgetRuns() {
    std::vector<std::vector<WidgetCase>> runs;
    for (const WidgetCase& c : kWidgetCases) {
        auto fits = [&](const std::vector<WidgetCase>& run) {
            return run.front().screen == c.screen &&
                   std::none_of(run.begin(), run.end(),
                                [&](const WidgetCase& o) { return std::string(o.key) == c.key; });
        };
        const auto run = std::find_if(runs.begin(), runs.end(), fits);
        if (run == runs.end())
            runs.push_back({c});
        else
            run->push_back(c);
    }
    return runs;
}

// The settings file the case's run must leave: the one it started with, the case's key line replaced.
std::string WithLine(std::string text, const WidgetCase& c) {
    const size_t start = text.find(std::string("\r\n") + c.key + "=") + 2;
    text.replace(start, text.find("\r\n", start) - start, c.line);
    return text;
}

// The game folder and its pictures are made once for the whole table; each run starts from the same
// settings file.
class SettingsWidgets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_game = new GameFolder;
        s_game->Scenario(AssembleScenario(kStop));
        s_game->Write();
        WriteMenuPictures(s_game->Path());
        s_settings = new std::string(s_game->ReadFile("DTEST"));
    }
    static void TearDownTestSuite() {
        delete s_game;
        delete s_settings;
        s_game = nullptr;
        s_settings = nullptr;
    }

    static GameFolder* s_game;
    static std::string* s_settings;
};

GameFolder* SettingsWidgets::s_game = nullptr;
std::string* SettingsWidgets::s_settings = nullptr;

TEST_F(SettingsWidgets, EachWritesItsKeyWithItsValueWhenTheScreenCloses) {
    const auto runs = WidgetRuns();
    size_t checked = 0;
    for (const auto& run : runs) {
        std::string input = run.front().screen == 2 ? "key F3\nwait idle\n" : "key F2\nwait idle\n";
        std::string expected = *s_settings;
        for (const WidgetCase& c : run) {
            input += c.clicks;
            expected = WithLine(expected, c);
        }
        const SettingsRun r = RunSettingsIn(*s_game, *s_settings, input + "click 400 300 right\n");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
        EXPECT_EQ(r.written.size(), run.size()) << "one key written per widget";
        for (const WidgetCase& c : run) {
            SCOPED_TRACE(c.name);
            std::vector<Written> ofKey;
            std::copy_if(r.written.begin(), r.written.end(), std::back_inserter(ofKey),
                         [&](const Written& w) { return w.key == c.key; });
            ASSERT_EQ(ofKey.size(), 1u) << c.name << ": its key written once";
            EXPECT_EQ(ofKey[0].value, c.value) << c.name;
            EXPECT_EQ(ofKey[0].value2, c.value2) << c.name;
            EXPECT_NE(r.after.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << c.name;
            ++checked;
        }
        // Every other line is written back as it was.
        EXPECT_EQ(r.after, expected);
    }
    EXPECT_EQ(checked, std::size(kWidgetCases));
    EXPECT_LT(runs.size(), std::size(kWidgetCases) / 4) << "the table shares engine runs";
}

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

// The message window's frame follows the transparency slider while it is dragged (its pictures are
// made again with the previewed value), before anything is written; closing writes the value it shows.
TEST(SettingsScreens, DraggingTheTransparencySliderRemakesTheWindowAtOnce) {
    GameFolder game;
    game.Setting(OptionKey::SPEED, 0);
    game.Setting(OptionKey::WINDWPNTR, 127);
    game.Scenario(AssembleScenario(R"(
        menu        1
        font        0, 24, 400
        msg         "N0", "窓の頁", "M"
        stoppoint
    )"));
    game.Write();
    WriteMenuPictures(game.Path());
    WriteMessagePictures(game.Path());
    const SettingsRun r =
        RunSettingsIn(game, game.ReadFile("DTEST"),
                      "state page.json\nkey F2\nwait idle\npress 92 420 left\nmove 150 420\n"
                      "move 300 420\nwait idle\nstate dragged.json\nrelease 300 420 left\n"
                      "click 400 300 right\nwait idle\nstate closed.json\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto read = [&](const std::string& name) {
        std::ifstream in(game.PathOf(name));
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    };
    const nlohmann::json page = read("page.json"), dragged = read("dragged.json"),
                         closed = read("closed.json");
    ASSERT_TRUE(page.is_object() && dragged.is_object() && closed.is_object());
    EXPECT_EQ(page["message"]["frameTransparency"], 127) << "the window is made with the file's value";

    // Group 6 is the transparency slider (0..255, WINDWPNTR = 255 − slider).
    const int slider = dragged["screen"]["groups"][6].get<int>();
    EXPECT_GT(slider, 0);
    EXPECT_LT(slider, 255);
    EXPECT_NE(255 - slider, 127) << "the drag moved it";
    EXPECT_EQ(dragged["message"]["frameTransparency"], 255 - slider) << "the frame follows the drag";

    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0].key, "WINDWPNTR");
    EXPECT_EQ(r.written[0].value, 255 - slider);
    EXPECT_EQ(closed["message"]["frameTransparency"], 255 - slider);
    // The file is written once, when the screen closes, not at every step of the drag.
    size_t optionEvents = 0;
    for (const auto& e : r.run.Events("option"))
        optionEvents += e["key"] == "WINDWPNTR" ? 1 : 0;
    EXPECT_EQ(optionEvents, 1u);
}

// The re-read button reads both save files afresh: what each holds is reported, a file that cannot be
// used is named in a warning, and the screen closes.
TEST(SettingsScreens, TheRereadButtonReadsBothSaveFilesAgain) {
    GameFolder game;
    game.Scenario(AssembleScenario(kStop));
    game.Write();
    WriteMenuPictures(game.Path());
    std::filesystem::create_directories(game.PathOf("SAVE"));
    // Two quick saves (the test definition's identification is "TSMG"), and a slot file cut short.
    std::string quick = "TSMG" + std::string(2 * kSaveRecordBytes, '\0');
    ASSERT_TRUE(game.WriteFile("SAVE/SaveData.QSV", quick));
    ASSERT_TRUE(game.WriteFile("SAVE/SaveData.SAV", "TSMG" + std::string(100, '\0')));
    const SettingsRun r = RunSettingsIn(game, game.ReadFile("DTEST"), "key F2\nwait idle\nclick 708 564\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    std::vector<nlohmann::json> reread;
    for (const auto& e : r.run.Events("widget"))
        if (e.value("what", "") == "save index re-read") reread.push_back(e);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]["quickSaves"], "ready");
    EXPECT_EQ(reread[0]["quickRecords"], 2);
    EXPECT_EQ(reread[0]["slots"], "damaged");
    EXPECT_EQ(reread[0]["usedSlots"], 0);
    size_t unusable = 0;
    for (const auto& e : r.run.Events("warning"))
        unusable += e.value("what", "") == "save file not usable" && e.value("file", "") == "slots" ? 1 : 0;
    EXPECT_EQ(unusable, 1u);
    EXPECT_EQ(game.ReadFile("SAVE/SaveData.SAV").size(), 104u) << "a file that cannot be used is left alone";
    EXPECT_TRUE(r.written.empty());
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
