// The extras under the whole engine on the headless back-end: the extras menu's cells and their
// unlock, the picture gallery showing only groups with seen pictures (with "seen/size"), the pictures of
// a chosen group one after another, page turning with wrap-around, the scene gallery answering the
// chosen scene, and bad tables and missing pictures refused with a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/BmpPicture.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MenuPictures.h"
#include "support/PngFile.h"
#include "support/ScenarioSource.h"

namespace tsumugi::test {
namespace {

// Event pictures: group 0 = A1..A3, group 1 = B1..B5, group 2 = C1..C7.
constexpr const char* kSections =
    "//OmakeMenuStr,絵,思い出,//END,//ChkNameStr,A1,A2,A3,B1,B2,B3,B4,B5,C1,C2,C3,C4,C5,C6,C7,//END,";
// The fifteen event pictures written into CG, in the same order as the ChkNameStr list of
// kSections, so that list's index is the picture's place in its group's run.
constexpr const char* kEventNames[] = {"A1", "A2", "A3", "B1", "B2", "B3", "B4", "B5",
                                       "C1", "C2", "C3", "C4", "C5", "C6", "C7"};

// A2 of group 0 and C1, C3, C7 of group 2 are seen before the gallery opens.
constexpr const char* kSeen = R"(
        bgfade      "A2", 0, 0, v1
        bgfade      "C1", 0, 0, v1
        bgfade      "C3", 0, 0, v1
        bgfade      "C7", 0, 0, v1
        galleryrows 1, 3, 0, 0, 0
)";

// One headless run of the extras: the state dumped once the scenario first settles (open) and once
// the test's input has been played and settled again (end).
struct ExtrasRun {
    RunResult run;
    nlohmann::json open;
    nlohmann::json end;
    int Var(int i) const { return end["vars"][i].get<int>(); }
    // Counts warning events whose "what" matches the whole text exactly, so a changed wording
    // counts as zero rather than failing loudly.
    int Warnings(const std::string& what) const {
        int n = 0;
        for (const auto& e : run.Events("warning"))
            n += e["what"] == what ? 1 : 0;
        return n;
    }
};

// A missing dump gives a null json instead of throwing, so a test can check is_null() on it.
nlohmann::json ReadJson(const GameFolder& game, const std::string& name) {
    std::ifstream in(game.PathOf(name));
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

// Builds a fresh game: the standard definition plus the extras sections, the assembled scenario,
// the menu pictures unless pictures is false, and every event picture as a solid 800×600 PNG.
ExtrasRun RunExtras(const std::string& source, const std::string& input, bool pictures = true) {
    GameFolder game;
    game.Definition(game.StandardDefinition() + kSections);
    game.Scenario(AssembleScenario(source));
    game.Write();
    if (pictures) WriteMenuPictures(game.Path());
    std::filesystem::create_directories(std::filesystem::path(game.Path()) / "CG");
    // The blue channel comes from the name's digit and wraps in the cast: "A1" gives '1' (49) × 20
    // = 980, kept as 980 mod 256 = 212.
    for (const char* name : kEventNames)
        WritePng(std::filesystem::path(game.Path()) / "CG" / (std::string(name) + ".png"),
                 tool::SolidArgb(800, 600, MakeArgb(255, 90, 60, static_cast<uint8_t>(name[1] * 20))));
    ExtrasRun r;
    RunOptions options;
    // Each dump follows a "wait idle", so open.json shows the opened screen and end.json the state
    // after the last click has been answered.
    options.inputScript = "wait idle\nstate open.json\n" + input + "wait idle\nstate end.json\n";
    r.run = RunHeadless(game.Path(), options);
    r.open = ReadJson(game, "open.json");
    r.end = ReadJson(game, "end.json");
    return r;
}

// Group 0 has one of three pictures seen (" 1/ 3") and group 2 three of seven (" 3/ 7"); group 1
// has none, so only two cells are listed and its widget has the same kind as widget 19 rather than
// widget 0.
TEST(PictureGallery, ShowsOnlyGroupsWithASeenPictureWithSeenAndSize) {
    const ExtrasRun r = RunExtras(std::string(kSeen) + "gallery v44, v45\nstoppoint\n", "");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    const auto& screen = r.open["screen"];
    ASSERT_EQ(screen["name"], "picturegallery");
    EXPECT_EQ(screen["page"], 1);
    ASSERT_EQ(screen["cells"].size(), 2u);
    EXPECT_EQ(screen["cells"][0]["cell"], 0);
    EXPECT_EQ(screen["cells"][0]["text"], " 1/ 3");
    EXPECT_EQ(screen["cells"][1]["cell"], 2);
    EXPECT_EQ(screen["cells"][1]["entry"], 2);
    EXPECT_EQ(screen["cells"][1]["text"], " 3/ 7") << "each number right-aligned in two characters";
    EXPECT_EQ(screen["widgets"][1]["kind"], screen["widgets"][19]["kind"])
        << "the unseen group is an empty cell";
    EXPECT_NE(screen["widgets"][1]["kind"], screen["widgets"][0]["kind"]);
}

// The click at (400, 90) lands on the third cell, group 2; the gallery then walks only its seen
// pictures C1, C3, C7, and the third gallerynext finds nothing.
TEST(PictureGallery, AChosenGroupShowsItsSeenPicturesOneAfterAnother) {
    const ExtrasRun r = RunExtras(std::string(kSeen) + R"(
        gallery      v44, v45
        nogallerypic v49
        gallerynext  v46
        gallerynext  v47
        gallerynext  v48
        stoppoint
    )",
                                  "click 400 90\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.Var(45), 3) << "the third cell's number + 1";
    EXPECT_EQ(r.Var(49), 0) << "a gallery picture is shown (C1)";
    EXPECT_EQ(r.Var(46), 1) << "C3 follows";
    EXPECT_EQ(r.Var(47), 1) << "C7 follows";
    EXPECT_EQ(r.Var(48), 0) << "nothing after C7";
    EXPECT_EQ(r.end["screenResult"], 0);
}

// The click at (262, 90) hits the second cell, group 1, with nothing seen: the screen stays open
// and v45 keeps 0.
TEST(PictureGallery, ALockedCellIsNotClickable) {
    const ExtrasRun r = RunExtras(std::string(kSeen) + "gallery v44, v45\nstoppoint\n", "click 262 90\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.end["screen"]["name"], "picturegallery");
    EXPECT_EQ(r.Var(45), 0);
}

// Opened on page 3, the click at (600, 546) turns to the next page, which wraps to page 1; the
// click at (400, 546) is the back button, which closes the screen and answers 25.
TEST(PictureGallery, NextOnTheLastPageWrapsToTheFirstAndBackLeaves) {
    const ExtrasRun r =
        RunExtras(std::string(kSeen) + "set v44, 3\ngallery v44, v45\nstoppoint\n",
                  "state last.json\nclick 600 546\nwait idle\nstate first.json\nclick 400 546\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.open["screen"]["page"], 3);
    EXPECT_EQ(r.Var(45), 25) << "the back button's number + 1";
    EXPECT_TRUE(r.end["screen"].is_null());
    int pages = 0;
    for (const auto& e : r.run.Events("screen"))
        if (e["what"] == "open") pages = e["page"].get<int>();
    EXPECT_EQ(pages, 1) << "the last page opened was the first";
}

TEST(PictureGallery, RowsAndGroupsBeyondTheTablesAreRefusedWithAWarning) {
    // Page 2 starts at group 90 (page 1's rows add up to 90): every thumbnail of it lies beyond the 74
    // groups.  A page number of 9 is held to 3.
    const ExtrasRun r = RunExtras(R"(
        galleryrows 2, 5, 0, 0, 0
        galleryrows 1, 30, 30, 30, 0
        set         v44, 2
        gallery     v44, v45
        stoppoint
    )",
                                  "");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_EQ(r.open["screen"]["page"], 2);
    EXPECT_TRUE(r.open["screen"]["cells"].empty());
    // Page 2's single row holds five thumbnails, all past the tables, so one warning each.
    EXPECT_EQ(r.Warnings("gallery entry beyond the tables, left locked"), 5);

    // With one row of nine there are three pages, so the asked-for page 9 is held to 3 with one
    // warning.
    const ExtrasRun held =
        RunExtras("galleryrows 1, 9, 0, 0, 0\nset v44, 9\ngallery v44, v45\nstoppoint\n", "");
    ASSERT_EQ(held.run.exitCode, 0) << held.run.failure;
    EXPECT_EQ(held.open["screen"]["page"], 3);
    EXPECT_EQ(held.Warnings("gallery page outside 1..3, held to it"), 1);
}

// Without the menu pictures the page sheet is missing, yet the click at (110, 90) on the first
// cell still answers its number + 1.
TEST(PictureGallery, MissingPicturesAreReportedAndTheScreenStillWorks) {
    const ExtrasRun r =
        RunExtras(std::string(kSeen) + "gallery v44, v45\nstoppoint\n", "click 110 90\n", false);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    EXPECT_GE(r.Warnings("gallery page sheet missing or too small, thumbnails left empty"), 1);
    EXPECT_EQ(r.Var(45), 1) << "the cell stays clickable";
}

// Only scene 1's flag is set, so a single item is listed; the click at (110, 90) picks it.
TEST(SceneGallery, AnswersTheChosenItemAndTheScenarioGetsTheScene) {
    const char* source = R"(
        setflag     1
        galleryrows 1, 2, 0, 0, 0
        scenes      v47, v48
        stoppoint
    )";
    const ExtrasRun r = RunExtras(source, "click 110 90\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.failure;
    ASSERT_EQ(r.open["screen"]["name"], "scenegallery");
    ASSERT_EQ(r.open["screen"]["cells"].size(), 1u) << "scene 2's flag is clear";
    EXPECT_EQ(r.end["screenResult"], 1) << "the item number + 1";
    EXPECT_EQ(r.Var(48), 101) << "101 + the scene's place";
    EXPECT_EQ(r.Var(47), 1) << "the page the gallery showed";

    // A right click leaves the gallery with 25, the same answer as the back button.
    const ExtrasRun back = RunExtras(source, "click 400 300 right\n");
    ASSERT_EQ(back.run.exitCode, 0) << back.run.failure;
    EXPECT_EQ(back.Var(48), 25);
}

TEST(ExtrasMenu, CellsAfterTheFirstWaitForTheEnding) {
    // The extras menu's cell grid; the clicks at y 125 fall in its first row, x 200 on the first
    // cell and x 400 on the second.
    const char* grid = "extrasgrid 100, 100, 200, 50, 250, 80, 0, 0\n";
    // The second cell is locked, so the click at (400, 125) does nothing and the one at (200, 125)
    // then answers 1.
    const ExtrasRun locked =
        RunExtras(std::string(grid) + "extras v43\nstoppoint\n", "click 400 125\nwait idle\nclick 200 125\n");
    ASSERT_EQ(locked.run.exitCode, 0) << locked.run.failure;
    EXPECT_EQ(locked.open["screen"]["name"], "extras");
    EXPECT_EQ(locked.Var(43), 1) << "the locked second cell did nothing; the first answered";

    // Flag 86 opens the second cell, which answers 2 and shows the second OmakeMenuStr entry.
    const ExtrasRun open =
        RunExtras(std::string(grid) + "setflag 86\nextras v43\nstoppoint\n", "click 400 125\n");
    ASSERT_EQ(open.run.exitCode, 0) << open.run.failure;
    EXPECT_EQ(open.Var(43), 2);
    EXPECT_EQ(open.open["screen"]["widgets"][1]["text"], "思い出");

    const ExtrasRun none = RunExtras(std::string(grid) + "extras v43\nstoppoint\n", "click 400 300 right\n");
    ASSERT_EQ(none.run.exitCode, 0) << none.run.failure;
    EXPECT_EQ(none.Var(43), 0) << "the right button: no choice";
}

}  // namespace
}  // namespace tsumugi::test
