// The settings file: reading with its checks, value parsing and clamping, and single-key writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "core/Settings.h"
#include "app/Shell.h"
#include "core/TextFile.h"
#include "platform/Trace.h"
#include "core/GameDefinition.h"
#include "support/EngineFixture.h"
#include "support/GameFolder.h"

namespace tsumugi::test {
namespace {

// Each test uses the settings file DTEST in the fixture's folder. The expected messages start with
// the title GAME set here.
class SettingsTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_GameDef.m_settingsName = "TEST";
        g_GameDef.m_title = "GAME";
    }
    // The ASSERT inside this void helper ends only the helper, not the calling test.
    void WriteSettingsText(const std::string& text) { ASSERT_TRUE(m_dir->WriteFile("DTEST", text)); }
    std::string ReadSettingsText() const {
        // Read in binary so CR LF line ends come back byte for byte.
        std::ifstream in(m_dir->PathOf("DTEST"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Each trace line is one JSON object. Only "msgbox" events are kept, in the order they were
    // shown.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& line : platform::trace::Lines()) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == "msgbox") texts.push_back(j["text"]);
        }
        return texts;
    }
};

TEST_F(SettingsTest, AFreshInstallationsFileLoads) {
    WriteSettingsText(DefaultSettingsText());
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Option(OptionKey::SIZE, 0), 800);
    EXPECT_EQ(Option(OptionKey::SIZE, 1), 600);
    EXPECT_EQ(g_OptionFolder, ".\\");
    EXPECT_EQ(g_DiscDrive, "E:");
    EXPECT_TRUE(Messages().empty());
}

// No file is written first, so LoadSettings finds nothing and shows exactly one message.
TEST_F(SettingsTest, MissingFileShowsTheInstallMessage) {
    EXPECT_FALSE(LoadSettings());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "GAMEはインストールされていません。\nDiscから Setup.exe を起動してインストールしてください。");
}

struct DamageCase {
    const char* name;
    std::function<std::string(std::string)> edit;
    bool damaged;
};

class SettingsDamage : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

// Each row edits the default text, then loads it. A damaged file must give false and one message,
// and any other file must load.
TEST_P(SettingsDamage, IsDetectedOrAccepted) {
    const auto& c = GetParam();
    const std::string text = c.edit(DefaultSettingsText());
    WriteSettingsText(text);
    EXPECT_EQ(LoadSettings(), !c.damaged);
    if (c.damaged) {
        ASSERT_EQ(Messages().size(), 1u);
        // rfind with position 0 only matches at the start, so this checks the message's first
        // sentence.
        EXPECT_EQ(Messages()[0].rfind("GAMEの初期化ファイルが破壊されています。", 0), 0u);
        EXPECT_EQ(ReadSettingsText(), text) << "a damaged file is left as it was";
    } else {
        // Whatever the reader accepts, the engine's own rewrite must give a file the next start accepts
        // and writes back unchanged.
        const std::string rewritten = ReadSettingsText();
        // The state is reset so the second LoadSettings depends only on the file the first one
        // rewrote.
        ResetSettings();
        EXPECT_TRUE(LoadSettings()) << rewritten;
        // The rewritten text must survive its own load and rewrite unchanged.
        EXPECT_EQ(ReadSettingsText(), rewritten);
        EXPECT_TRUE(Messages().empty());
    }
}

// Replaces only the first match and returns the text unchanged when there is none.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The NUL cases build strings with an explicit length, as in std::string("SP\0ED=", 6), because
// the const char* constructor would stop at the NUL. In KeyLinesSwapped the "#" keeps the moved
// MUS line from matching "MUS=1\r", so the second Replace hits the original MUS line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDamage,
    ::testing::Values(
        DamageCase{"OptionFollowedByMore",
                   [](std::string t) { return Replace(t, "[OPTION]", "[OPTION]xyz"); }, false},
        DamageCase{"OptionInLowerCase", [](std::string t) { return Replace(t, "[OPTION]", "[option]"); },
                   true},
        DamageCase{"BlankBeforeEquals", [](std::string t) { return Replace(t, "SIZE=", "SIZE ="); }, true},
        DamageCase{"KeyLinesSwapped",
                   [](std::string t) { return Replace(Replace(t, "CG=1", "MUS=1#"), "MUS=1\r", "CG=1\r"); },
                   true},
        DamageCase{"LastLineMissing", [](std::string t) { return t.substr(0, t.rfind("VOLUMEC05")); }, true},
        DamageCase{"LfLineEnds",
                   [](std::string t) {
                       // Drops every CR, so all line ends become lone LFs.
                       std::string out;
                       for (char c : t) {
                           if (c != '\r') out += c;
                       }
                       return out;
                   },
                   true},
        DamageCase{"LongLastLineIsCutNotDamaged",
                   [](std::string t) {
                       // 400 blanks after the last value: the over-long last line is cut and still
                       // loads.
                       return Replace(t, "VOLUMEC05=0,0", "VOLUMEC05=0,0" + std::string(400, ' '));
                   },
                   false},
        DamageCase{"LongMiddleLineSpillsIntoTheNextKey",
                   [](std::string t) { return Replace(t, "BG=0", "BG=0" + std::string(300, '0')); }, true},
        DamageCase{"NulInsideAKey",
                   [](std::string t) { return Replace(t, "SPEED=", std::string("SP\0ED=", 6)); }, true},
        DamageCase{"EmptyFile", [](std::string) { return std::string(); }, true},
        // A NUL byte after a key: read as a C string the line would end there, and its line end with it.
        DamageCase{"NulInsideAValue",
                   [](std::string t) { return Replace(t, "SPEED=30", std::string("SPEED=30\0junk", 13)); },
                   true},
        DamageCase{"NulInTheHeader",
                   [](std::string t) { return Replace(t, "[OPTION]", std::string("[OPTION]\0", 9)); }, true},
        DamageCase{
            "NulInTheLastLine",
            [](std::string t) { return Replace(t, "VOLUMEC05=0,0", std::string("VOLUMEC05=0,0\0", 14)); },
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// One value row: the key line to replace, the values expected afterwards, and the key whose values
// are read back.
struct ValueCase {
    const char* name;
    OptionKey key;
    const char* line;  // the key line's value text
    int32_t value0;
    int32_t value1;
    OptionKey checked;  // the key whose values are checked
};

class SettingsValues : public SettingsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValues, AreParsedAndClamped) {
    const auto& c = GetParam();
    // OPTION_KEYS is indexed by the key's enum value. The first keyLength bytes of its format are
    // the text before the value, because the value text alone is appended to it.
    const OptionKeyInfo& info = OPTION_KEYS[static_cast<int>(c.key)];
    const std::string keyText(info.format, info.keyLength);
    std::string text = DefaultSettingsText();
    // Searching with a leading LF anchors the key at a line start, so "MUS=" could not match
    // inside "VOLUMEMUS=". The +1 skips that LF.
    const size_t at = text.find("\n" + keyText) + 1;
    // The replacement stops before CR LF, so the line end is kept.
    const size_t end = text.find("\r\n", at);
    text.replace(at, end - at, keyText + c.line);
    WriteSettingsText(text);
    ASSERT_TRUE(LoadSettings());
    // The expected values are read after both loading and ParseEngineDefaultOptions.
    ParseEngineDefaultOptions();
    EXPECT_EQ(Option(c.checked, 0), c.value0);
    EXPECT_EQ(Option(c.checked, 1), c.value1);
}

// Examples: 1024,768 comes back as 800,600. 800,601 comes back as 800,600. 2,-4000 becomes
// 1,-3000. 16777215 is 0xFFFFFF. "45ms" reads as 45. A lone "12" gives 12 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValues,
    ::testing::Values(
        ValueCase{"SizeTooWide", OptionKey::SIZE, "1024,768", 800, 600, OptionKey::SIZE},
        ValueCase{"SizeSmallest", OptionKey::SIZE, "640,480", 640, 480, OptionKey::SIZE},
        ValueCase{"SizeInside", OptionKey::SIZE, "700,500", 700, 500, OptionKey::SIZE},
        ValueCase{"SizeOneTooTall", OptionKey::SIZE, "800,601", 800, 600, OptionKey::SIZE},
        ValueCase{"SizeBlanksAfterComma", OptionKey::SIZE, " 700,\t 500", 700, 500, OptionKey::SIZE},
        ValueCase{"BgOutOfRange", OptionKey::BG, "7", 0, 0, OptionKey::BG},
        ValueCase{"BgInRange", OptionKey::BG, "6", 6, 0, OptionKey::BG},
        ValueCase{"VoiceGroupClamped", OptionKey::VOLUMEC01, "2,-4000", 1, -3000, OptionKey::VOLUMEC01},
        ValueCase{"VoiceGroupAbove", OptionKey::VOLUMEC03, "0,200", 0, 0, OptionKey::VOLUMEC03},
        ValueCase{"Colours", OptionKey::CCOLOR, "16777215,65793", 0xFFFFFF, 0x010101, OptionKey::CCOLOR},
        ValueCase{"OnlyOneOfTwoValues", OptionKey::POSITION, "12", 12, 0, OptionKey::POSITION},
        ValueCase{"TrailingText", OptionKey::SPEED, "45ms", 45, 0, OptionKey::SPEED},
        ValueCase{"NegativeVolume", OptionKey::VOLUMEMUS, "-1500", -1500, 0, OptionKey::VOLUMEMUS}),
    [](const auto& info) { return std::string(info.param.name); });

// With VOLUMECHECK 0 the volume keys stay 0 in memory even though their lines hold other values.
TEST_F(SettingsTest, VolumeCheckZeroLeavesTheVolumeKeysUnread) {
    std::string text = SettingsTextWith(DefaultSettingsText(), OptionKey::VOLUMECHECK, 0);
    text = SettingsTextWith(text, OptionKey::VOLUMEC01, 2, -4000);
    text = SettingsTextWith(text, OptionKey::VOLUMEMUS, -500);
    WriteSettingsText(text);
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Option(OptionKey::VOLUMEC01, 0), 0);
    EXPECT_EQ(Option(OptionKey::VOLUMEC01, 1), 0);
    EXPECT_EQ(Option(OptionKey::VOLUMEMUS), 0);
    // The lines themselves are kept and written back.
    EXPECT_NE(ReadSettingsText().find("VOLUMEC01=2,-4000\r\n"), std::string::npos);
}

// VOICE stays 1 only in the two rows where exactly one of CG and VOICE1 is set and VOICE2 is 0.
TEST_F(SettingsTest, VoicesAreSwitchedOffUnlessInstalled) {
    struct Case {
        int cg, voice1, voice2, voice;
    };
    for (const Case& c : {Case{1, 1, 0, 0}, Case{0, 0, 1, 0}, Case{1, 0, 0, 1}, Case{0, 1, 0, 1}}) {
        // The trace prints the three inputs run together, such as "110", to tell the failing row.
        SCOPED_TRACE(testing::Message() << c.cg << c.voice1 << c.voice2);
        std::string text = SettingsTextWith(DefaultSettingsText(), OptionKey::CG, c.cg);
        text = SettingsTextWith(text, OptionKey::VOICE1, c.voice1);
        text = SettingsTextWith(text, OptionKey::VOICE2, c.voice2);
        WriteSettingsText(text);
        ASSERT_TRUE(LoadSettings());
        ParseEngineDefaultOptions();
        EXPECT_EQ(Option(OptionKey::VOICE), c.voice);
    }
}

// Loading rewrites the file. Each SetOption then rewrites only its own key's line, and [OPTION]
// stays the first line.
TEST_F(SettingsTest, SetOptionRewritesOnlyItsLine) {
    std::string original = SettingsTextWith(DefaultSettingsText(), OptionKey::MCOLOR, 123);
    // A hand-edited line the run-time never changes comes back exactly as it was.
    original = Replace(original, "DXSHOW=1", "DXSHOW=0001 ;kept");
    WriteSettingsText(original);
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(ReadSettingsText(), original) << "the file is rewritten unchanged at start";
    SetOption(OptionKey::SPEED, 55);
    SetOption(OptionKey::POSITION, -10, 20);
    const std::string expected = Replace(Replace(original, "SPEED=30\r\n", "SPEED=55\r\n"),
                                         "POSITION=64,64\r\n", "POSITION=-10,20\r\n");
    EXPECT_EQ(ReadSettingsText(), expected);
    EXPECT_EQ(ReadSettingsText().rfind("[OPTION]\r\n", 0), 0u);
    EXPECT_EQ(Option(OptionKey::SPEED), 55);
}

// With g_StartedFromDisc set, SetOption changes the value in memory and leaves the file's bytes as
// they were.
TEST_F(SettingsTest, FromADiscSetOptionChangesOnlyMemory) {
    const std::string original = DefaultSettingsText();
    WriteSettingsText(original);
    ASSERT_TRUE(LoadSettings());
    g_StartedFromDisc = 1;
    SetOption(OptionKey::SPEED, 99);
    EXPECT_EQ(Option(OptionKey::SPEED), 99);
    EXPECT_EQ(ReadSettingsText(), original);
}

// A folder takes the file's name, so the rewrite cannot replace it. The one entry left is that
// folder, so no temporary file remains.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndTheValuesInMemory) {
    const std::string original = DefaultSettingsText();
    WriteSettingsText(original);
    ASSERT_TRUE(LoadSettings());
    // The file's name taken by a folder: the new text cannot replace it.
    ASSERT_EQ(std::remove(m_dir->PathOf("DTEST").c_str()), 0);
    ASSERT_EQ(::mkdir(m_dir->PathOf("DTEST").c_str(), 0755), 0);
    SetOption(OptionKey::SPEED, 77);
    EXPECT_EQ(Option(OptionKey::SPEED), 77);
    EXPECT_FALSE(WriteSettings());
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir->Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// CaptureStderr is gtest's internal hook. It catches the message the failed write prints.
TEST_F(SettingsTest, AFailedWriteIsReportedAndTracedAsNotWritten) {
    WriteSettingsText(DefaultSettingsText());
    ASSERT_TRUE(LoadSettings());
    // The file's name taken by a folder, as good as a read-only or full disk for the rename.
    ASSERT_EQ(std::remove(m_dir->PathOf("DTEST").c_str()), 0);
    ASSERT_EQ(::mkdir(m_dir->PathOf("DTEST").c_str(), 0755), 0);
    platform::trace::ClearLines();
    ::testing::internal::CaptureStderr();
    SetOption(OptionKey::SPEED, 77);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the settings file DTEST could not be written"), std::string::npos) << err;
    // A failed write leaves one "option" event marked not written and one "settings" event that
    // gives a reason.
    std::vector<nlohmann::json> options, settings;
    for (const auto& line : platform::trace::Lines()) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "option") options.push_back(j);
        if (j["ev"] == "settings") settings.push_back(j);
    }
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0]["written"], false);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]["result"], "not written");
    EXPECT_FALSE(settings[0]["why"].get<std::string>().empty());
    EXPECT_EQ(Option(OptionKey::SPEED), 77) << "the value is kept in memory";
}

// On success the "option" event reports written and no "settings" event appears.
TEST_F(SettingsTest, ASuccessfulWriteIsTracedAsWritten) {
    WriteSettingsText(DefaultSettingsText());
    ASSERT_TRUE(LoadSettings());
    platform::trace::ClearLines();
    SetOption(OptionKey::SPEED, 12);
    bool written = false;
    for (const auto& line : platform::trace::Lines()) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "option") written = j["written"].get<bool>();
        EXPECT_NE(j["ev"], "settings");
    }
    EXPECT_TRUE(written);
}

// The kind of thing that stands where the settings file should be.
struct NotAFileCase {
    // The name becomes the test's suffix.
    const char* name;
    // Creates the object at the given path in place of the settings file.
    std::function<void(const std::string& path)> make;
};
class SettingsNotAFile : public SettingsTest, public ::testing::WithParamInterface<NotAFileCase> {};

// Does nothing. Because a handler is installed, SIGALRM interrupts a blocking call instead of
// ending the process with the default action.
void IgnoreAlarm(int) {}

TEST_P(SettingsNotAFile, IsRefusedAsDamagedWithoutWaiting) {
    GetParam().make(m_dir->PathOf("DTEST"));
    // A blocking open of a named pipe would wait for a writer forever; the alarm breaks such a wait, so
    // that a regression fails here instead of hanging.
    struct sigaction action = {}, previous = {};
    // The rest of action stays zero, so SA_RESTART is unset and an interrupted open returns rather
    // than restarting.
    action.sa_handler = IgnoreAlarm;
    ::sigaction(SIGALRM, &action, &previous);
    ::alarm(3);
    // The alarm is cancelled and the old handler restored right after, so later tests keep the
    // previous SIGALRM handling.
    const bool loaded = LoadSettings();
    ::alarm(0);
    ::sigaction(SIGALRM, &previous, nullptr);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("GAMEの初期化ファイルが破壊されています。", 0), 0u) << Messages()[0];
    // g_StartFailure carries the reason text behind the damage message.
    EXPECT_NE(g_StartFailure.find("not a regular file"), std::string::npos) << g_StartFailure;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsNotAFile,
    ::testing::Values(
        NotAFileCase{"NamedPipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        NotAFileCase{"Folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Only regular files named "DTEST.tmp-" plus exactly six characters are removed. Other names,
// other lengths and the six-character folder "DTEST.tmp-folder" all stay.
TEST_F(SettingsTest, TheStartRemovesTemporaryFilesThatInterruptedWritesLeft) {
    WriteSettingsText(DefaultSettingsText());
    // Left by writes killed half-way: the file name, ".tmp-" and six random characters.
    for (const char* leftover : {"DTEST.tmp-a1B2c3", "DTEST.tmp-XXXXXX"})
        ASSERT_TRUE(m_dir->WriteFile(leftover, std::string("[OPTION]\r\nFOL")));
    // Not the engine's: other names, other lengths, and a folder.
    for (const char* other : {"DOTHER.tmp-a1B2c3", "DTEST.tmp-a1B2c3d", "DTEST.tmp-", "DTEST.bak"})
        ASSERT_TRUE(m_dir->WriteFile(other, std::string("keep")));
    ASSERT_EQ(::mkdir(m_dir->PathOf("DTEST.tmp-folder").c_str(), 0755), 0);
    ASSERT_TRUE(LoadSettings());
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir->Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"DTEST", "DOTHER.tmp-a1B2c3", "DTEST.tmp-a1B2c3d", "DTEST.tmp-",
                                            "DTEST.bak", "DTEST.tmp-folder"}));
}

// One rewrite case: the real file's mode, and whether DTEST is a relative or absolute link to it.
struct LinkCase {
    const char* name;
    mode_t mode;    // of the real file
    bool link;      // the settings file is a symbolic link to it
    bool absolute;  // the link holds an absolute path
};
class SettingsRewrite : public SettingsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SettingsRewrite, GoesThroughALinkToItsTargetAndKeepsTheMode) {
    const LinkCase& c = GetParam();
    // The "real" folder is created in every case, so the temporary-file check below can list it
    // even without a link.
    std::filesystem::create_directory(m_dir->PathOf("real"));
    const std::string target = c.link ? m_dir->PathOf("real/settings.ini") : m_dir->PathOf("DTEST");
    {
        std::ofstream out(target, std::ios::binary);
        out << DefaultSettingsText();
    }
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    if (c.link) {
        // A relative link holds "real/settings.ini", which resolves against the folder that holds
        // DTEST.
        const std::string holds = c.absolute ? target : "real/settings.ini";
        ASSERT_EQ(::symlink(holds.c_str(), m_dir->PathOf("DTEST").c_str()), 0);
    }
    ASSERT_TRUE(LoadSettings());
    SetOption(OptionKey::SPEED, 42);

    struct stat linkStat, targetStat;
    ASSERT_EQ(::lstat(m_dir->PathOf("DTEST").c_str(), &linkStat), 0);
    // lstat looks at DTEST itself, so this checks the link was not replaced by a regular file.
    EXPECT_EQ(S_ISLNK(linkStat.st_mode), c.link) << "the link is still a link";
    ASSERT_EQ(::stat(target.c_str(), &targetStat), 0);
    EXPECT_TRUE(S_ISREG(targetStat.st_mode));
    // Masking with 07777 compares all permission bits, including setuid, setgid and sticky.
    EXPECT_EQ(targetStat.st_mode & 07777, c.mode);
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("SPEED=42\r\n"), std::string::npos) << "the target holds the change";
    // No temporary file is left beside the link or the target.
    for (const auto& folder : {m_dir->Path(), m_dir->PathOf("real")}) {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRewrite,
                         ::testing::Values(LinkCase{"PlainFileKeepsMode0600", 0600, false, false},
                                           LinkCase{"PlainFileKeepsMode0664", 0664, false, false},
                                           LinkCase{"RelativeLink", 0640, true, false},
                                           LinkCase{"AbsoluteLink", 0600, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The old text is still there after a TextFile opened for writing is destroyed without Close.
TEST_F(SettingsTest, AnAbandonedWriteLeavesTheOldFile) {
    WriteSettingsText("old text\r\n");
    {
        TextFile file;
        ASSERT_TRUE(file.Open("DTEST", TextFile::kWrite));
        ASSERT_TRUE(file.Write("[OPTION]\npartial"));
        // Dropped without Close, as when the program is killed in the middle of a write.
    }
    EXPECT_EQ(ReadSettingsText(), "old text\r\n");
}

// CR LF ends a line and comes back as one LF. A lone LF stays inside the line. With a limit of 3,
// two bytes come back. The last line without CR LF is returned as it is. End of file and a closed
// file both give no value.
TEST_F(SettingsTest, ReadLineFollowsTheCrLfRule) {
    ASSERT_TRUE(m_dir->WriteFile("lines", std::string("a\r\nb\nc\r\n\r\nlast")));
    TextFile file;
    ASSERT_TRUE(file.Open("lines", TextFile::kRead));
    EXPECT_EQ(file.ReadLine(64), "a\n");
    EXPECT_EQ(file.ReadLine(64), "b\nc\n");  // a lone LF does not end the line
    EXPECT_EQ(file.ReadLine(64), "\n");
    EXPECT_EQ(file.ReadLine(3), "la");  // max bytes reached: the line ends there
    EXPECT_EQ(file.ReadLine(64), "st");
    EXPECT_EQ(file.ReadLine(64), std::nullopt);
    file.Close();
    EXPECT_FALSE(file.ReadLine(64).has_value());
}

// 700 lines of "x\n" are 1400 bytes in and must come out as 2100 bytes, even where an LF falls at
// a buffer boundary.
TEST_F(SettingsTest, WriteTurnsLineFeedsIntoCrLfAcrossTheBuffer) {
    std::string text;
    for (int i = 0; i < 700; ++i)
        text += "x\n";  // crosses the 1024-byte buffer several times
    {
        TextFile file;
        ASSERT_TRUE(file.Open("out", TextFile::kWrite));
        ASSERT_TRUE(file.Write(text));
        ASSERT_TRUE(file.Close());
    }
    std::ifstream in(m_dir->PathOf("out"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string expected;
    for (int i = 0; i < 700; ++i)
        expected += "x\r\n";
    EXPECT_EQ(s.str(), expected);
}

}  // namespace
}  // namespace tsumugi::test
