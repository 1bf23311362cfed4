/*
 * Checks the include-floor rule in two ways. The first scans the real engine source tree, where
 * any climbing include fails the test and is listed by Describe. The second scans small trees
 * written into a temporary folder, where each file's expected outcome is known.
 * FindClimbingIncludes does all the scanning; the tests only write files, call it once per tree
 * and match its findings by relative path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "IncludeFloors.h"
#include "support/TempDir.h"

namespace tsumugi::layout {
namespace {

namespace fs = std::filesystem;

// Prints each finding as a compiler-style "src/file:line:" line, so a failing expectation shows
// where to look; the "src/" prefix is added because findings are relative to the scanned root.
std::string Describe(const std::vector<ClimbingInclude>& found) {
    std::ostringstream out;
    for (const auto& c : found)
        out << "src/" << c.file << ":" << c.line << ": #include \"" << c.include << "\" climbs: " << c.what << "\n";
    return out.str();
}

TEST(IncludeFloors, NoEngineFileIncludesAHigherFloor) {
    // The check for core makes a wrong path fail here, instead of passing silently with zero
    // findings.
    const fs::path src = fs::path(TSUMUGI_TEST_SOURCE_DIR) / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src / "core")) << src;
    const auto found = FindClimbingIncludes(src);
    EXPECT_TRUE(found.empty()) << Describe(found);
}

// A small tree with one file per case; each row says whether its include climbs.
struct Case {
    const char* file;
    const char* include;
    // Whether FindClimbingIncludes must report this file.
    bool climbs;
};

TEST(IncludeFloors, CheckerNamesTheFileAndLineOfEveryClimbingInclude) {
    // Equal ranks count as climbing: gfx and sound are both 3.0, and only a strictly lower rank is
    // skipped. main.cpp sits at the top rank 7, so app (6) is below it.
    const Case cases[] = {
        {"core/Settings.cpp", "platform/Trace.h", false},   // one floor down
        {"core/Menu.cpp", "app/MenuBar.h", true},           // core reaching the shell
        {"gfx/Renderer.cpp", "text/MessageWindow.h", true}, // a subsystem against the floor's direction
        {"text/PageText.cpp", "gfx/Renderer.h", false},     // text draws through gfx
        {"gfx/Blend.cpp", "sound/Mixer.h", true},           // two subsystems of one rank
        {"save/SaveFile.cpp", "gfx/PictureStore.h", false},
        {"script/Run.cpp", "app/Shell.h", true},
        {"app/Shell.cpp", "script/ScriptMachine.h", false},
        {"main.cpp", "app/Shell.h", false},
        {"gfx/Quad.cpp", "gfx/Texture.h", false},           // its own folder
        {"gfx/Local.cpp", "Local.h", false},                // beside the file
        {"core/Odd.cpp", "elsewhere/Thing.h", true},        // a folder the table does not know
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = fs::path(dir.Path()) / c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "// a file\n#include <vector>\n\n#include \"" << c.include << "\"\n";
    }
    const auto found = FindClimbingIncludes(fs::path(dir.Path()));
    for (const Case& c : cases) {
        // Each file holds one quoted include, so there is at most one finding per file, and its
        // path equals c.file.
        const auto it = std::find_if(found.begin(), found.end(), [&](const ClimbingInclude& f) { return f.file == c.file; });
        EXPECT_EQ(it != found.end(), c.climbs) << c.file << " -> " << c.include;
        if (it != found.end()) {
            EXPECT_EQ(it->line, 4) << c.file;
            EXPECT_EQ(it->include, c.include);
        }
    }
}

TEST(IncludeFloors, TheMessageSaysWhichFloorsMeet) {
    test::TempDir dir;
    fs::create_directories(fs::path(dir.Path()) / "core");
    std::ofstream(fs::path(dir.Path()) / "core" / "Menu.cpp") << "#include \"app/MenuBar.h\"\n";
    const auto found = FindClimbingIncludes(fs::path(dir.Path()));
    ASSERT_EQ(found.size(), 1u);
    // Ranks are printed through a stream, so whole ranks show as "2" and "6", while a stepped rank
    // such as save's would show as "3.1".
    EXPECT_EQ(found[0].what, "core (2) includes app (6)");
}

}  // namespace
}  // namespace tsumugi::layout
