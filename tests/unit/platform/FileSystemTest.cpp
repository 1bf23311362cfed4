// Engine paths: separators, case-insensitive components, refused names and atomic replacement.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/ShiftJis.h"
#include "support/TempDir.h"

namespace tsumugi::platform {
namespace {

using test::TempDir;

// The tests below create and resolve relative paths such as "Cg" and "data.bin", and they expect
// "." to hold only their own files, so they rely on this TempDir being entered.
class FileSystemTest : public ::testing::Test {
  protected:
    TempDir m_dir{TempDir::Enter::Yes};
};

// Resolve takes an engine path with backslashes in any case and returns the existing host path
// with its on-disk case. A leading ".\" is dropped, and a doubled backslash acts as one separator.
TEST_F(FileSystemTest, ResolvesComponentsIgnoringCase) {
    ASSERT_EQ(::mkdir("Cg", 0755), 0);
    ASSERT_TRUE(m_dir.WriteFile("Cg/Ev.cgf", "x"));
    ASSERT_TRUE(m_dir.WriteFile("ms.mhu", "x"));
    struct Case {
        const char* enginePath;
        const char* host;
    };
    for (const Case& c :
         {Case{"CG\\EV.CGF", "Cg/Ev.cgf"}, Case{"cg/ev.CGF", "Cg/Ev.cgf"}, Case{"MS.MHU", "ms.mhu"},
          Case{".\\ms.mhu", "ms.mhu"}, Case{"CG\\\\EV.CGF", "Cg/Ev.cgf"}}) {
        SCOPED_TRACE(c.enginePath);
        auto resolved = fs::Resolve(c.enginePath);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, c.host);
    }
    EXPECT_FALSE(fs::Resolve("CG\\MISSING.CGF").has_value());
    EXPECT_TRUE(fs::IsDirectory("cg"));
    EXPECT_EQ(fs::FileSize("cg\\ev.cgf"), 1u);
    // "." resolves to the game folder, but ResolveForWrite refuses it as a target.
    EXPECT_EQ(fs::Resolve("."), ".") << "the game folder itself";
    EXPECT_FALSE(fs::ResolveForWrite(".").has_value());
}

TEST_F(FileSystemTest, RefusesNamesThatLeaveTheGameFolder) {
    // Parent steps, absolute host paths, a leading backslash, drive letters and the empty string
    // are refused. So is "a\..", even though it ends back inside the folder.
    for (const char* bad :
         {"..\\secret", "CG\\..\\..\\x", "/etc/passwd", "\\root", "C:\\x", "E:", "", "a\\..", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fs::Resolve(bad).has_value());
        EXPECT_FALSE(fs::ResolveForWrite(bad).has_value());
    }
}

TEST_F(FileSystemTest, ShiftJisNamesMeetUtf8HostNames) {
    ASSERT_TRUE(m_dir.WriteFile("表示.txt", "x"));
    // "表" is 0x95 0x5C in Shift-JIS: its trail byte is a backslash that must not split the name.
    const std::string sjis = Utf8ToSjis("表示.txt");
    // This guards that the name really has a backslash trail byte, so the test exercises the
    // splitting case.
    ASSERT_EQ(sjis.substr(0, 2), "\x95\x5C");
    auto resolved = fs::Resolve(sjis);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, "表示.txt");
}

TEST_F(FileSystemTest, NewFilesKeepTheCaseAskedForInsideExistingFolders) {
    ASSERT_EQ(::mkdir("save", 0755), 0);
    auto path = fs::ResolveForWrite("SAVE\\SaveData.SAV");
    ASSERT_TRUE(path.has_value());
    // Only the existing folder takes its case from disk ("save"); the new file keeps the case it
    // was asked for.
    EXPECT_EQ(*path, "save/SaveData.SAV");
    EXPECT_TRUE(fs::MakeDirectory("BMP"));
    EXPECT_TRUE(fs::IsDirectory("bmp"));
    // A second MakeDirectory succeeds because the lookup finds the existing folder regardless of
    // case.
    EXPECT_TRUE(fs::MakeDirectory("bmp")) << "an existing folder in another case is fine";
}

TEST_F(FileSystemTest, AtomicWriteReplacesAndReadRespectsItsLimit) {
    const std::vector<uint8_t> first = {1, 2, 3};
    const std::vector<uint8_t> second(1000, 7);
    ASSERT_TRUE(fs::WriteFileAtomic("data.bin", first));
    // The lookup ignores case, so "DATA.BIN" replaces data.bin instead of creating a second file.
    ASSERT_TRUE(fs::WriteFileAtomic("DATA.BIN", second));
    std::vector<uint8_t> got;
    ASSERT_TRUE(fs::ReadFile("data.bin", got));
    EXPECT_EQ(got, second);
    // The file holds 1000 bytes, which is over the 999 limit, so the read fails and leaves got
    // empty.
    EXPECT_FALSE(fs::ReadFile("data.bin", got, 999));
    EXPECT_TRUE(got.empty());
    // A single entry shows both that there is no second-case copy and that there is no leftover
    // temporary file.
    EXPECT_EQ(fs::ListDirectory(".").size(), 1u) << "no temporary file left behind";
}

TEST(InstanceLock, HeldUntilReleased) {
    const std::string name = "TSUMUGI lock test/\x82\xa0";
    EXPECT_FALSE(InstanceLock::IsHeld(name));
    {
        InstanceLock lock;
        ASSERT_TRUE(lock.Acquire(name));
        EXPECT_TRUE(InstanceLock::IsHeld(name));
        InstanceLock second;
        // A second lock object is refused while the first holds the name; leaving the scope
        // releases the first lock.
        EXPECT_FALSE(second.Acquire(name));
    }
    EXPECT_FALSE(InstanceLock::IsHeld(name));
    const std::string path = InstanceLock::PathFor(name);
    EXPECT_EQ(path.find(' '), std::string::npos);
    // Spaces, the slash and high bytes are percent-escaped in lowercase hex between the "tsumugi-"
    // prefix and ".lock".
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "tsumugi-TSUMUGI%20lock%20test%2f%82%a0.lock");
}

TEST(InstanceLock, LongNamesMakeShortDistinctFileNames) {
    // The two names differ only in their last character, so a plain truncation would make them
    // collide.
    const std::string a = std::string(300, 'A'), b = std::string(299, 'A') + "B";
    const std::string fileA = InstanceLock::FileName(a), fileB = InstanceLock::FileName(b);
    EXPECT_LE(fileA.size(), 100u);
    EXPECT_NE(fileA, fileB) << "names that differ only at the end";
    EXPECT_EQ(fileA.rfind("tsumugi-AAAA", 0), 0u);
    // 300 high bytes would escape to 900 characters, yet the file name is as long as for 300
    // letters, so the length is capped whatever the escaping.
    EXPECT_EQ(InstanceLock::FileName(std::string(300, '\x82')).size(), fileA.size());
    // Short names keep their readable form.
    EXPECT_EQ(InstanceLock::FileName("GAME_1"), "tsumugi-GAME_1.lock");
}

TEST(InstanceLock, FallsBackToTheNextFolderWhereItIsSeenHeld) {
    test::TempDir root;
    const std::string usable = root.PathOf("usable");
    ASSERT_EQ(::mkdir(usable.c_str(), 0755), 0);
    ASSERT_TRUE(root.WriteFile("file", std::string("x")));
    // The folders are tried in order: a missing folder, then a regular file, and the lock lands in
    // the third.
    const std::vector<std::string> folders = {root.PathOf("missing"), root.PathOf("file"), usable};
    const std::string name = "TSUMUGI fallback test";
    InstanceLock lock;
    const InstanceLock::Result got = lock.TryAcquire(name, folders);
    ASSERT_EQ(got.outcome, InstanceLock::Outcome::Acquired) << got.why;
    EXPECT_EQ(got.path, usable + "/" + InstanceLock::FileName(name));
    EXPECT_TRUE(InstanceLock::IsHeld(name, folders));
    InstanceLock second;
    EXPECT_EQ(second.TryAcquire(name, folders).outcome, InstanceLock::Outcome::HeldElsewhere);
    lock.Release();
    EXPECT_FALSE(InstanceLock::IsHeld(name, folders));

    // With no usable folder the outcome is Unavailable, and why names each folder that was tried.
    const InstanceLock::Result none = second.TryAcquire(name, {root.PathOf("missing"), root.PathOf("file")});
    EXPECT_EQ(none.outcome, InstanceLock::Outcome::Unavailable);
    EXPECT_NE(none.why.find(root.PathOf("missing")), std::string::npos) << none.why;
    EXPECT_NE(none.why.find(root.PathOf("file")), std::string::npos) << none.why;
    EXPECT_FALSE(second.Held());
}

TEST(ShiftJis, ConvertsBothWaysAndSurvivesBadBytes) {
    EXPECT_EQ(SjisToUtf8("\x82\xa0\x8a\xbf"), "あ漢");
    EXPECT_EQ(Utf8ToSjis("ＭＳ ゴシック"), "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    // A lead byte with no trail byte, and a stray byte, each become U+FFFD (EF BF BD) in UTF-8.
    EXPECT_EQ(SjisToUtf8("A\x82"), "A\xEF\xBF\xBD") << "a lead byte cut off at the end";
    EXPECT_EQ(SjisToUtf8("\xA0Z"), "\xEF\xBF\xBDZ");
    // Invalid UTF-8 becomes '?' in the lenient conversion, while the strict one returns no value
    // for a character it cannot map.
    EXPECT_EQ(Utf8ToSjis("a\xFFz"), "a?z");
    EXPECT_FALSE(Utf8ToSjisStrict("€").has_value());
    EXPECT_EQ(Utf8ToSjisStrict("テスト"), Utf8ToSjis("テスト"));
}

}  // namespace
}  // namespace tsumugi::platform
