// Saving and loading in whole engine runs on the headless back-end: a quick save in one process and a
// quick load in a new one continue with the same variables, call stack, picture, message page and
// AppState (the frame after the load is the frame at the save); the flag files carry read messages into
// the next run; a damaged quick-save file is refused with the game's message; a failed write keeps the
// old file.  The scenario's source is quoted beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/DemoScripts.h"
#include "gfx/ArgbImage.h"
#include "lib/BmpPicture.h"
#include "lib/IafWriter.h"
#include "lib/OggSample.h"
#include "lib/PngCodec.h"
#include "lib/SamplePicture.h"
#include "support/DemoCopy.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

using Json = nlohmann::json;

// Page 1 at call depth 0; page 2 inside a call, over the background BG1 with music track 20.
const char kScenario[] = R"(
        font        0, 24, 400
        gamestarted 1
        saveallow   1
        loadallow   1
        set         v10, 1234
        msgno       1
        msg         "N0", "一ページ目", "M"
        set         v11, 77
        call        sub
        msgno       3
        msg         "N0", "三ページ目", "M"
        stoppoint
sub:
        set         v12, 9
        bgm         20, 255, 0
        bg          "BG1", 0, 0, 800, 600, 0, 0, v1
        msgno       2
        msg         "N0", "二ページ目", "M"
        return
)";

void WriteBackground(const GameFolder& game) {
    ArgbImage image = tool::ArgbFromBgra(800, 600, tool::MakeSamplePicture(800, 600, 5));
    for (uint32_t& p : image.pixels)
        p |= 0xFF000000u;
    const auto record = tool::MakeIafRecord(tool::MakeBmpPicture(image, false), PictureNumbers{0, 0, 400, 0},
                                            tool::PackMethod::Stored);
    ASSERT_TRUE(record);
    std::ofstream(game.PathOf("CG/BG1.IAF"), std::ios::binary)
        .write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
}

std::unique_ptr<GameFolder> MakeGame() {
    auto game = std::make_unique<GameFolder>();
    game->Scenario(AssembleScenario(kScenario));
    game->Write();
    WriteMessagePictures(game->Path());
    WriteBackground(*game);
    std::string error;
    const auto music = tool::MakeOggTone({44100, 2, 3.0, 440.0}, error);
    EXPECT_TRUE(music) << error;
    std::filesystem::create_directories(game->PathOf("MUS"));
    EXPECT_TRUE(game->WriteFile("MUS/TM020.ogg", music.value_or(std::vector<uint8_t>{})));
    return game;
}

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return in ? Json::parse(in) : Json();
}

ArgbImage Png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    auto image = tool::ReadPng(bytes, error);
    EXPECT_TRUE(image) << path << ": " << error;
    return image ? *image : ArgbImage{};
}

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult RunGame(const GameFolder& game, const std::string& input, const std::string& saveDir = "") {
    RunOptions options;
    options.inputScript = input;
    options.saveDir = saveDir;
    return RunHeadless(game.Path(), options);
}

TEST(SaveLoad, AQuickLoadInANewProcessContinuesWhereTheQuickSaveWasMade) {
    const auto game = MakeGame();
    const RunResult saving = RunGame(*game,
                                     "wait idle\n"
                                     "click 400 300\n"
                                     "wait idle\n"
                                     "state at-save.json\n"
                                     "frame at-save.png\n"
                                     "menu 32827\n"
                                     "wait idle\n");
    ASSERT_EQ(saving.exitCode, 0) << saving.failure;
    const auto saves = saving.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["result"], "written");
    EXPECT_EQ(saves[0]["quick"], 0);
    EXPECT_EQ(saves[0]["bytes"], std::filesystem::file_size(game->PathOf("SAVE/SaveData.QSV")));

    const RunResult loading = RunGame(*game,
                                      "wait idle\n"
                                      "answer yes\n"
                                      "menu 32840\n"
                                      "wait idle\n"
                                      "state after-load.json\n"
                                      "frame after-load.png\n"
                                      "click 400 300\n"
                                      "wait idle\n"
                                      "state next-page.json\n");
    ASSERT_EQ(loading.exitCode, 0) << loading.failure;
    const auto loads = loading.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["result"], "loaded");

    const Json atSave = ReadJson(game->PathOf("at-save.json"));
    const Json afterLoad = ReadJson(game->PathOf("after-load.json"));
    ASSERT_FALSE(atSave.is_null());
    ASSERT_FALSE(afterLoad.is_null());
    for (const char* key : {"vars", "pc", "callDepth", "pendingOpcode", "currentMessage", "appState"})
        EXPECT_EQ(afterLoad[key], atSave[key]) << key;
    EXPECT_EQ(atSave["callDepth"], 1);
    EXPECT_EQ(afterLoad["vars"][10], 1234);
    EXPECT_EQ(afterLoad["vars"][12], 9);
    EXPECT_EQ(afterLoad["message"]["pageText"], atSave["message"]["pageText"]);
    // Rebuilding the scene puts empty character positions at their standard places; what they show
    // is what counts.
    auto shown = [](Json layers) {
        for (auto& record : layers["records"])
            if (record["tag"] == "NULL") record.erase("x");
        return layers;
    };
    EXPECT_EQ(shown(afterLoad["layers"]), shown(atSave["layers"]));
    EXPECT_EQ(atSave["layers"]["records"][3]["tag"], "BG1");
    EXPECT_EQ(atSave["sound"]["music"]["track"], 20);
    EXPECT_EQ(afterLoad["sound"]["music"]["track"], 20);
    EXPECT_EQ(afterLoad["sound"]["music"]["loops"], atSave["sound"]["music"]["loops"]);
    EXPECT_EQ(afterLoad["sound"]["playing"]["music"], true);
    // The frames are equal but for the blinking click-wait indicator (16 x 16 at the window's lower
    // right), whose phase follows the clock: the saved page had only just ended.
    const ArgbImage atFrame = Png(game->PathOf("at-save.png"));
    const ArgbImage afterFrame = Png(game->PathOf("after-load.png"));
    ASSERT_EQ(atFrame.width, afterFrame.width);
    ASSERT_EQ(atFrame.height, afterFrame.height);
    int left = afterFrame.width, top = afterFrame.height, right = -1, bottom = -1;
    for (int y = 0; y < atFrame.height; ++y) {
        for (int x = 0; x < atFrame.width; ++x) {
            if (atFrame.At(x, y) == afterFrame.At(x, y)) continue;
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
    if (right >= 0) {
        EXPECT_LE(right - left, 15);
        EXPECT_LE(bottom - top, 15);
        EXPECT_GE(left, 700);
        EXPECT_GE(top, 540);
    }

    // The next click returns from the call to page 3, as it would have in the first run.
    const Json next = ReadJson(game->PathOf("next-page.json"));
    EXPECT_EQ(next["callDepth"], 0);
    EXPECT_EQ(next["currentMessage"], 3);
}

TEST(SaveLoad, ReadMessagesLastIntoTheNextRun) {
    const auto game = MakeGame();
    const RunResult first = RunGame(*game, "wait idle\nclick 400 300\nwait idle\n");
    ASSERT_EQ(first.exitCode, 0) << first.failure;
    std::vector<std::string> ops;
    for (const auto& e : first.Events("flags"))
        ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"missing", "missing", "written"}));
    const auto mess = ReadBytes(game->PathOf("SAVE/f_mess.flg"));
    ASSERT_EQ(mess.size(), 10240u);
    EXPECT_EQ(mess[0], 0x02) << "message 1 is bit 1 of byte 0";

    const RunResult second = RunGame(*game, "wait idle\n");
    const auto flags = second.Events("flags");
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[1]["file"], "f_mess.flg");
    EXPECT_EQ(flags[1]["op"], "read");
    EXPECT_EQ(flags[1]["counts"]["messages"], 1);
}

TEST(SaveLoad, ADamagedQuickSaveFileIsRefusedWithTheGamesMessageAndKept) {
    const auto game = MakeGame();
    std::filesystem::create_directories(game->PathOf("SAVE"));
    const std::string damaged = "not a save file at all";
    ASSERT_TRUE(game->WriteFile("SAVE/SaveData.QSV", damaged));
    const RunResult run = RunGame(*game, "wait idle\nmenu 32840\nwait idle\nmenu 32827\nwait idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    // Quick load is not offered for a file without the game's header; quick save refuses to write over it.
    const auto saves = run.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["result"], "failed");
    EXPECT_FALSE(run.Has("load"));
    const auto boxes = run.Events("msgbox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(game->ReadFile("SAVE/SaveData.QSV"), damaged);
}

// A save folder on a file system too small for a second quick save (--save-dir on a 420 KiB tmpfs): the
// write fails for want of room, the game says so, and the first quick save is still there, whole.
// Mounting needs the privilege to; without it the test is skipped.
TEST(SaveLoad, AFullDiskLosesNoQuickSave) {
    const auto game = MakeGame();
    const std::string saves = game->PathOf("small");
    std::filesystem::create_directories(saves);
    const std::string mount = "mount -t tmpfs -o size=420k tmpfs '" + saves + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        std::string dir;
        ~Unmount() { std::system(("umount '" + dir + "'").c_str()); }
    } unmount{saves};

    const RunResult run = RunGame(*game, "wait idle\nmenu 32827\nwait idle\nmenu 32827\nwait idle\n", saves);
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto events = run.Events("save");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["result"], "written");
    EXPECT_EQ(events[1]["result"], "failed");
    EXPECT_NE(events[1]["why"].get<std::string>().find("No space left"), std::string::npos) << events[1];
    const auto boxes = run.Events("msgbox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back()["text"].get<std::string>().find("失敗"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(saves + "/SaveData.QSV"), events[0]["bytes"].get<uint64_t>());
    EXPECT_FALSE(std::filesystem::exists(game->PathOf("SAVE")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"SaveData.QSV"}) << "no temporary file is left behind";

    // The quick save that was kept loads.
    const RunResult again = RunGame(*game, "wait idle\nanswer yes\nmenu 32840\nwait idle\n", saves);
    const auto loads = again.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["result"], "loaded");
}

// The screenshot command writes the scene as the background's name under BMP\, without the message
// window over it.
TEST(SaveLoad, TheScreenshotCommandWritesTheSceneAsABmpFile) {
    const auto game = MakeGame();
    const RunResult run = RunGame(*game, "wait idle\nclick 400 300\nwait idle\nmenu 32815\nwait idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.failure;
    const auto bmp = ReadBytes(game->PathOf("BMP/BG1.BMP"));
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // 800 x 600 at 24 bits: the scene, not the 800 x 620 window with its menu bar.
    EXPECT_EQ(static_cast<uint8_t>(bmp[18]) | (static_cast<uint8_t>(bmp[19]) << 8), 800);
    EXPECT_EQ(static_cast<uint8_t>(bmp[22]) | (static_cast<uint8_t>(bmp[23]) << 8), 600);
    const auto boxes = run.Events("msgbox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back()["text"].get<std::string>().find("BG1.BMP"), std::string::npos);
}

#ifdef TSUMUGI_DEMO_DIR
// The demo: a quick save on page 2, the game closed, started again and quick loaded from page 1.
TEST(SaveLoad, TheDemoContinuesFromAQuickSaveAfterARestart) {
    DemoCopy game(TSUMUGI_DEMO_DIR);
    RunOptions saving;
    saving.inputScript = DemoScript("demo-quicksave.txt");
    const RunResult first = RunHeadless(game.Path(), saving);
    ASSERT_EQ(first.exitCode, 0) << first.failure;
    const auto saves = first.Events("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["result"], "written");

    RunOptions loading;
    loading.inputScript = DemoScript("demo-quickload.txt");
    const RunResult second = RunHeadless(game.Path(), loading);
    ASSERT_EQ(second.exitCode, 0) << second.failure;
    const auto loads = second.Events("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["result"], "loaded");

    const Json atSave = ReadJson(game.PathOf("demo-at-save.json"));
    const Json afterLoad = ReadJson(game.PathOf("demo-after-load.json"));
    ASSERT_FALSE(atSave.is_null());
    ASSERT_FALSE(afterLoad.is_null());
    for (const char* key : {"vars", "pc", "callDepth", "pendingOpcode", "currentMessage", "appState"})
        EXPECT_EQ(afterLoad[key], atSave[key]) << key;
    EXPECT_EQ(afterLoad["message"]["pageText"], atSave["message"]["pageText"]);
    EXPECT_EQ(afterLoad["sound"]["music"]["track"], atSave["sound"]["music"]["track"]);
    EXPECT_NE(atSave["sound"]["music"]["track"], 0);
    EXPECT_EQ(afterLoad["layers"]["records"][3]["tag"], atSave["layers"]["records"][3]["tag"]);
    const Json next = ReadJson(game.PathOf("demo-next-page.json"));
    EXPECT_EQ(next["currentMessage"], atSave["currentMessage"].get<int>() + 1);
}
#endif  // TSUMUGI_DEMO_DIR

}  // namespace
}  // namespace tsumugi::test
