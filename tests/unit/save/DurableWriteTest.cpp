// Replacing a file crash-safely: a process killed at any byte of the write leaves the old file (and a
// temporary file the next start removes), a write that fails for want of room or an I/O error reports
// it and leaves the old file with no temporary behind, and a completed write holds the new bytes.
#include "save/DurableWrite.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/TempDir.h"

namespace tsumugi {
namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return bytes;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DurableWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        m_path = m_dir.PathOf("SaveData.SAV");
        ASSERT_TRUE(m_dir.WriteFile("SaveData.SAV", m_old));
    }
    void TearDown() override { g_DurableWriteCall = nullptr; }

    test::TempDir m_dir;
    std::string m_path;
    const std::vector<uint8_t> m_old = Pattern(1000, 7);
    const std::vector<uint8_t> m_new = Pattern(3000, 99);
};

// The write is cut by ending the process after `cut` bytes of the new file have been written, in
// writes of at most 13 bytes so that the cut falls inside and between writes.
TEST_F(DurableWrite, AKillAtAnyByteLeavesTheOldFileOrTheNewOne) {
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < m_new.size(); cut += 11)
        cuts.push_back(cut);
    cuts.push_back(m_new.size());
    for (const size_t cut : cuts) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            size_t written = 0;
            g_DurableWriteCall = [&](int fd, const void* data, size_t count) -> ssize_t {
                const size_t room = std::min<size_t>({count, 13, cut - written});
                const ssize_t n = room == 0 ? 0 : ::write(fd, data, room);
                if (n > 0) written += static_cast<size_t>(n);
                if (written >= cut && cut < m_new.size()) ::_exit(0);
                return n;
            };
            ::_exit(ReplaceFileDurably(m_path, m_new).ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cut " << cut;

        const bool complete = cut == m_new.size();
        ASSERT_EQ(test::ReadFileBytes(m_path), complete ? m_new : m_old) << "cut " << cut;
        const auto removed = RemoveInterruptedWrites(m_dir.Path());
        EXPECT_EQ(removed.size(), complete ? 0u : 1u) << "cut " << cut;
        EXPECT_EQ(Names(m_dir.Path()), std::vector<std::string>{"SaveData.SAV"}) << "cut " << cut;
        ASSERT_EQ(test::ReadFileBytes(m_path), complete ? m_new : m_old) << "cut " << cut;
        if (complete) {
            ASSERT_TRUE(m_dir.WriteFile("SaveData.SAV", m_old));
        }
    }
}

TEST_F(DurableWrite, AFailedWriteReportsWhyAndChangesNothing) {
    struct Case {
        size_t failAt;  // bytes accepted before the failure
        int error;      // 0: the write makes no progress without an error
    };
    const Case cases[] = {{0, ENOSPC}, {1500, ENOSPC}, {2999, EIO}, {64, 0}};
    for (const Case& c : cases) {
        size_t written = 0;
        g_DurableWriteCall = [&](int fd, const void* data, size_t count) -> ssize_t {
            if (written >= c.failAt) {
                errno = c.error;
                return c.error ? -1 : 0;
            }
            const ssize_t n = ::write(fd, data, std::min(count, c.failAt - written));
            if (n > 0) written += static_cast<size_t>(n);
            return n;
        };
        const DurableWriteResult result = ReplaceFileDurably(m_path, m_new);
        EXPECT_FALSE(result.ok) << c.failAt;
        EXPECT_EQ(result.step, "write") << c.failAt;
        EXPECT_EQ(result.error, c.error ? c.error : ENOSPC) << c.failAt;
        EXPECT_EQ(test::ReadFileBytes(m_path), m_old) << c.failAt;
        EXPECT_EQ(Names(m_dir.Path()), std::vector<std::string>{"SaveData.SAV"}) << c.failAt;
    }
    g_DurableWriteCall = nullptr;
    EXPECT_TRUE(ReplaceFileDurably(m_path, m_new).ok);
    EXPECT_EQ(test::ReadFileBytes(m_path), m_new);
}

TEST_F(DurableWrite, AFolderThatCannotTakeTheFileIsReported) {
    const DurableWriteResult result = ReplaceFileDurably(m_dir.PathOf("missing/SaveData.SAV"), m_new);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.step, "create");
    EXPECT_EQ(result.error, ENOENT);
}

TEST_F(DurableWrite, OnlyLeftoverTemporaryFilesAreRemoved) {
    for (const char* name : {"f_mess.flg.tmp-a1B2c3", "SaveData.QSV.tmp-XXXXXX", "keep.tmp-short",
                             "keep.tmp-toolong7", ".tmp-abcdef"})
        ASSERT_TRUE(m_dir.WriteFile(name, "x"));
    std::filesystem::create_directory(m_dir.PathOf("folder.tmp-abcdef"));
    EXPECT_EQ(RemoveInterruptedWrites(m_dir.Path()),
              (std::vector<std::string>{"SaveData.QSV.tmp-XXXXXX", "f_mess.flg.tmp-a1B2c3"}));
    EXPECT_EQ(Names(m_dir.Path()),
              (std::vector<std::string>{".tmp-abcdef", "SaveData.SAV", "folder.tmp-abcdef", "keep.tmp-short",
                                        "keep.tmp-toolong7"}));
}

}  // namespace
}  // namespace tsumugi
