// The demo's voices heard through their extras on the headless back-end: demo-voice.txt clicks the name
// plate's loudspeaker button on 葵's first voiced page (her line plays again, the page stays) and on a
// later page of hers without a voice (no button: the click turns the page); demo-battle-win.txt wins
// the duel, after which one of 葵's four cheers is picked at random, heard, and waited for.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/DemoScripts.h"
#include "support/DemoCopy.h"
#include "support/HeadlessRun.h"

#ifdef TSUMUGI_DEMO_DIR

namespace tsumugi::test {
namespace {

nlohmann::json ReadState(const DemoCopy& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    EXPECT_TRUE(in) << name << " was not written";
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

// The run's voice starts and button replays in order, as "start archive:clip" / "replay archive:clip".
std::vector<std::string> VoiceStarts(const RunResult& run) {
    std::vector<std::string> steps;
    for (const auto& e : run.Events("voice")) {
        const std::string what = e["what"];
        if (what == "replay" || what == "start")
            steps.push_back(what + " " + std::to_string(e["archive"].get<int>()) + ":" +
                            std::to_string(e["clip"].get<int>()));
    }
    return steps;
}

TEST(DemoVoice, TheNamePlateButtonReplaysTheVoiceOfItsPageOnly) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-voice.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    EXPECT_FALSE(run.Has("stop"));

    const auto offered = ReadState(game, "demo-voice-offered.json");
    EXPECT_EQ(offered["sound"]["voice"]["replay"], true);
    EXPECT_EQ(offered["sound"]["voice"]["playing"], false);
    const auto replayed = ReadState(game, "demo-voice-replayed.json");
    EXPECT_EQ(replayed["message"]["pageText"], offered["message"]["pageText"]) << "the page did not turn";
    const auto gone = ReadState(game, "demo-voice-gone.json");
    EXPECT_EQ(gone["sound"]["voice"]["replay"], false);
    const auto end = ReadState(game, "demo-voice-end.json");
    EXPECT_NE(end["message"]["pageText"], gone["message"]["pageText"]) << "the click turned the page";

    // The voice of page 2 (archive 0, clip 0) started twice: by its item and by the button; the next
    // voice is 湊's on page 5 (archive 1), after the button was gone.
    EXPECT_EQ(VoiceStarts(run),
              (std::vector<std::string>{"start 0:0", "replay 0:0", "start 0:0", "start 1:0"}));
}

// With the sound device option on the waveOut players (three-waveOut mode) the demo's voices play on
// their own player as in DirectSound mode, the button's replay too.
TEST(DemoVoice, InThreeWaveOutModeTheVoicesPlayOnTheirOwnPlayer) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    game.Setting(OptionKey::DSNOUSE, 1);
    RunOptions options;
    options.inputScript = DemoScript("demo-voice.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto modes = run.Events("soundmode");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]["mode"], "three-waveout");
    EXPECT_EQ(VoiceStarts(run),
              (std::vector<std::string>{"start 0:0", "replay 0:0", "start 0:0", "start 1:0"}));
    for (const auto& e : run.Events("warning"))
        EXPECT_NE(e.value("sound", ""), "player") << e.dump();
}

TEST(DemoVoice, AWonDuelEndsWithACheerPickedAtRandom) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions options;
    options.inputScript = DemoScript("demo-battle-win.txt");
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    std::vector<nlohmann::json> picks;
    for (const auto& e : run.Events("voice"))
        if (e["what"] == "random") picks.push_back(e);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0]["kind"], 1);
    EXPECT_EQ(picks[0]["played"], true);
    const std::string file = picks[0]["file"];
    EXPECT_TRUE(file == "VoiceS\\DS10001.wav" || file == "VoiceS\\DS20001.wav" ||
                file == "VoiceS\\DS30001.wav" || file == "VoiceS\\DS40001.wav")
        << file;
    for (const auto& w : run.Events("warning"))
        EXPECT_EQ(w.dump().find("VoiceS"), std::string::npos) << "the picked cheer exists: " << w.dump();
    // The cheer holds the effect channel as number 99 until it has played out.
    double ended = -1;
    for (const auto& e : run.Events("se"))
        if (e["what"] == "end" && e["number"] == 99) ended = e["t"].get<double>();
    EXPECT_GT(ended, picks[0]["t"].get<double>() + 200) << "the cheer was heard to its end";
}

}  // namespace
}  // namespace tsumugi::test

#endif
