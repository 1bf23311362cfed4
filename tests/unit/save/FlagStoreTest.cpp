// The flag files as the engine reads and writes them: what it writes reads back at the next start
// (message 9 is bit 1 of byte 1), a missing, short or damaged file gives the flags its reading allows,
// a write cut short by a crash is cleaned up at the next start, and a failed write keeps the old file.
#include "save/FlagStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/GameDefinition.h"
#include "platform/Trace.h"
#include "save/DurableWrite.h"
#include "save/FlagFiles.h"
#include "save/GlobalFlags.h"
#include "save/ReadFlags.h"
#include "save/SaveFolder.h"
#include "save/SeenPictures.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

class FlagStore : public ::testing::Test {
  protected:
    void SetUp() override {
        SetSaveFolder(m_dir.Path());
        // The byte offsets checked in the first test put the first global-flag byte at 300, right
        // after these 300 picture bytes, so this count must match them.
        g_EventPictureCount = 300;
        ClearAll();
        // Trace lines are captured so FlagEvents can read what the loader and the savers reported.
        // Clearing them drops lines left by earlier tests.
        platform::trace::Capture(true);
        platform::trace::ClearLines();
    }
    // TearDown undoes every process-wide setting from SetUp and from the tests. A write hook left
    // in g_DurableWriteCall would make the next test's saves fail, and a save folder left set
    // would point at a directory this fixture no longer owns.
    void TearDown() override {
        platform::trace::Capture(false);
        platform::trace::ClearLines();
        g_DurableWriteCall = nullptr;
        SetSaveFolder("");
        ClearAll();
        g_EventPictureCount = 0;
    }
    static void ClearAll() {
        ResetReadFlags();
        ResetSeenPictures();
        ResetGlobalFlags();
    }
    // Every captured line is parsed as JSON, so a line that is not JSON makes
    // nlohmann::json::parse throw. Only events whose "ev" is "flags" are kept, in the order they
    // were traced.
    std::vector<nlohmann::json> FlagEvents() const {
        std::vector<nlohmann::json> events;
        for (const auto& line : platform::trace::Lines()) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == "flags") events.push_back(j);
        }
        return events;
    }

    test::TempDir m_dir;
};

TEST_F(FlagStore, WrittenFlagsReadBackAtTheNextStart) {
    g_SeenPictures[5] = SeenPictureBit(5);
    g_SeenPictures[299] = SeenPictureBit(299);
    ASSERT_TRUE(SetGlobalFlag(1));
    ASSERT_TRUE(SetGlobalFlag(86));
    ASSERT_TRUE(MarkMessageRead(9));
    // The two savers write two separate files, f_data.flg and f_mess.flg, and each is checked on
    // its own below.
    SaveDataFlags();
    SaveReadFlags();

    const Bytes mess = test::ReadFileBytes(m_dir.PathOf("f_mess.flg"));
    // The message file is written at its full table size even though only one bit is set.
    ASSERT_EQ(mess.size(), 10240u);
    EXPECT_EQ(mess[1], 0x02);
    EXPECT_EQ(mess[0], 0x00);
    const Bytes data = test::ReadFileBytes(m_dir.PathOf("f_data.flg"));
    ASSERT_EQ(data.size(), kDataFlagFileBytes);
    EXPECT_EQ(data[5] & 0x20, 0x20);    // picture 5: bit 5 of byte 5
    EXPECT_EQ(data[6] & 0x40, 0x00);    // picture 6 unseen
    EXPECT_EQ(data[300] & 0x01, 0x01);  // global flag 1: bit 0 of the first global byte
    EXPECT_EQ(data[385] & 0x02, 0x02);  // global flag 86: bit (85 mod 7) of the last one

    // Memory and trace are both emptied, so the flags can only come back from disk and only the
    // load's own events are counted.
    ClearAll();
    platform::trace::ClearLines();
    LoadFlagFiles();
    EXPECT_TRUE(IsPictureSeen(5));
    EXPECT_TRUE(IsPictureSeen(299));
    EXPECT_FALSE(IsPictureSeen(6));
    EXPECT_TRUE(IsGlobalFlagSet(1));
    EXPECT_TRUE(IsGlobalFlagSet(86));
    EXPECT_FALSE(IsGlobalFlagSet(2));
    EXPECT_TRUE(IsMessageRead(9));
    EXPECT_FALSE(IsMessageRead(8));
    const auto events = FlagEvents();
    // The data file is read before the message file, so the data file's event is first.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["file"], "f_data.flg");
    EXPECT_EQ(events[0]["op"], "read");
    // The counts are set flags: pictures 5 and 299, and global flags 1 and 86.
    EXPECT_EQ(events[0]["counts"], (nlohmann::json{{"pictures", 2}, {"global", 2}}));
    EXPECT_EQ(events[1]["file"], "f_mess.flg");
    EXPECT_EQ(events[1]["counts"], (nlohmann::json{{"messages", 1}}));
    // From now on a newly seen picture writes the data-flag file.
    ASSERT_TRUE(g_SeenPicturesChanged != nullptr);
    g_SeenPictures[6] = SeenPictureBit(6);
    // This calls the hook the load installed, as a newly seen picture would. The file on disk must
    // then show byte 6 with mask 0x40.
    g_SeenPicturesChanged();
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("f_data.flg"))[6] & 0x40, 0x40);
}

TEST_F(FlagStore, MissingShortAndDamagedFilesLoadAsTheirFlagsAllow) {
    struct Case {
        const char* label;
        std::optional<Bytes> data;
        std::optional<Bytes> mess;
        bool pictureFiveSeen;
        bool messageNineRead;
        const char* dataOp;
    };
    Bytes goodData(kDataFlagFileBytes);
    // Each byte is i × 37 + 11 (mod 256), so neighbouring bytes differ, unlike the all-0xFF file
    // that is refused. For byte 5 that gives 196 (0xC4), which lacks 0x20, so the OR below is what
    // marks picture 5 as seen.
    for (size_t i = 0; i < goodData.size(); ++i)
        goodData[i] = static_cast<uint8_t>(i * 37 + 11);
    goodData[5] |= SeenPictureBit(5);
    const Case cases[] = {
        {"both missing", std::nullopt, std::nullopt, false, false, "missing"},
        {"identical bytes", Bytes(kDataFlagFileBytes, 0xFF), Bytes{0x00, 0x02}, false, true, "refused"},
        {"good data, short messages", goodData, Bytes{0x00, 0x02}, true, true, "read"},
        {"data cut inside the pictures", Bytes(goodData.begin(), goodData.begin() + 6), std::nullopt, true,
         false, "read"},
    };
    // Both files are removed first, so each case sees only its own files. std::remove just reports
    // failure when a file is already gone.
    for (const Case& c : cases) {
        std::remove(m_dir.PathOf("f_data.flg").c_str());
        std::remove(m_dir.PathOf("f_mess.flg").c_str());
        if (c.data) {
            ASSERT_TRUE(m_dir.WriteFile("f_data.flg", *c.data));
        }
        if (c.mess) {
            ASSERT_TRUE(m_dir.WriteFile("f_mess.flg", *c.mess));
        }
        // Flags left from before must not survive a load.
        g_SeenPictures[7] = SeenPictureBit(7);
        // Byte 100 holds messages 800 to 807, so message 800 checked below must be cleared by the
        // load whatever the case.
        g_ReadFlags[100] = 0xFF;
        platform::trace::ClearLines();
        LoadFlagFiles();
        EXPECT_EQ(IsPictureSeen(5), c.pictureFiveSeen) << c.label;
        EXPECT_FALSE(IsPictureSeen(7)) << c.label;
        EXPECT_EQ(IsMessageRead(9), c.messageNineRead) << c.label;
        EXPECT_FALSE(IsMessageRead(800)) << c.label;
        const auto events = FlagEvents();
        ASSERT_FALSE(events.empty()) << c.label;
        // The first flag event belongs to the data file, and its op tells "missing", "refused" and
        // "read" apart. A two-byte message file still reads message 9, as the second and third
        // cases expect.
        EXPECT_EQ(events[0]["op"], c.dataOp) << c.label;
    }
}

TEST_F(FlagStore, AWriteCutShortIsCleanedUpAtTheNextStart) {
    ASSERT_TRUE(MarkMessageRead(9));
    SaveReadFlags();
    // The name follows the temporary pattern that RemoveInterruptedWrites accepts: a base name,
    // ".tmp-" and six characters. Its 300 bytes of 0xEE stand for a write cut off before the
    // rename.
    ASSERT_TRUE(m_dir.WriteFile("f_mess.flg.tmp-Ab12Cd", Bytes(300, 0xEE)));
    ClearAll();
    platform::trace::ClearLines();
    LoadFlagFiles();
    EXPECT_TRUE(IsMessageRead(9));
    // An ifstream that cannot open the path means the leftover was deleted.
    EXPECT_FALSE(std::ifstream(m_dir.PathOf("f_mess.flg.tmp-Ab12Cd")).good());
    const auto events = FlagEvents();
    ASSERT_FALSE(events.empty());
    // The recovery is reported before either file is read, so it comes first.
    EXPECT_EQ(events[0]["op"], "recovered");
    EXPECT_EQ(events[0]["removed"], "f_mess.flg.tmp-Ab12Cd");
}

TEST_F(FlagStore, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(MarkMessageRead(9));
    SaveReadFlags();
    const Bytes before = test::ReadFileBytes(m_dir.PathOf("f_mess.flg"));
    for (const int error : {ENOSPC, EIO}) {
        // Every write call fails at once with the chosen errno, so the save never gets past its
        // first write.
        g_DurableWriteCall = [error](int, const void*, size_t) -> ssize_t {
            errno = error;
            return -1;
        };
        ASSERT_TRUE(MarkMessageRead(10));
        platform::trace::ClearLines();
        SaveReadFlags();
        // The file on disk keeps only message 9, since the failed save with message 10 changed
        // nothing.
        EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("f_mess.flg")), before) << error;
        const auto events = FlagEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["op"], "failed");
        // The error text must contain the system's message for the errno, so the trace tells a
        // full disk from an I/O error.
        EXPECT_NE(events[0]["error"].get<std::string>().find(std::strerror(error)), std::string::npos);
        // Message 10 is byte 1, mask 0x04. Clearing it lets the next round's MarkMessageRead(10)
        // report a new flag again.
        g_ReadFlags[1] &= static_cast<uint8_t>(~0x04);
    }
}

}  // namespace
}  // namespace tsumugi
