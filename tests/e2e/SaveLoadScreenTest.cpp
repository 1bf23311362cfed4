// The save and load screens in whole engine runs on the headless back-end: a save into a slot through
// the save screen loads through the load screen of a new process and play goes on where it was saved;
// the overwrite and delete questions keep or change the slot's record as answered; the quick-save page
// loads and deletes quick saves; a foreign slot file is moved aside only when the player agrees and a
// damaged one is refused; the save screen's frame matches its reference; the demo's "continue" opens
// the load screen on the newest save.  Records are read from the slot file by their
// place (header, then 200 records of 156243 bytes), not by the code that writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Menu.h"
#include "e2e/DemoScripts.h"
#include "gfx/ArgbImage.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "lib/PngCodec.h"
#include "lib/SamplePicture.h"
#include "platform/ShiftJis.h"
#include "support/DemoCopy.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

using Json = nlohmann::json;

constexpr size_t kRecordBytes = 156243;
constexpr size_t kMonthOffset = 69120 + 2;     // after the thumbnail and the year
constexpr size_t kCommentOffset = 69120 + 10;  // after the thumbnail and the five date fields
constexpr size_t kCommentBytes = 24;

const char kScenario[] = R"(
        font        0, 24, 400
        gamestarted 1
        saveallow   1
        loadallow   1
        set         v10, 1234
        bg          "BG1", 0, 0, 800, 600, 0, 0, v1
        msgno       1
        msg         "N0", "一ページ目", "M"
        set         v11, 77
        msgno       2
        msg         "N0", "二ページ目", "M"
        msgno       3
        msg         "N0", "三ページ目", "M"
        stoppoint
)";

// The background the slots' thumbnails show.
void WriteBackground(const GameFolder& game) {
    ArgbImage image = tool::ArgbFromBgra(800, 600, tool::MakeSamplePicture(800, 600, 5));
    for (uint32_t& p : image.pixels)
        p |= 0xFF000000u;
    const auto record = tool::MakeIafRecord(tool::MakeBmpPicture(image, false), PictureNumbers{0, 0, 400, 0},
                                            tool::PackMethod::Stored);
    ASSERT_TRUE(record);
    std::filesystem::create_directories(game.PathOf("CG"));
    std::ofstream(game.PathOf("CG/BG1.IAF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
}

std::unique_ptr<GameFolder> MakeGame() {
    auto game = std::make_unique<GameFolder>();
    game->Scenario(AssembleScenario(kScenario));
    game->Write();
    WriteBackground(*game);
    return game;
}

RunResult RunGame(const GameFolder& game, const std::string& input) {
    RunOptions options;
    options.inputScript = input;
    return RunHeadless(game.Path(), options);
}

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return in ? Json::parse(in) : Json();
}

// Record `slot` of the slot file, empty when the file does not hold it.
std::vector<uint8_t> SlotRecord(const GameFolder& game, size_t slot) {
    std::ifstream in(game.PathOf("SAVE/SaveData.SAV"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 200 * kRecordBytes) return {};
    const size_t header = bytes.size() - 200 * kRecordBytes;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(header + slot * kRecordBytes);
    return {first, first + static_cast<std::ptrdiff_t>(kRecordBytes)};
}

bool AllZero(const std::vector<uint8_t>& record) {
    return std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
}

// The comment of a record as its bytes up to the first NUL (Shift-JIS).
std::string RecordComment(const std::vector<uint8_t>& record) {
    if (record.size() < kCommentOffset + kCommentBytes) return {};
    std::string comment(reinterpret_cast<const char*>(record.data() + kCommentOffset), kCommentBytes);
    return comment.substr(0, comment.find('\0'));
}

// The slot box of the save or load screen's delete button.
const char kDeleteClick[] = "click 236 64\n";

TEST(SaveLoadScreen, ASlotSavedThroughTheSaveScreenLoadsThroughTheLoadScreenOfANewProcess) {
    const auto game = MakeGame();
    const RunResult saving = RunGame(*game,
                                     "wait idle\n"
                                     "click 400 300\n"
                                     "wait idle\n"
                                     "state at-save.json\n"
                                     "key F10\n"
                                     "wait idle\n"
                                     "state save-screen.json\n"
                                     "key Down\n"
                                     "key Return\n"
                                     "wait idle\n"
                                     "click 400 300 right\n"
                                     "wait idle\n"
                                     "state closed.json\n");
    ASSERT_EQ(saving.exitCode, 0) << saving.failure;
    const Json onScreen = ReadJson(game->PathOf("save-screen.json"));
    ASSERT_FALSE(onScreen.is_null());
    EXPECT_EQ(onScreen["appState"], 16);
    EXPECT_EQ(onScreen["screen"]["saveLoad"]["mode"], "save");
    EXPECT_EQ(onScreen["screen"]["saveLoad"]["page"], 0);
    EXPECT_EQ(onScreen["screen"]["saveLoad"]["focus"], 0);
    const auto saves = saving.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["slot"], 1) << "Down moved to the second slot";
    EXPECT_EQ(saves[0]["result"], "written");
    EXPECT_TRUE(AllZero(SlotRecord(*game, 0)));
    const auto record = SlotRecord(*game, 1);
    ASSERT_EQ(record.size(), kRecordBytes);
    EXPECT_NE(record[kMonthOffset], 0) << "slot 1 holds a dated record";
    const Json closed = ReadJson(game->PathOf("closed.json"));
    EXPECT_EQ(closed["appState"], 0) << "the right button closed the screen back into the game";
    EXPECT_TRUE(closed["screen"].is_null());

    const RunResult loading = RunGame(*game,
                                      "wait idle\n"
                                      "menu 32822\n"
                                      "wait idle\n"
                                      "state load-screen.json\n"
                                      "key Return\n"
                                      "wait idle\n"
                                      "state after-load.json\n"
                                      "click 400 300\n"
                                      "wait idle\n"
                                      "state next-page.json\n");
    ASSERT_EQ(loading.exitCode, 0) << loading.failure;
    const Json loadScreen = ReadJson(game->PathOf("load-screen.json"));
    EXPECT_EQ(loadScreen["appState"], 1);
    EXPECT_EQ(loadScreen["screen"]["saveLoad"]["mode"], "load");
    EXPECT_EQ(loadScreen["screen"]["saveLoad"]["focus"], 1) << "loading starts on a slot that holds a save";
    const auto loads = loading.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["slot"], 1);
    EXPECT_EQ(loads[0]["result"], "loaded");
    const Json atSave = ReadJson(game->PathOf("at-save.json"));
    const Json afterLoad = ReadJson(game->PathOf("after-load.json"));
    ASSERT_FALSE(afterLoad.is_null());
    for (const char* key : {"vars", "pc", "callDepth", "currentMessage", "appState"})
        EXPECT_EQ(afterLoad[key], atSave[key]) << key;
    EXPECT_EQ(afterLoad["currentMessage"], 2);
    EXPECT_TRUE(afterLoad["screen"].is_null());
    EXPECT_EQ(ReadJson(game->PathOf("next-page.json"))["currentMessage"], 3);
}

// With only a quick save, the load screen opens on the quick-save page and loads it; deleting the only
// quick save there removes the quick-save file.
TEST(SaveLoadScreen, TheQuickSavePageLoadsAndDeletesQuickSaves) {
    const auto game = MakeGame();
    ASSERT_EQ(RunGame(*game, "wait idle\nclick 400 300\nwait idle\nmenu 32827\nwait idle\n").exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(game->PathOf("SAVE/SaveData.QSV")));

    const RunResult loading = RunGame(
        *game,
        "wait idle\nmenu 32822\nwait idle\nstate screen.json\nkey Return\nwait idle\nstate after.json\n");
    ASSERT_EQ(loading.exitCode, 0) << loading.failure;
    const Json screen = ReadJson(game->PathOf("screen.json"));
    EXPECT_EQ(screen["screen"]["saveLoad"]["page"], 5);
    EXPECT_EQ(screen["screen"]["saveLoad"]["slots"][0]["comment"], "クイックセーブ");
    const auto loads = loading.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["quick"], 0);
    EXPECT_EQ(loads[0]["result"], "loaded");
    EXPECT_EQ(ReadJson(game->PathOf("after.json"))["currentMessage"], 2);

    const RunResult deleting = RunGame(
        *game, std::string("wait idle\nmenu 32822\nwait idle\nanswer yes\n") + kDeleteClick + "wait idle\n");
    ASSERT_EQ(deleting.exitCode, 0) << deleting.failure;
    const auto saves = deleting.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["quick"], 0);
    EXPECT_EQ(saves[0]["result"], "deleted");
    EXPECT_FALSE(std::filesystem::exists(game->PathOf("SAVE/SaveData.QSV")));
}

// A comment typed in the save screen's comment box: a click on the slot's text opens it (AppState 17),
// the input method's composition shows inline and then commits, caret keys, a selection typed over and
// Backspace edit it, and Enter saves the slot with it; the record holds it and the slot shows it.  Esc
// in a second box leaves the slot and the record as they were.
TEST(SaveLoadScreen, ACommentTypedInTheSaveScreenReachesTheRecordAndTheSlot) {
    const auto game = MakeGame();
    const RunResult run = RunGame(*game,
                                  "wait idle\n"
                                  "click 400 300\n"
                                  "wait idle\n"
                                  "key F10\n"
                                  "wait idle\n"
                                  "click 272 120\n"  // the first slot's text
                                  "wait idle\n"
                                  "state box.json\n"
                                  "text \"旅の\"\n"
                                  "compose \"とちゅう\"\n"
                                  "wait idle\n"
                                  "state composing.json\n"
                                  "text \"途中\"\n"
                                  "key Home\n"
                                  "text \"A\"\n"
                                  "key End\n"
                                  "key Shift+Left\n"
                                  "text \"道\"\n"
                                  "key Backspace\n"
                                  "menu 32822\n"  // the load command waits while the box is open
                                  "wait idle\n"
                                  "state typed.json\n"
                                  "key Return\n"
                                  "wait idle\n"
                                  "state saved.json\n"
                                  "click 272 120\n"
                                  "wait idle\n"
                                  "text \"XYZ\"\n"
                                  "key Escape\n"
                                  "wait idle\n"
                                  "state cancelled.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const std::string expected = "A旅の途";
    const Json box = ReadJson(game->PathOf("box.json"));
    EXPECT_EQ(box["appState"], 17);
    EXPECT_EQ(box["screen"]["saveLoad"]["commentBox"]["text"], "");
    EXPECT_EQ(box["screen"]["saveLoad"]["commentBox"]["open"], true);
    const Json composing = ReadJson(game->PathOf("composing.json"));
    EXPECT_EQ(composing["screen"]["saveLoad"]["commentBox"]["text"], "旅の");
    EXPECT_EQ(composing["screen"]["saveLoad"]["commentBox"]["composition"], "とちゅう");
    EXPECT_EQ(composing["screen"]["saveLoad"]["slots"][0]["comment"], "旅の")
        << "an empty slot shows what is being typed";
    const Json typed = ReadJson(game->PathOf("typed.json"));
    EXPECT_EQ(typed["appState"], 17);
    EXPECT_EQ(typed["screen"]["saveLoad"]["mode"], "save");
    bool loadRefused = false;
    for (const auto& e : run.Events("menu"))
        loadRefused = loadRefused || (e["command"] == 32822 && e["accepted"] == false);
    EXPECT_TRUE(loadRefused) << "the load command was refused while the comment box was open";
    EXPECT_EQ(typed["screen"]["saveLoad"]["commentBox"]["text"], expected);
    EXPECT_EQ(typed["screen"]["saveLoad"]["commentBox"]["composition"], "");
    EXPECT_EQ(typed["screen"]["saveLoad"]["commentBox"]["caret"], 7);
    const auto edits = run.Events("textinput");
    ASSERT_FALSE(edits.empty());
    bool shownInline = false;
    for (const auto& e : edits)
        shownInline =
            shownInline || (e["composition"] == "とちゅう" && e["text"] == "旅の" && e["caret"] == 12);
    EXPECT_TRUE(shownInline) << "the composition stood at the caret with its cursor at its end";

    const auto saves = run.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["slot"], 0);
    EXPECT_EQ(saves[0]["result"], "written");
    EXPECT_EQ(platform::SjisToUtf8(RecordComment(SlotRecord(*game, 0))), expected);
    const Json saved = ReadJson(game->PathOf("saved.json"));
    EXPECT_EQ(saved["appState"], 16);
    EXPECT_TRUE(saved["screen"]["saveLoad"]["commentBox"].is_null());
    EXPECT_EQ(saved["screen"]["saveLoad"]["slots"][0]["comment"], expected);

    const Json cancelled = ReadJson(game->PathOf("cancelled.json"));
    EXPECT_EQ(cancelled["appState"], 16);
    EXPECT_TRUE(cancelled["screen"]["saveLoad"]["commentBox"].is_null());
    EXPECT_EQ(cancelled["screen"]["saveLoad"]["commentInHand"], "") << "Esc drops the comment in hand";
    EXPECT_EQ(cancelled["screen"]["saveLoad"]["slots"][0]["comment"], expected);
    EXPECT_EQ(run.Events("save").size(), 1u) << "Esc saves nothing";
    EXPECT_EQ(platform::SjisToUtf8(RecordComment(SlotRecord(*game, 0))), expected);
}

// The page and the slot shown when the screen closes are written to the settings file and the next
// run's screen opens on them.
TEST(SaveLoadScreen, ThePageAndSlotAreKeptInTheSettingsFileForTheNextRun) {
    const auto game = MakeGame();
    const RunResult first = RunGame(*game,
                                    "wait idle\n"
                                    "key F10\n"
                                    "wait idle\n"
                                    "key PageDown\n"  // page 2
                                    "key Down\n"
                                    "key Down\n"
                                    "click 400 300 right\n"
                                    "wait idle\n");
    ASSERT_EQ(first.exitCode, 0) << first.failure;
    std::ifstream in(game->PathOf("DTEST"), std::ios::binary);
    const std::string settings{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(settings.find("SAVELOADD=0,12\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SAVELOADBP=0,1\r\n"), std::string::npos) << settings;

    const RunResult second = RunGame(*game, "wait idle\nkey F10\nwait idle\nstate screen.json\n");
    ASSERT_EQ(second.exitCode, 0) << second.failure;
    const Json screen = ReadJson(game->PathOf("screen.json"));
    EXPECT_EQ(screen["screen"]["saveLoad"]["page"], 1);
    EXPECT_EQ(screen["screen"]["saveLoad"]["focus"], 2);
    EXPECT_EQ(screen["screen"]["saveLoad"]["record"], 12);
}

// The style buttons switch between the two styles on the same slot, which is kept with the style in
// the settings file; style 1 saves into the slot picked among its fifty.
TEST(SaveLoadScreen, SwitchingTheStyleKeepsTheSelectedSlot) {
    const auto game = MakeGame();
    const RunResult run = RunGame(*game,
                                  "wait idle\n"
                                  "key F10\n"
                                  "wait idle\n"
                                  "key Down\n"
                                  "key Down\n"
                                  "key Down\n"
                                  "click 452 64\n"  // the second style's button
                                  "wait idle\n"
                                  "state large.json\n"
                                  "key Down\n"
                                  "key Return\n"
                                  "wait idle\n"
                                  "state saved.json\n"
                                  "click 340 64\n"  // the first style's button, now number 110
                                  "wait idle\n"
                                  "state small.json\n"
                                  "click 400 300 right\n"
                                  "wait idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const Json large = ReadJson(game->PathOf("large.json"));
    EXPECT_EQ(large["appState"], 16);
    EXPECT_EQ(large["screen"]["saveLoad"]["style"], 1);
    EXPECT_EQ(large["screen"]["saveLoad"]["focus"], 3);
    EXPECT_EQ(large["screen"]["saveLoad"]["slots"].size(), 50u);
    EXPECT_EQ(large["screen"]["widgets"].size(), 113u);
    const auto saves = run.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["slot"], 13) << "Down moves a row of ten in style 1";
    const Json saved = ReadJson(game->PathOf("saved.json"));
    EXPECT_EQ(saved["screen"]["saveLoad"]["slots"][13]["label"].get<std::string>().substr(0, 4), "014 ");
    EXPECT_EQ(saved["screen"]["saveLoad"]["detail"]["number"], "14");
    const Json small = ReadJson(game->PathOf("small.json"));
    EXPECT_EQ(small["screen"]["saveLoad"]["style"], 0);
    EXPECT_EQ(small["screen"]["saveLoad"]["page"], 1) << "slot 13 is on the second page of ten";
    EXPECT_EQ(small["screen"]["saveLoad"]["focus"], 3);
    EXPECT_EQ(small["screen"]["saveLoad"]["record"], 13);
    std::ifstream in(game->PathOf("DTEST"), std::ios::binary);
    const std::string settings{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(settings.find("SAVELOADD=0,13\r\n"), std::string::npos) << settings;
}

// The scenario's load screen (instruction 70) closed without a load: the page is cleared and the
// scenario goes on after the instruction.
TEST(SaveLoadScreen, TheScenariosLoadScreenClosedGoesOnWithAClearedPage) {
    auto game = std::make_unique<GameFolder>();
    game->Scenario(AssembleScenario(R"(
        font        0, 24, 400
        gamestarted 1
        saveallow   1
        loadallow   1
        msgno       1
        msg         "N0", "一ページ目", "M"
        loadscreen
        set         v12, 5
        msgno       2
        msg         "N0", "二ページ目", "M"
)"));
    game->Write();
    const RunResult run = RunGame(*game,
                                  "wait idle\n"
                                  "click 400 300\n"
                                  "wait idle\n"
                                  "state screen.json\n"
                                  "click 400 300 right\n"
                                  "wait idle\n"
                                  "state after.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const Json screen = ReadJson(game->PathOf("screen.json"));
    EXPECT_EQ(screen["appState"], 1);
    EXPECT_EQ(screen["pendingOpcode"], 70);
    EXPECT_EQ(screen["screen"]["saveLoad"]["mode"], "load");
    const Json after = ReadJson(game->PathOf("after.json"));
    EXPECT_EQ(after["appState"], 0);
    EXPECT_TRUE(after["screen"].is_null());
    EXPECT_EQ(after["vars"][12], 5) << "the scenario went on after the instruction";
    EXPECT_EQ(after["currentMessage"], 2);
    const std::string page = after["message"]["pageText"].dump();
    EXPECT_EQ(page.find("一ページ目"), std::string::npos) << "the first page was cleared: " << page;
}

struct ConfirmCase {
    const char* name;
    std::string input;   // run after slot 0 was saved on page 1
    const char* event;   // the save event's result
    bool recordKept;     // slot 0 is as it was
    bool recordEmptied;  // slot 0 is all zero bytes
};

class SaveLoadConfirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(SaveLoadConfirm, TheAnswerKeepsOrChangesTheSlot) {
    const ConfirmCase& c = GetParam();
    const auto game = MakeGame();
    const RunResult first = RunGame(*game, "wait idle\nmenu 32925\nwait idle\nkey Return\nwait idle\n");
    ASSERT_EQ(first.exitCode, 0) << first.failure;
    const auto before = SlotRecord(*game, 0);
    ASSERT_EQ(before.size(), kRecordBytes);
    ASSERT_NE(before[kMonthOffset], 0);

    const RunResult run = RunGame(*game, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto saves = run.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["result"], c.event);
    EXPECT_EQ(saves[0]["slot"], 0);
    const auto after = SlotRecord(*game, 0);
    EXPECT_EQ(after == before, c.recordKept);
    EXPECT_EQ(AllZero(after), c.recordEmptied);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveLoadConfirm,
    ::testing::Values(
        ConfirmCase{
            "overwrite_declined",
            "wait idle\nclick 400 300\nwait idle\nmenu 32925\nwait idle\nanswer no\nkey Return\nwait idle\n",
            "declined", true, false},
        ConfirmCase{
            "overwrite_accepted",
            "wait idle\nclick 400 300\nwait idle\nmenu 32925\nwait idle\nanswer yes\nkey Return\nwait idle\n",
            "written", false, false},
        ConfirmCase{
            "delete_declined",
            std::string("wait idle\nmenu 32822\nwait idle\nanswer no\n") + kDeleteClick + "wait idle\n",
            "declined", true, false},
        ConfirmCase{
            "delete_accepted",
            std::string("wait idle\nmenu 32822\nwait idle\nanswer yes\n") + kDeleteClick + "wait idle\n",
            "deleted", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct OddFileCase {
    const char* name;
    bool foreign;        // another game's file, else this game's header over a torn record
    const char* answer;  // to the question that comes first (a foreign file's)
    bool screenOpens;
    bool movedAside;  // the file went to SaveData_000.SAV
};

class SaveLoadOddFile : public ::testing::TestWithParam<OddFileCase> {};

// A slot file that is not this game's is moved aside only when the player agrees, and the screen then
// opens on a new file; a damaged one is refused with the game's message; neither is ever written over.
TEST_P(SaveLoadOddFile, IsMovedAsideOnlyWhenAskedOrRefused) {
    const OddFileCase& c = GetParam();
    const auto game = MakeGame();
    ASSERT_EQ(RunGame(*game, "wait idle\nmenu 32925\nwait idle\nkey Return\nwait idle\n").exitCode, 0);
    std::ifstream in(game->PathOf("SAVE/SaveData.SAV"), std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string header = good.substr(0, good.size() - 200 * kRecordBytes);
    const std::string odd = c.foreign ? std::string("ANOTHER GAME") + std::string(300, 'x') : header + "torn";
    ASSERT_TRUE(game->WriteFile("SAVE/SaveData.SAV", odd));

    const RunResult run = RunGame(
        *game, std::string("wait idle\nanswer ") + c.answer + "\nmenu 32925\nwait idle\nstate s.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const Json state = ReadJson(game->PathOf("s.json"));
    EXPECT_EQ(state["appState"], c.screenOpens ? 16 : 0);
    EXPECT_FALSE(run.Events("msgbox").empty()) << "the game asked or said why";
    EXPECT_EQ(std::filesystem::exists(game->PathOf("SAVE/SaveData_000.SAV")), c.movedAside);
    if (c.movedAside) {
        EXPECT_EQ(game->ReadFile("SAVE/SaveData_000.SAV"), odd);
        EXPECT_FALSE(std::filesystem::exists(game->PathOf("SAVE/SaveData.SAV")));
    } else {
        EXPECT_EQ(game->ReadFile("SAVE/SaveData.SAV"), odd);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveLoadOddFile,
                         ::testing::Values(OddFileCase{"foreign_moved_aside", true, "yes", true, true},
                                           OddFileCase{"foreign_kept", true, "no", false, false},
                                           OddFileCase{"damaged_refused", false, "ok", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting the last save on the load screen says that nothing is left to load and closes the screen.
TEST(SaveLoadScreen, DeletingTheLastSaveClosesTheLoadScreenWithTheGamesMessage) {
    const auto game = MakeGame();
    ASSERT_EQ(RunGame(*game, "wait idle\nmenu 32925\nwait idle\nkey Return\nwait idle\n").exitCode, 0);
    const RunResult run = RunGame(*game, std::string("wait idle\nmenu 32822\nwait idle\nanswer yes\n") +
                                             kDeleteClick + "wait idle\nstate after.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto boxes = run.Events("msgbox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back()["text"].get<std::string>().find("ロード画面を終了"), std::string::npos);
    const Json after = ReadJson(game->PathOf("after.json"));
    EXPECT_EQ(after["appState"], 0);
    EXPECT_TRUE(after["screen"].is_null());
}

// The save screen with a used slot (its date fixed in the file) and the others empty, the first
// selected, compared with its stored reference: the slot's thumbnail of the scene, its number and date
// line in the selected colour, the empty slots' placeholders.
TEST(SaveLoadScreen, TheSaveScreenFrameMatchesItsReference) {
    const auto game = MakeGame();
    ASSERT_EQ(RunGame(*game, "wait idle\nmenu 32925\nwait idle\nkey Return\nwait idle\n").exitCode, 0);
    // 2008-03-07 09:05 as the record's year, month, day, hour and minute (16 bits each).
    {
        std::fstream file(game->PathOf("SAVE/SaveData.SAV"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekg(0, std::ios::end);
        const auto size = static_cast<size_t>(file.tellg());
        ASSERT_EQ(size % kRecordBytes, size - 200 * kRecordBytes);
        const char date[] = {
            static_cast<char>(2008 & 0xFF), static_cast<char>(2008 >> 8), 3, 0, 7, 0, 9, 0, 5, 0};
        file.seekp(static_cast<std::streamoff>(size - 200 * kRecordBytes + kMonthOffset - 2));
        file.write(date, sizeof date);
    }
    const RunResult run =
        RunGame(*game, "wait idle\nmenu 32925\nwait idle\nframe screen.png\nstate screen.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    std::ifstream in(game->PathOf("screen.png"), std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto frame = tool::ReadPng(png, error);
    ASSERT_TRUE(frame) << error;
    const std::vector<uint32_t>& pixels = frame->pixels;
    const int height = frame->height;
    ASSERT_EQ(frame->width, 800);
    ASSERT_EQ(height, 600 + kMenuBarHeight);
    EXPECT_EQ(CheckFrame("save-screen", pixels, 800, height, "90a1114a370313f2"), "");
    const Json state = ReadJson(game->PathOf("screen.json"));
    EXPECT_EQ(state["screen"]["saveLoad"]["slots"][0]["line"], "              3/ 7 09:05");
    EXPECT_EQ(state["screen"]["saveLoad"]["slots"][1]["line"], "             --/-- --:--");
    EXPECT_EQ(state["screen"]["saveLoad"]["slots"][9]["number"], "10");
}

#ifdef TSUMUGI_DEMO_DIR
// The demo: a save in a slot through the save screen on page 2, the game closed, started again, and
// "continue" on the title menu: the load screen opens on that save and Return loads it.
TEST(SaveLoadScreen, TheDemosContinueLoadsTheSaveMadeThroughTheSaveScreen) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions saving;
    saving.inputScript = DemoScript("demo-slotsave.txt");
    const RunResult first = RunHeadless(game.Path(), saving);
    ASSERT_EQ(first.exitCode, 0) << first.failure;
    const auto saves = first.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["result"], "written");
    // The comment typed in the comment box is the record's and the slot's.
    const Json box = ReadJson(game.PathOf("demo-comment-box.json"));
    EXPECT_EQ(box["appState"], 17);
    EXPECT_EQ(box["screen"]["saveLoad"]["commentBox"]["composition"], "しおり");
    const Json saved = ReadJson(game.PathOf("demo-saved.json"));
    EXPECT_EQ(saved["screen"]["saveLoad"]["slots"][0]["comment"], "二ページ目にて栞");
    std::ifstream slots(game.PathOf("SAVE/SaveData.SAV"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(slots), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 200 * kRecordBytes);
    const size_t header = bytes.size() - 200 * kRecordBytes;
    const std::vector<uint8_t> record(
        bytes.begin() + static_cast<std::ptrdiff_t>(header + saves[0]["slot"].get<size_t>() * kRecordBytes),
        bytes.begin() +
            static_cast<std::ptrdiff_t>(header + (saves[0]["slot"].get<size_t>() + 1) * kRecordBytes));
    EXPECT_EQ(platform::SjisToUtf8(RecordComment(record)), "二ページ目にて栞");

    RunOptions loading;
    loading.inputScript = DemoScript("demo-continue.txt");
    const RunResult second = RunHeadless(game.Path(), loading);
    ASSERT_EQ(second.exitCode, 0) << second.failure;
    const Json loadScreen = ReadJson(game.PathOf("demo-load-screen.json"));
    EXPECT_EQ(loadScreen["screen"]["saveLoad"]["mode"], "load");
    EXPECT_EQ(loadScreen["screen"]["saveLoad"]["record"], saves[0]["slot"]);
    const auto loads = second.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["result"], "loaded");
    const Json atSave = ReadJson(game.PathOf("demo-at-slot-save.json"));
    const Json afterLoad = ReadJson(game.PathOf("demo-after-slot-load.json"));
    ASSERT_FALSE(atSave.is_null());
    for (const char* key : {"vars", "pc", "callDepth", "pendingOpcode", "currentMessage", "appState"})
        EXPECT_EQ(afterLoad[key], atSave[key]) << key;
    EXPECT_EQ(afterLoad["message"]["pageText"], atSave["message"]["pageText"]);
    const Json next = ReadJson(game.PathOf("demo-after-slot-next.json"));
    EXPECT_EQ(next["currentMessage"], atSave["currentMessage"].get<int>() + 1);
}
#endif  // TSUMUGI_DEMO_DIR

}  // namespace
}  // namespace tsumugi::test
