// The battle on the headless back-end, on an assembled scenario that fights until the result comes:
// the trace's moves, outcomes, damage, hit points, stages and step codes equal what the rules give for
// the moves drawn and the actions picked (by click, by key and by `choose`); the same run gives the same
// fight; a key with no panel up does nothing; a style outside the table stops the scenario.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// Style 2, two stages to win, damage values 30, 40 and 50.  The loop asks for an action whenever the
// step code 4 (the hint is up) comes, and ends on a result.
constexpr const char* kFight = R"(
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

// The rules for style 2, written out here so the engine is checked against the table, not itself.
constexpr std::array<int, 10> kTypes = {0, 2, 0, 1, 3, 1, 3, 2, 4, 0};
constexpr std::array<std::array<int, 10>, 3> kWeights = {{{15, 20, 15, 10, 15, 10, 0, 15, 0, 0},
                                                          {10, 15, 10, 5, 10, 20, 10, 10, 10, 0},
                                                          {15, 5, 15, 5, 5, 5, 15, 5, 15, 15}}};
constexpr std::array<int, 4> kBeats = {3, 1, 2, -1};
constexpr std::array<int, 4> kPoints = {5, 4, 2, 0};
constexpr std::array<int, 3> kDamage = {30, 40, 50};

// What the trace should say after each step: step code, state, move, outcome, damage, hit points,
// stage, result.
struct Expected {
    int code, state, move;
    std::string outcome;
    int damage, hitPoints, stage, result;
};

// Runs the step machine by the rules on the moves and actions the run drew and picked.
std::vector<Expected> ByTheRules(const std::vector<int>& moves, const std::vector<int>& actions) {
    std::vector<Expected> out;
    int hp = 100, stage = 0, charge = 0, damage = 0, state = 0, move = 0, action = 0;
    size_t nextMove = 0, nextAction = 0;
    const std::array<int, 17> codes = {0, 1, 0, 2, 3, 4, 0, 5, 0, 6, 0, 7, 8, 0, 9, 10, 11};
    while (true) {
        std::string outcome;
        bool stop = false;
        while (!stop) {
            switch (state) {
                case 0:
                    state = 1, stop = true;
                    break;
                case 1:
                    state = 2;
                    break;
                case 2:
                    if (nextMove >= moves.size()) return out;
                    move = moves[nextMove++];
                    state = 3, stop = true;
                    break;
                case 3:
                case 4:
                    ++state, stop = true;
                    break;
                case 5:
                    state = 6;
                    break;
                case 6: {
                    const int type = kTypes[move - 1];
                    const bool won = move == 9 || kBeats[action - 1] == -1 || kBeats[action - 1] == type;
                    state = won ? 7 : 12, stop = true;
                    outcome = won ? "won" : "lost";
                    break;
                }
                case 7:
                    state = 8;
                    break;
                case 8:
                    charge += kPoints[action - 1];
                    if (charge < 10) {
                        state = 2;
                    } else {
                        charge -= 10, state = 9, stop = true;
                    }
                    break;
                case 9:
                    state = 10;
                    break;
                case 10:
                    ++stage, state = 11, stop = true;
                    break;
                case 11:
                    state = stage < 2 ? 2 : 16;
                    break;
                case 12:
                    state = 13;
                    break;
                case 13: {
                    const int type = kTypes[move - 1];
                    damage = type == 0 ? (move == 10 ? kDamage[2] : kDamage[0]) + stage
                                       : (type == 1 ? kDamage[1] + stage : 0);
                    state = 14, stop = true;
                    break;
                }
                case 14:
                    hp = std::max(0, hp - damage), state = 15, stop = true;
                    break;
                case 15:
                    if (hp > 0) {
                        damage = 0, state = 2;
                    } else {
                        state = 16;
                    }
                    break;
                default:
                    stop = true;
                    break;
            }
        }
        const int result = state == 16 ? (stage < 2 ? 2 : 1) : 0;
        out.push_back({codes[static_cast<size_t>(state)], state, move, outcome, damage, hp, stage, result});
        if (state == 16) return out;
        if (state == 5) {
            if (nextAction >= actions.size()) return out;
            action = actions[nextAction++];
        }
    }
}

struct FightRun {
    RunResult run;
    nlohmann::json end;
    std::vector<nlohmann::json> steps;
    std::vector<int> moves;
    std::vector<int> actions;
};

// Answers each panel with the next of: key 1, a click on action 2, `choose 3`, key Numpad1, a click
// on action 3, key 2 (so action 4, which never ends a fight, is not among them).
FightRun Fight(const std::string& before = "") {
    GameFolder game;
    game.Scenario(AssembleScenario(kFight));
    game.Write();
    const std::array<const char*, 6> answers = {"key 1",       "click 396 212", "choose 3",
                                                "key Numpad1", "click 396 260", "key 2"};
    std::string input = before;
    for (int i = 0; i < 40; ++i)
        input += "wait idle\n" + std::string(answers[static_cast<size_t>(i) % answers.size()]) + "\n";
    input += "wait idle\nstate end.json\n";
    RunOptions options;
    options.inputScript = input;
    FightRun r;
    r.run = RunHeadless(game.Path(), options);
    std::ifstream in(game.PathOf("end.json"));
    if (in) r.end = nlohmann::json::parse(in);
    for (const auto& e : r.run.Events("battle")) {
        if (e["what"] == "step") {
            r.steps.push_back(e);
            if (e["state"] == 3) r.moves.push_back(e["move"].get<int>());
        } else if (e["what"] == "action") {
            r.actions.push_back(e["action"].get<int>());
        }
    }
    return r;
}

TEST(Battle, TheTracedFightFollowsTheRulesToItsResult) {
    const FightRun r = Fight();
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_FALSE(r.steps.empty());
    ASSERT_FALSE(r.moves.empty());
    // Each move drawn has a chance at the stage it was drawn in.
    int stage = 0;
    for (const auto& e : r.steps) {
        if (e["state"] == 3) {
            const int move = e["move"].get<int>();
            ASSERT_GE(move, 1);
            ASSERT_LE(move, 10);
            EXPECT_GT(kWeights[static_cast<size_t>(std::min(stage, 2))][static_cast<size_t>(move - 1)], 0)
                << "move " << move << " at stage " << stage;
        }
        stage = e["stage"].get<int>();
    }
    // The answers given, in order, are the actions the panel reported.
    const std::vector<int> given = {1, 2, 3, 1, 3, 2};
    for (size_t i = 0; i < r.actions.size(); ++i)
        EXPECT_EQ(r.actions[i], given[i % given.size()]) << "answer " << i;
    const std::vector<Expected> expected = ByTheRules(r.moves, r.actions);
    ASSERT_EQ(r.steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& e = r.steps[i];
        const Expected& x = expected[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + e.dump());
        EXPECT_EQ(e["step"], x.code);
        EXPECT_EQ(e["state"], x.state);
        EXPECT_EQ(e["move"], x.move);
        EXPECT_EQ(e["outcome"].is_null() ? "" : e["outcome"].get<std::string>(), x.outcome);
        EXPECT_EQ(e["hitPoints"], x.hitPoints);
        EXPECT_EQ(e["stage"], x.stage);
        EXPECT_EQ(e["result"], x.result);
        if (x.state == 14) {
            EXPECT_EQ(e["damage"], x.damage);
        }
    }
    // The scenario got the result and the stage, and the battle and its screens are gone.
    ASSERT_FALSE(r.end.is_null());
    const Expected& last = expected.back();
    ASSERT_EQ(last.state, 16) << "the fight came to its end within the answers given";
    EXPECT_EQ(r.end["vars"][12], last.result);
    EXPECT_EQ(r.end["vars"][13], 11);
    EXPECT_EQ(r.end["vars"][14], last.stage);
    EXPECT_EQ(r.end["battle"]["active"], false);
    EXPECT_TRUE(r.end["battle"]["gauge"].is_null());
    EXPECT_EQ(r.end["battle"]["panel"], false);
}

TEST(Battle, TheSameRunGivesTheSameFight) {
    const FightRun first = Fight();
    const FightRun second = Fight();
    ASSERT_FALSE(first.moves.empty());
    EXPECT_EQ(first.moves, second.moves);
    EXPECT_EQ(first.steps, second.steps);
}

TEST(Battle, AKeyWithNoPanelUpPicksNothing) {
    // The digit keys before the first panel is up (the scenario waits at its first panel only after
    // them); then at the panel keys that are no action, a right click and a click beside the buttons.
    GameFolder game;
    game.Scenario(AssembleScenario(R"(
        msg         "N0", "まだ戦いの前。", "M"
        set         v1, 1
        set         v2, 1
        battlebegin v1, v2
        battlestep  v10, v11, v12, v13
        battlestep  v10, v11, v12, v13
        battlestep  v10, v11, v12, v13
        battlestep  v10, v11, v12, v13
        battlepanel
        set         v20, 7
        stoppoint
    )"));
    game.Write();
    RunOptions options;
    options.inputScript =
        "wait idle\nkey 1\nkey Numpad2\nwait idle\nstate before.json\nclick 400 300\nwait idle\n"
        "key 5\nkey Space\nkey Return\nclick 700 500 right\nclick 700 500\nwait idle\nstate panel.json\n"
        "key 4\nwait idle\nstate end.json\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto read = [&](const char* name) {
        std::ifstream in(game.PathOf(name));
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    };
    const nlohmann::json before = read("before.json"), panel = read("panel.json"), end = read("end.json");
    ASSERT_FALSE(before.is_null());
    EXPECT_EQ(before["battle"]["active"], false) << "the keys at the message did not reach a battle";
    EXPECT_EQ(before["battle"]["action"], 0);
    ASSERT_FALSE(panel.is_null());
    EXPECT_EQ(panel["appState"], 29);
    EXPECT_EQ(panel["battle"]["panel"], true);
    EXPECT_EQ(panel["battle"]["action"], 0)
        << "keys that are no action, a right click and a click beside the buttons leave the panel up";
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(end["battle"]["action"], 4);
    EXPECT_EQ(end["battle"]["panel"], false);
    EXPECT_EQ(end["vars"][20], 7);
    const auto actions = run.Events("battle");
    int picked = 0;
    for (const auto& e : actions)
        picked += e["what"] == "action" ? 1 : 0;
    EXPECT_EQ(picked, 1) << "only the panel's key 4 picked an action";
}

TEST(Battle, AStyleOutsideTheTableStopsTheScenarioWithItsMessage) {
    for (const auto& [source, message] :
         {std::pair{"set v1, 4\nset v2, 1\nbattlebegin v1, v2\nstoppoint\n",
                    "fighting style 4 is outside 1..3"},
          std::pair{"damage 0, 1, 2, 3\nstoppoint\n", "fighting style 0 is outside 1..3"}}) {
        GameFolder game;
        game.Scenario(AssembleScenario(source));
        game.Write();
        RunOptions options;
        options.inputScript = "wait idle\nstate end.json\n";
        const RunResult run = RunHeadless(game.Path(), options);
        EXPECT_EQ(run.exitCode, 0) << run.failure;
        const auto stops = run.Events("stop");
        ASSERT_EQ(stops.size(), 1u) << source;
        EXPECT_NE(stops[0].value("reason", "").find(message), std::string::npos) << stops[0].dump();
        std::ifstream in(game.PathOf("end.json"));
        ASSERT_TRUE(in);
        const nlohmann::json end = nlohmann::json::parse(in);
        EXPECT_EQ(end["battle"]["active"], false);
        EXPECT_TRUE(end["battle"]["gauge"].is_null());
    }
}

TEST(Battle, MessageTextNamesTheDamageAndTheTechnique) {
    // No action is picked, so the exchanges are lost until a blow has been dealt (step code 10); the
    // page then says how much it cost, with the style's technique.  (An item that starts with "@" is a
    // backlog mark, so the line starts with a word.)
    GameFolder game;
    game.Scenario(AssembleScenario(R"(
        set         v1, 2
        set         v2, 1
        damage      2, 30, 40, 50
        battlebegin v1, v2
    fight:
        battlestep  v10, v11, v12, v13
        if          v13 != 10
        jump        told
        jump        fight
    told:
        msg         "N0", "技は@eで@Dの痛手、@Eも同じ。@@も@xも一字", "M"
        stoppoint
    )"));
    game.Write();
    RunOptions options;
    options.inputScript = "wait idle\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    int damage = -1;
    for (const auto& e : run.Events("battle")) {
        if (e["what"] == "step" && e["state"] == 15) damage = e["damage"].get<int>();
    }
    ASSERT_GE(damage, 0) << "a blow was dealt";
    const auto texts = run.Events("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]["text"], "技はヴェルモアクロスで" + std::to_string(damage) +
                                    "の痛手、ヴェルモアクロスも同じ。@もxも一字");
}

#ifdef TSUMUGI_DEMO_DIR
// The action panel raised after the first exchange lost (no action picked loses every exchange), with
// the gauge over it showing the hit points left, drawn with the demo game's battle pictures.
TEST(Battle, ThePanelAndGaugeAfterABlowMatchTheirReference) {
    GameFolder game;
    game.Scenario(AssembleScenario(R"(
        set         v1, 2
        set         v2, 2
        damage      2, 30, 40, 50
        battlebegin v1, v2
    fight:
        battlestep  v10, v11, v12, v13
        if          v13 != 10
        jump        shown
        jump        fight
    shown:
        battlepanel
        stoppoint
    )"));
    game.Write();
    namespace fs = std::filesystem;
    fs::create_directories(game.PathOf("CG"));
    for (const char* name :
         {"QDBSEL_BASE", "QDBSEL_BTN", "QDBSEL_ACT2", "QDSTYLE2", "QDB_NUM", "QDB_HPBASE", "QDB_HPBAR"})
        fs::copy_file(std::string(TSUMUGI_DEMO_DIR) + "/CG/" + name + ".PNG",
                      game.PathOf(std::string("CG/") + name + ".PNG"));
    RunOptions options;
    options.inputScript = "wait idle\nmove 396 308\nwait idle\nstate panel.json\n";
    const RunResult run = RunHeadless(game.Path(), options);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    for (const auto& w : run.Events("warning"))
        EXPECT_EQ(w.dump().find("QD"), std::string::npos) << "a battle picture was not found: " << w.dump();
    std::ifstream in(game.PathOf("panel.json"));
    ASSERT_TRUE(in);
    const nlohmann::json state = nlohmann::json::parse(in);
    const nlohmann::json& battle = state["battle"];
    EXPECT_EQ(battle["panel"], true);
    ASSERT_TRUE(battle["gauge"].is_object());
    EXPECT_EQ(battle["gauge"]["shown"], true);
    // The lost part of the 380-pixel bar is hidden.
    const int hp = battle["hitPoints"].get<int>();
    EXPECT_EQ(battle["gauge"]["hiddenPixels"], (100 - hp) * 380 / 100);
    ASSERT_TRUE(run.platform);
    const auto& shown = run.platform->LastFrame();
    const std::vector<uint32_t> pixels(shown.begin(), shown.end());
    const int height = run.platform->FrameHeight();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(800 * height));
    EXPECT_EQ(CheckFrame("battle-panel-gauge", pixels, 800, height, "dc2c7e3c27f9ccc9"), "");
}
#endif  // TSUMUGI_DEMO_DIR

}  // namespace
}  // namespace tsumugi::test
