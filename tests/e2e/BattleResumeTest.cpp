// A fight saved and loaded, on an assembled scenario, each run a tsumugi process of its own: a quick
// save (or a slot save) at the action panel, loaded in a new process, goes on with the same moves,
// outcomes and hit points as the run that never saved, and the save screen closed over the panel leaves
// the panel raised; a slot saved again outside the fight does not
// resume the old fight; a damaged saved-fights file is refused with the message and the record saved at
// the panel is not loaded over the game.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

const std::string kTsumugi = TSUMUGI_BINARY_DIR "/src/tsumugi";

// Style 2, two stages to win, damage 30, 40 and 50; the loop asks for an action at every hint (step
// code 4) and ends on a result.  The stop point before the fight lets a test save outside it.
constexpr const char* kFight = R"(
        gamestarted 1
        saveallow   1
        loadallow   1
        msg         "N0", "戦いの前。", "M"
        set         v1, 2
        set         v2, 2
        damage      2, 30, 40, 50
        battlebegin v1, v2
    fight:
        battlestep  v10, v11, v12, v13
        if v12 == 0
        jump over
        if v13 == 4
        jump fight
        battlepanel
        jump fight
    over:
        battlestage v14
        stoppoint
)";

struct ProcessRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;

    std::vector<nlohmann::json> Battle(const std::string& what) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e.value("ev", "") == "battle" && e.value("what", "") == what) out.push_back(e);
        return out;
    }
    std::vector<nlohmann::json> Named(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
};

// One tsumugi process on the game folder with the input script; its trace.
ProcessRun Play(const GameFolder& game, const std::string& name, const std::string& input) {
    const std::string script = game.PathOf(name + ".txt");
    const std::string trace = game.PathOf(name + ".jsonl");
    std::ofstream(script) << input;
    const std::string command = kTsumugi + " --headless --input " + script + " --trace " + trace +
                                " --dump-dir " + game.Path() + " " + game.Path() + " >/dev/null 2>&1";
    ProcessRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.events.push_back(nlohmann::json::parse(line));
    return run;
}

// The answers to the panels, from the `first`th on: key 1, a click on action 2, `choose 3`, key 2.
std::string Answers(size_t first, size_t count) {
    const std::array<const char*, 4> answers = {"key 1", "click 396 212", "choose 3", "key 2"};
    std::string input;
    for (size_t i = first; i < first + count; ++i)
        input += "wait idle\n" + std::string(answers[i % answers.size()]) + "\n";
    return input;
}

// The fight as traced: each step's state, move, outcome, damage, hit points, stage and result.
std::vector<nlohmann::json> Steps(const std::vector<nlohmann::json>& steps) {
    std::vector<nlohmann::json> out;
    for (const auto& e : steps)
        out.push_back(
            {e["state"], e["move"], e["outcome"], e["damage"], e["hitPoints"], e["stage"], e["result"]});
    return out;
}

// The steps traced from the `answered`th action of a run on.
std::vector<nlohmann::json> StepsAfterAction(const ProcessRun& run, size_t answered) {
    std::vector<nlohmann::json> out;
    size_t actions = 0;
    for (const auto& e : run.events) {
        if (e.value("ev", "") != "battle") continue;
        if (e["what"] == "action") ++actions;
        if (e["what"] == "step" && actions >= answered) out.push_back(e);
    }
    return Steps(out);
}

// The steps traced after the fight was resumed.
std::vector<nlohmann::json> StepsAfterResume(const ProcessRun& run) {
    std::vector<nlohmann::json> out;
    bool resumed = false;
    for (const auto& e : run.events) {
        if (e.value("ev", "") != "battle") continue;
        if (e["what"] == "resume" && e.value("result", "") == "") resumed = true;
        if (e["what"] == "step" && resumed) out.push_back(e);
    }
    return Steps(out);
}

constexpr size_t kSavedAtPanel = 3;  // the save is made at the fourth panel (three answered)
constexpr size_t kAnswers = 40;

struct SaveCase {
    const char* name;
    std::string save;  // input at the panel that saves
    std::string load;  // input at the first panel of the new process that loads
};

class BattleResume : public ::testing::TestWithParam<SaveCase> {};

TEST_P(BattleResume, TheLoadedFightGoesOnAsTheUnsavedOne) {
    const SaveCase& c = GetParam();
    GameFolder game;
    game.Scenario(AssembleScenario(kFight));
    game.Write();
    const std::string before = "wait idle\nclick 400 300\n";

    const ProcessRun unsaved = Play(game, "unsaved", before + Answers(0, kAnswers));
    ASSERT_EQ(unsaved.exitCode, 0);
    // The saved fight waits at the next panel; what follows its answer is what the load must repeat.
    const std::vector<nlohmann::json> expected = StepsAfterAction(unsaved, kSavedAtPanel + 1);
    ASSERT_GT(expected.size(), 4u);
    ASSERT_EQ(expected.back()[0], 16) << "the unsaved fight came to its end";

    const ProcessRun saving =
        Play(game, "saving",
             before + Answers(0, kSavedAtPanel) + "wait idle\n" + c.save + "wait idle\nstate closed.json\n");
    ASSERT_EQ(saving.exitCode, 0);
    ASSERT_EQ(saving.Battle("action").size(), kSavedAtPanel);
    const auto saves = saving.Named("save");
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back()["result"], "written") << saves.back().dump();
    EXPECT_EQ(saves.back()["fight"], "kept") << saves.back().dump();
    EXPECT_TRUE(std::filesystem::exists(game.PathOf("SAVE/SaveData.BTL")));
    // Back from the save, the action panel is raised over the game again.
    std::ifstream closedFile(game.PathOf("closed.json"));
    ASSERT_TRUE(closedFile);
    const nlohmann::json closed = nlohmann::json::parse(closedFile);
    EXPECT_EQ(closed["appState"], 29);
    EXPECT_EQ(closed["renderer"]["raisedPanel"], true);

    const ProcessRun loading = Play(game, "loading",
                                    before + "wait idle\n" + c.load + "wait idle\nstate resumed.json\n" +
                                        Answers(kSavedAtPanel, kAnswers - kSavedAtPanel));
    ASSERT_EQ(loading.exitCode, 0);
    const auto resumes = loading.Battle("resume");
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0]["panel"], true);
    EXPECT_EQ(resumes[0]["gauge"], true);
    EXPECT_EQ(StepsAfterResume(loading), expected);

    // Right after the load the game waits in the action panel of the saved fight, with its gauge.
    std::ifstream in(game.PathOf("resumed.json"));
    ASSERT_TRUE(in);
    const nlohmann::json resumed = nlohmann::json::parse(in);
    EXPECT_EQ(resumed["appState"], 29);
    EXPECT_EQ(resumed["battle"]["panel"], true);
    EXPECT_EQ(resumed["battle"]["active"], true);
    ASSERT_FALSE(resumed["battle"]["gauge"].is_null());
    EXPECT_EQ(resumed["battle"]["gauge"]["shown"], true);
}

INSTANTIATE_TEST_SUITE_P(
    SaveKinds, BattleResume,
    ::testing::Values(SaveCase{"QuickSave", "menu 32827\n", "answer yes\nmenu 32840\n"},
                      // The save screen: the first slot's thumbnail, a double click on it saves; the
                      // load screen: a double click on the same slot loads.
                      SaveCase{"SlotSave",
                               "menu 32925\nwait idle\ndblclick 80 121\nwait idle\nclick 0 0 right\n",
                               "menu 32822\nwait idle\ndblclick 80 121\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BattleResumeFile, ASlotSavedAgainOutsideTheFightForgetsIt) {
    GameFolder game;
    game.Scenario(AssembleScenario(kFight));
    game.Write();
    // Slot 1 saved at the fourth panel; then, in a new process, slot 1 saved again at the page before
    // the fight: the saved fight is gone and loading slot 1 gives the page before the fight.
    const std::string saveSlot =
        "menu 32925\nwait idle\nanswer yes\ndblclick 80 121\nwait idle\nclick 0 0 right\n";
    const ProcessRun first = Play(
        game, "first", "wait idle\nclick 400 300\n" + Answers(0, kSavedAtPanel) + "wait idle\n" + saveSlot);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(game.PathOf("SAVE/SaveData.BTL")));
    const ProcessRun second = Play(game, "second", "wait idle\n" + saveSlot);
    ASSERT_EQ(second.exitCode, 0);
    ASSERT_FALSE(second.Named("save").empty());
    EXPECT_EQ(second.Named("save").back()["fight"], "none");
    EXPECT_FALSE(std::filesystem::exists(game.PathOf("SAVE/SaveData.BTL")));
    const ProcessRun third = Play(game, "third",
                                  "wait idle\nclick 400 300\nwait idle\nmenu 32822\nwait idle\ndblclick 80 "
                                  "121\nwait idle\nstate loaded.json\n");
    ASSERT_EQ(third.exitCode, 0);
    EXPECT_TRUE(third.Battle("resume").empty());
    std::ifstream in(game.PathOf("loaded.json"));
    ASSERT_TRUE(in);
    const nlohmann::json loaded = nlohmann::json::parse(in);
    EXPECT_EQ(loaded["battle"]["panel"], false);
    EXPECT_TRUE(loaded["battle"]["gauge"].is_null());
}

TEST(BattleResumeFile, ADamagedFileIsRefusedWithTheMessage) {
    GameFolder game;
    game.Scenario(AssembleScenario(kFight));
    game.Write();
    const ProcessRun saving = Play(
        game, "saving", "wait idle\nclick 400 300\n" + Answers(0, kSavedAtPanel) + "wait idle\nmenu 32827\n");
    ASSERT_EQ(saving.exitCode, 0);
    // One byte of the progress block's hit points turned past the maximum.
    const std::string path = game.PathOf("SAVE/SaveData.BTL");
    std::string bytes = game.ReadFile("SAVE/SaveData.BTL");
    ASSERT_EQ(bytes.size(), 12u + 292u);
    bytes[12 + 20 + 8 + 4 * 4] = static_cast<char>(0x7F);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const ProcessRun loading =
        Play(game, "loading",
             "wait idle\nclick 400 300\nwait idle\nanswer yes\nmenu 32840\nwait idle\nstate after.json\n");
    ASSERT_EQ(loading.exitCode, 0);
    const auto resumes = loading.Battle("resume");
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0]["result"], "refused");
    EXPECT_NE(resumes[0]["why"].get<std::string>().find("hit points"), std::string::npos)
        << resumes[0].dump();
    const auto loads = loading.Named("load");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["result"], "refused");
    // The game shown stays as it was: the first panel of this process's own fight.
    std::ifstream in(game.PathOf("after.json"));
    ASSERT_TRUE(in);
    const nlohmann::json after = nlohmann::json::parse(in);
    EXPECT_EQ(after["appState"], 29);
    EXPECT_EQ(after["battle"]["panel"], true);
    EXPECT_EQ(loading.Battle("action").size(), 0u);
}

}  // namespace
}  // namespace tsumugi::test
