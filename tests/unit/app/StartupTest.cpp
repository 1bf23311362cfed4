// Start-up and shutdown of the whole engine on the headless back-end, on small game folders built here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Menu.h"
#include "app/Shell.h"
#include "platform/InstanceLock.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/TempDir.h"

namespace tsumugi::test {
namespace {

const char kGameDefinitionMessage[] = "メニュー用ファイルのオープンに失敗しました！";
const char kNotInstalledMessage[] =
    "テストゲームはインストールされていません。\nDiscから Setup.exe を起動してインストールしてください。";
const char kDamagedSettingsPrefix[] = "テストゲームの初期化ファイルが破壊されています。";
const char kScenarioMessage[] = "シナリオファイルのオープンに失敗しました！";
const char kFontMessage[] = "表示に必要なフォントデータが見つかりません。\nFont data required for a display is not found. \n";

// Collects the text of each "msgbox" event in trace order. An event without a text gives an empty
// string.
std::vector<std::string> MessageBoxTexts(const RunResult& r) {
    std::vector<std::string> texts;
    for (const auto& e : r.Events("msgbox")) texts.push_back(e.value("text", ""));
    return texts;
}

TEST(Startup, RunsTheScenarioAndEndsWhenTheEngineWaitsForThePlayer) {
    GameFolder game;
    game.Write();
    RunResult r = RunHeadless(game.Path());
    EXPECT_EQ(r.exitCode, 0) << r.failure;
    EXPECT_TRUE(MessageBoxTexts(r).empty());
    EXPECT_TRUE(r.platform->WindowShown());
    EXPECT_EQ(r.platform->WindowTitle(), "テストゲーム");

    // Step 0 starts at 100 ms, step 1 enters the machine 100 ms later.
    auto steps = r.Events("timerstep");
    // Only "timerstep" events that carry an interval are step starts. The others are counted by
    // the size check but are not starts.
    ASSERT_GE(steps.size(), 3u);
    std::vector<int> started;
    for (const auto& s : steps) {
        if (s.contains("interval")) started.push_back(s["step"].get<int>());
    }
    ASSERT_GE(started.size(), 3u);
    EXPECT_EQ(started[0], STEP_REDRAW);  // the window's first activation
    EXPECT_EQ(started[1], STEP_STARTUP);
    EXPECT_EQ(started[2], STEP_RUN_SCRIPT);
    auto resumes = r.Events("resume");
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0]["t"].get<int>(), 200);
    EXPECT_EQ(r.ExitReason(), "the engine waits for the player");
}

// The same folder and input script run twice must give equal traces line by line. The check for
// more than 10 lines keeps the comparison from passing on empty traces.
TEST(Startup, TwoRunsGiveIdenticalTraces) {
    GameFolder game;
    game.Write();
    const std::string script = "wait idle\nwait 1000\nkey Escape\nanswer no\nwait idle\n";
    RunResult a = RunHeadless(game.Path(), {.inputScript = script});
    RunResult b = RunHeadless(game.Path(), {.inputScript = script});
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.traceLines, b.traceLines);
    EXPECT_GT(a.traceLines.size(), 10u);
}

// damage spoils one file of a freshly written game folder. message is matched as a prefix of the
// only box's text. failure, when given, must equal the whole reason.
struct StartFailureCase {
    const char* name;
    std::function<void(GameFolder&)> damage;
    const char* message;            // the first message box's text (prefix)
    const char* failure = nullptr;  // the reason given on stderr, when the case checks it
};

class StartFailure : public ::testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailure, ShowsItsMessageAndEndsWithAReason) {
    const auto& c = GetParam();
    GameFolder game;
    game.Write();
    c.damage(game);
    RunResult r = RunHeadless(game.Path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.failure.empty());
    auto texts = MessageBoxTexts(r);
    ASSERT_EQ(texts.size(), 1u) << "one message, then the end";
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
    if (c.failure) {
        EXPECT_EQ(r.failure, c.failure);
    }
    // A start-up failure must end before any "resume" event.
    EXPECT_FALSE(r.Has("resume")) << "no instruction may run";
}

// Turns literal ints into bytes for writing raw file contents.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    ::testing::Values(
        StartFailureCase{"MissingDefinition", [](GameFolder& g) { std::remove(g.PathOf("ms.mhu").c_str()); },
                         kGameDefinitionMessage},
        StartFailureCase{"DefinitionShorterThanItsSizeWord",
                         [](GameFolder& g) {
                             // Two bytes are fewer than the four of a size word.
                             g.WriteFile("ms.mhu", Bytes({0x10, 0x00}));
                         },
                         kGameDefinitionMessage},
        StartFailureCase{"DefinitionTruncated",
                         [](GameFolder& g) {
                             std::string bytes = g.ReadFile("ms.mhu");
                             // Cutting the valid file to half its length leaves a good size word
                             // over too little data.
                             bytes.resize(bytes.size() / 2);
                             g.WriteFile("ms.mhu", bytes);
                         },
                         kGameDefinitionMessage},
        StartFailureCase{"DefinitionHugeSizeWord",
                         [](GameFolder& g) {
                             g.WriteFile("ms.mhu", Bytes({0xFF, 0xFF, 0xFF, 0x3F, 1, 2, 3, 4}));
                         },
                         kGameDefinitionMessage},
        // Size words announcing an empty text, by LZSS and by run length: a definition without its
        // record, not a missing settings file.
        StartFailureCase{"DefinitionSizeWordZero",
                         [](GameFolder& g) {
                             g.WriteFile("ms.mhu", Bytes({0, 0, 0, 0}));
                         },
                         kGameDefinitionMessage, "ms.mhu is damaged"},
        StartFailureCase{"DefinitionRunLengthSizeWordZero",
                         [](GameFolder& g) {
                             g.WriteFile("ms.mhu", Bytes({0, 0, 0, 0x80}));
                         },
                         kGameDefinitionMessage, "ms.mhu is damaged"},
        StartFailureCase{"SettingsMissing", [](GameFolder& g) { std::remove(g.PathOf("DTEST").c_str()); },
                         kNotInstalledMessage},
        StartFailureCase{"SettingsWithLongLine",
                         [](GameFolder& g) {
                             // Inserting 300 digits right after "SIZE=" makes that one line
                             // overlong.
                             std::string text = g.SettingsText();
                             const size_t at = text.find("SIZE=");
                             text.insert(at + 5, std::string(300, '8'));
                             g.WriteFile("DTEST", text);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"SettingsWithBinaryBytes",
                         [](GameFolder& g) {
                             std::string text = g.SettingsText();
                             // Three binary bytes replace the start of the "SPEED=" key.
                             text.replace(text.find("SPEED="), 3, std::string("\x00\xFF\x01", 3));
                             g.WriteFile("DTEST", text);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"SettingsWithLfLineEnds",
                         [](GameFolder& g) {
                             // Removing every CR leaves LF-only line ends, and the engine takes
                             // such a settings file as damaged.
                             std::string text = g.SettingsText();
                             std::string lf;
                             for (char c : text) {
                                 if (c != '\r') lf += c;
                             }
                             g.WriteFile("DTEST", lf);
                         },
                         kDamagedSettingsPrefix},
        StartFailureCase{"ScenarioMissing",
                         [](GameFolder& g) { std::remove(g.PathOf("scenario.bin").c_str()); },
                         kScenarioMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, GarbageDefinitionEndsCleanly) {
    // Random bytes decode as LZSS into nonsense text or run out: either way no crash, and without a
    // usable definition nothing runs.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        GameFolder game;
        game.Write();
        // The garbage is 77 to 324 bytes long. A fixed-seed generator fills it, so each seed gives
        // the same bytes on every run.
        std::vector<uint8_t> garbage(64 + seed * 13);
        uint32_t x = seed * 2654435761u;
        for (auto& b : garbage) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        garbage[3] &= 0x0F;  // a size word of at most a few MB
        game.WriteFile("ms.mhu", garbage);
        RunResult r = RunHeadless(game.Path());
        EXPECT_FALSE(r.Has("resume"));
        EXPECT_NE(r.exitCode, 0);
    }
}

TEST(Startup, SecondInstanceIsRefusedWithoutAWindow) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "first mutex" : "second mutex");
        GameFolder game;
        game.Write();
        platform::InstanceLock other;
        // Another holder takes one of the game's two mutex names, and either one alone must stop
        // the run quietly: exit 0, no window and no box.
        ASSERT_TRUE(other.Acquire(which == 0 ? game.MutexName() : game.OtherMutexName()));
        RunResult r = RunHeadless(game.Path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.platform->HasWindow());
        EXPECT_TRUE(MessageBoxTexts(r).empty());
        EXPECT_FALSE(r.Has("resume"));
    }
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
  public:
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// An empty folder leaves its variable unset. A "rel:" prefix gives a path relative to the start
// folder. Any other name is a path inside the start folder.
struct LockFolderCase {
    const char* name;
    // The three lock folders, relative to the folder tsumugi is started in ("" leaves the variable unset).
    const char* lockDir;
    const char* runtimeDir;
    const char* tempDir;
    const char* lockedIn;  // where the lock file is made; nullptr: nowhere
    bool longName;         // a 300-character instance name
};
class LockFolder : public ::testing::TestWithParam<LockFolderCase> {};

TEST_P(LockFolder, OnlyALockHeldElsewhereMeansAlreadyRunning) {
    const LockFolderCase& c = GetParam();
    TempDir start;  // where tsumugi is started; holds "locks", "run", "tmp" and the file "afile"
    for (const char* folder : {"locks", "run", "tmp"})
        std::filesystem::create_directory(start.PathOf(folder));
    ASSERT_TRUE(start.WriteFile("afile", std::string("not a folder")));
    GameFolder game;
    std::string mutex = game.MutexName();
    if (c.longName) {
        // The name is padded with 'L' to 300 characters and written into the definition, so the
        // engine uses the long name.
        mutex += std::string(300 - mutex.size(), 'L');
        std::string definition = game.StandardDefinition();
        definition.replace(definition.find(game.MutexName()), game.MutexName().size(), mutex);
        game.Definition(definition);
    }
    game.Write();

    ScopedEnvironment env;
    auto folder = [&](const char* name) -> std::optional<std::string> {
        if (!*name) return std::nullopt;
        return std::string(name).rfind("rel:", 0) == 0 ? std::string(name + 4) : start.PathOf(name);
    };
    env.Set("TSUMUGI_LOCK_DIR", folder(c.lockDir));
    env.Set("XDG_RUNTIME_DIR", folder(c.runtimeDir));
    env.Set("TMPDIR", folder(c.tempDir));
    const auto previous = std::filesystem::current_path();
    // The working folder becomes the start folder so that "rel:" paths resolve there. It is put
    // back before any ASSERT can leave the test early.
    std::filesystem::current_path(start.Path());
    ::testing::internal::CaptureStderr();
    RunResult r = RunHeadless(game.Path());
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(previous);

    EXPECT_EQ(r.exitCode, 0) << r.failure;
    EXPECT_TRUE(r.Has("resume")) << "the game was played";
    EXPECT_TRUE(r.platform->WindowShown());
    const auto instance = r.Events("instance");
    const std::string file = platform::InstanceLock::FileName(mutex);
    // Even a 300-character instance name must give a lock file name of at most 100 characters.
    EXPECT_LE(file.size(), 100u);
    if (c.lockedIn) {
        // When a lock file is made, no "instance" event is traced and stderr says nothing about
        // locks.
        EXPECT_TRUE(instance.empty());
        EXPECT_TRUE(std::filesystem::exists(start.PathOf(c.lockedIn) + "/" + file)) << file;
        EXPECT_EQ(err.find("lock"), std::string::npos) << err;
    } else {
        // With no usable folder there is one "instance" event that is neither refused nor locked.
        // The stderr line names the missing lock folder, ends with the 21 characters of "; playing
        // without one", and appears only once.
        ASSERT_EQ(instance.size(), 1u);
        EXPECT_EQ(instance[0]["refused"], false);
        EXPECT_EQ(instance[0]["locked"], false);
        // One line that says why and that the game is played all the same.
        const size_t line = err.find("tsumugi: no single-instance lock could be made (");
        ASSERT_NE(line, std::string::npos) << err;
        const std::string said = err.substr(line, err.find('\n', line) - line);
        EXPECT_NE(said.find(start.PathOf("missing")), std::string::npos) << said;
        EXPECT_EQ(said.substr(said.size() - 21), "; playing without one");
        EXPECT_EQ(err.find("single-instance", line + said.size()), std::string::npos) << "said once: " << err;
    }
    EXPECT_FALSE(std::filesystem::exists(game.PathOf("locks"))) << "nothing is made in the game folder";
}

// The lock folders are tried in order: the lock folder, then the runtime folder, then the temp
// folder. A missing folder or a plain file passes the lock to the next one. NowhereToLock leaves
// the runtime variable unset and points the other two at missing folders.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockFolder,
    ::testing::Values(LockFolderCase{"AsConfigured", "locks", "run", "tmp", "locks", false},
                      LockFolderCase{"LockFolderMissing", "missing", "run", "tmp", "run", false},
                      LockFolderCase{"LockFolderIsAFile", "afile", "run", "tmp", "run", false},
                      LockFolderCase{"RuntimeFolderMissingToo", "missing", "gone", "tmp", "tmp", false},
                      LockFolderCase{"RelativeLockFolder", "rel:locks", "run", "tmp", "locks", false},
                      LockFolderCase{"LongInstanceName", "locks", "run", "tmp", "locks", true},
                      LockFolderCase{"NowhereToLock", "missing", "", "gone", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, ALockHeldInAFallbackFolderStillRefusesASecondCopy) {
    TempDir start;
    std::filesystem::create_directory(start.PathOf("run"));
    GameFolder game;
    game.Write();
    ScopedEnvironment env;
    // The configured lock folder is missing, so both this holder and the run fall back to the
    // runtime folder, and the run finds the lock already there.
    env.Set("TSUMUGI_LOCK_DIR", start.PathOf("missing"));
    env.Set("XDG_RUNTIME_DIR", start.PathOf("run"));
    platform::InstanceLock first;
    ASSERT_EQ(first.TryAcquire(game.MutexName(), platform::InstanceLock::Folders()).outcome,
              platform::InstanceLock::Outcome::Acquired);
    RunResult r = RunHeadless(game.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Has("resume"));
    ASSERT_EQ(r.Events("instance").size(), 1u);
    EXPECT_EQ(r.Events("instance")[0]["refused"], true);
}

TEST(Startup, TooFewFontsEndsWithTheFontMessage) {
    GameFolder game;
    game.Write();
    ::setenv("TSUMUGI_FONT_MINCHO", "/nonexistent/font.ttf", 1);
    RunResult r = RunHeadless(game.Path());
    ::unsetenv("TSUMUGI_FONT_MINCHO");
    EXPECT_NE(r.exitCode, 0);
    auto texts = MessageBoxTexts(r);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], kFontMessage);
    // The default "x" makes a missing caption fail, so the check proves the caption is present and
    // empty.
    EXPECT_EQ(r.Events("msgbox")[0].value("caption", "x"), "");
}

TEST(Startup, ANarrowDesktopForcesFullScreenAndGreysTheCommand) {
    GameFolder game;
    game.Write();
    // An 800×600 desktop leaves no room for a window, so the run must start in full screen with
    // the full-screen command greyed.
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& c) {
                                                c.desktopWidth = 800;
                                                c.desktopHeight = 600;
                                            }});
    EXPECT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_TRUE(display[0]["fullScreen"].get<bool>());
    EXPECT_TRUE(r.platform->FullScreen());
    EXPECT_TRUE(MenuItemGrey(CMD_FULLSCREEN));
}

struct ScaleCase {
    int fullWidth, fullHeight;
    int numerator, denominator;
};

class FullScreenScale : public ::testing::TestWithParam<ScaleCase> {};

// The expected scale is the smaller of the mode's width ratio to 800 and height ratio to 600,
// reduced like ReduceRatio. For 1920×1080, 1080/600 gives 9/5 and is below 1920/800. For
// 1280×1024, 1280/800 gives 8/5 and widens to 16/10.
TEST_P(FullScreenScale, FollowsTheModeNamedByFullsz) {
    const auto& c = GetParam();
    GameFolder game;
    game.Setting(OptionKey::FULLSZ, c.fullWidth, c.fullHeight);
    game.Write();
    RunResult r = RunHeadless(game.Path(), {"", [&](platform::headless::HeadlessConfig& config) {
                                                config.displayModes.push_back({c.fullWidth, c.fullHeight, 32, 60});
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]["scale"][0].get<int>(), c.numerator);
    EXPECT_EQ(display[0]["scale"][1].get<int>(), c.denominator);
}

INSTANTIATE_TEST_SUITE_P(Modes, FullScreenScale,
                         ::testing::Values(ScaleCase{1920, 1080, 9, 5}, ScaleCase{1280, 1024, 16, 10},
                                           ScaleCase{800, 600, 1, 1}));

TEST(Startup, FullszNamesAModeByWidthAndHeightNotByArea) {
    GameFolder game;
    game.Setting(OptionKey::FULLSZ, 1920, 1080);
    game.Write();
    // A portrait mode of the same area comes later in the sorted list and must not take the place.
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& config) {
                                                // Both modes have the same area, so only a match on
                                                // width and height keeps 1920×1080.
                                                config.displayModes.push_back({1920, 1080, 32, 60});
                                                config.displayModes.push_back({1080, 1920, 32, 60});
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]["scale"][0].get<int>(), 9);
    EXPECT_EQ(display[0]["scale"][1].get<int>(), 5);
    EXPECT_EQ(g_FullScreenMode.width, 1920);
    EXPECT_EQ(g_FullScreenMode.height, 1080);
}

TEST(Startup, OnlyTheFirst26UsableModesEnterTheListSortedLargestFirst) {
    GameFolder game;
    game.Write();
    RunResult r = RunHeadless(game.Path(), {"", [](platform::headless::HeadlessConfig& c) {
                                                c.displayModes.clear();
                                                // The 40 modes have widths 800 to 1112 in steps of
                                                // 8, and their heights cycle through five values
                                                // from 600 to 640.
                                                for (int i = 0; i < 40; ++i) c.displayModes.push_back({800 + i * 8, 600 + (i % 5) * 10, 32, 60});
                                                c.displayModes.push_back({640, 480, 32, 60});  // too small
                                                c.displayModes.push_back({1024, 768, 16, 60});  // other depth
                                                c.displayModes.push_back({1024, 768, 32, 75});  // other refresh
                                            }});
    ASSERT_EQ(r.exitCode, 0);
    auto display = r.Events("display");
    ASSERT_EQ(display.size(), 1u);
    // Only the first 26 usable modes, i = 0 to 25, are kept, so the largest width in the list is
    // 1000 and not 1112. The trailing small, 16-bit and 75 Hz modes are left out.
    EXPECT_EQ(display[0]["modes"].get<int>(), 26);
    EXPECT_EQ(g_DisplayModeCount, 26);
    EXPECT_EQ(g_DisplayModes[0].width, 800 + 25 * 8);
    // Sorted largest first means each width is at least the next one.
    for (int i = 1; i < g_DisplayModeCount; ++i) {
        EXPECT_GE(g_DisplayModes[i - 1].width, g_DisplayModes[i].width);
    }
}

}  // namespace
}  // namespace tsumugi::test
