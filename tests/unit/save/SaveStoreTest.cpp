// The save files on disk: what reading makes of missing, empty, foreign, damaged and oversized files;
// a first save creating 200 slots; the quick-save file rolling at ten; a foreign file moved to the first
// free SaveData_%03d.SAV; deleting one quick save; and a quick save killed at any byte or failing for want of
// room losing nothing.
#include "save/SaveStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "save/SaveFolder.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// A small record keeps the files small. A full slot file is 4 + 200 × 64 = 12804 bytes.
constexpr size_t kRecord = 64;

// The bytes run mark, mark + 1, and so on, wrapping at 256. Different marks give different
// records, so a record's position in a file shows which save it was.
Bytes Record(uint8_t mark) {
    Bytes record(kRecord);
    for (size_t i = 0; i < kRecord; ++i)
        record[i] = static_cast<uint8_t>(mark + i);
    return record;
}

// The header is followed by one record per mark, then extra zero bytes. Any extra that is not a
// multiple of 64 leaves the file cut inside a record.
Bytes FileOf(std::string_view header, std::initializer_list<uint8_t> marks, size_t extra = 0) {
    Bytes file(header.begin(), header.end());
    for (uint8_t mark : marks) {
        const Bytes r = Record(mark);
        file.insert(file.end(), r.begin(), r.end());
    }
    file.resize(file.size() + extra, 0);
    return file;
}

// The save folder is process-wide, so it is pointed at this test's directory and cleared with the
// write hook afterwards.
class SaveStore : public ::testing::Test {
  protected:
    void SetUp() override { SetSaveFolder(m_dir.Path()); }
    void TearDown() override {
        g_DurableWriteCall = nullptr;
        SetSaveFolder("");
    }
    const SaveFileShape m_shape = SaveFileShapeOf("TSDM", 4, kRecord);
    test::TempDir m_dir;
};

TEST_F(SaveStore, ReadingTellsUsableFilesFromTheOthers) {
    Bytes fullSlots = FileOf("TSDM", {});
    fullSlots.resize(4 + 200 * kRecord, 0);
    std::copy_n(Record(9).begin(), kRecord, fullSlots.begin() + 4 + 7 * kRecord);
    // One more record makes 201. That reads as Unreadable rather than Damaged, since the file ends
    // on a record boundary.
    Bytes oversized = fullSlots;
    oversized.resize(oversized.size() + kRecord);
    struct Case {
        const char* label;
        SaveFileKind kind;
        std::optional<Bytes> file;
        SaveFileState state;
        size_t records;
    };
    const Case cases[] = {
        {"no slot file", SaveFileKind::Slots, std::nullopt, SaveFileState::Missing, 0},
        {"empty slot file", SaveFileKind::Slots, Bytes{}, SaveFileState::Ready, 0},
        {"200 slots", SaveFileKind::Slots, fullSlots, SaveFileState::Ready, 200},
        {"another game's slots", SaveFileKind::Slots, FileOf("XXXX", {1}), SaveFileState::Foreign, 0},
        {"cut inside a slot", SaveFileKind::Slots, FileOf("TSDM", {1, 2}, 5), SaveFileState::Damaged, 0},
        {"more than 200 slots", SaveFileKind::Slots, oversized, SaveFileState::Unreadable, 0},
        {"three quick saves", SaveFileKind::QuickSaves, FileOf("TSDM", {1, 2, 3}), SaveFileState::Ready, 3},
        {"quick saves cut", SaveFileKind::QuickSaves, FileOf("TSDM", {1}, 1), SaveFileState::Damaged, 0},
        {"short header", SaveFileKind::QuickSaves, Bytes{'T', 'S'}, SaveFileState::Foreign, 0},
    };
    // Each case deletes the file its kind uses before writing its own, so no case sees the last
    // one's file.
    for (const Case& c : cases) {
        const char* name = c.kind == SaveFileKind::Slots ? "SaveData.SAV" : "SaveData.QSV";
        std::remove(m_dir.PathOf(name).c_str());
        if (c.file) {
            ASSERT_TRUE(m_dir.WriteFile(name, *c.file));
        }
        const SaveFileRead read = ReadSaveFile(m_shape, c.kind);
        EXPECT_EQ(read.state, c.state) << c.label;
        EXPECT_EQ(read.records, c.records) << c.label;
        // Only Ready and Missing come with an empty problem text. Every other state must explain
        // itself, and must give no records.
        const bool usable = c.state == SaveFileState::Ready || c.state == SaveFileState::Missing;
        EXPECT_EQ(read.problem.empty(), usable) << c.label << ": " << read.problem;
        if (!usable) {
            EXPECT_TRUE(RecordOf(read, m_shape, 0).empty()) << c.label;
        }
    }
    const SaveFileRead slots = [&] {
        std::remove(m_dir.PathOf("SaveData.SAV").c_str());
        EXPECT_TRUE(m_dir.WriteFile("SaveData.SAV", fullSlots));
        return ReadSaveFile(m_shape, SaveFileKind::Slots);
    }();
    const auto seventh = RecordOf(slots, m_shape, 7);
    EXPECT_EQ(Bytes(seventh.begin(), seventh.end()), Record(9));
}

TEST_F(SaveStore, AFirstSaveCreatesTwoHundredSlots) {
    // With no slot file yet, one save writes the whole 200-slot file, zeros everywhere but slot 5.
    const SaveWriteResult result = WriteSlotRecord(m_shape, 5, Record(40));
    ASSERT_TRUE(result.ok) << result.problem;
    const Bytes file = test::ReadFileBytes(m_dir.PathOf("SaveData.SAV"));
    ASSERT_EQ(file.size(), 4 + 200 * kRecord);
    EXPECT_EQ(result.bytes, file.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TSDM");
    for (size_t slot = 0; slot < 200; ++slot) {
        const Bytes record(file.begin() + 4 + slot * kRecord, file.begin() + 4 + (slot + 1) * kRecord);
        EXPECT_EQ(record, slot == 5 ? Record(40) : Bytes(kRecord, 0)) << slot;
    }
    EXPECT_FALSE(WriteSlotRecord(m_shape, 200, Record(1)).ok);
    EXPECT_FALSE(WriteSlotRecord(m_shape, 0, Bytes(kRecord - 1)).ok);
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.SAV")), file);
}

TEST_F(SaveStore, TheQuickSaveFileKeepsTheTenNewest) {
    // Eleven appends to a file that keeps ten drop the oldest, record 1. The rest stay oldest
    // first.
    for (uint8_t n = 1; n <= 11; ++n)
        ASSERT_TRUE(AppendQuickSave(m_shape, Record(n)).ok) << int{n};
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")),
              FileOf("TSDM", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(SaveStore, DeletingAQuickSaveKeepsTheOthersInOrderAndTheLastRemovesTheFile) {
    struct Case {
        const char* label;
        std::optional<Bytes> file;
        size_t index;
        bool ok;
        std::optional<Bytes> after;  // nullopt: no file
    };
    // When a delete fails, the file stays exactly as it was, damaged bytes included. A missing
    // file is not created.
    const Case cases[] = {
        {"the middle one", FileOf("TSDM", {1, 2, 3}), 1, true, FileOf("TSDM", {1, 3})},
        {"the newest", FileOf("TSDM", {1, 2, 3}), 2, true, FileOf("TSDM", {1, 2})},
        {"the only one", FileOf("TSDM", {7}), 0, true, std::nullopt},
        {"one past the end", FileOf("TSDM", {1, 2}), 2, false, FileOf("TSDM", {1, 2})},
        {"a damaged file", FileOf("TSDM", {1, 2}, 3), 0, false, FileOf("TSDM", {1, 2}, 3)},
        {"no file", std::nullopt, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(m_dir.PathOf("SaveData.QSV").c_str());
        if (c.file) {
            ASSERT_TRUE(m_dir.WriteFile("SaveData.QSV", *c.file));
        }
        EXPECT_EQ(DeleteQuickSave(m_shape, c.index).ok, c.ok);
        // The existence check uses access with F_OK, so a removed file is told apart from an empty
        // one.
        const bool exists = ::access(m_dir.PathOf("SaveData.QSV").c_str(), F_OK) == 0;
        ASSERT_EQ(exists, c.after.has_value());
        if (c.after) {
            EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")), *c.after);
        }
    }
}

TEST_F(SaveStore, DamagedAndForeignFilesAreNeverWrittenOver) {
    // A slot file cut three bytes into a record and a quick-save file with another header are both
    // refused. Neither is rewritten.
    const Bytes damaged = FileOf("TSDM", {1, 2}, 3);
    ASSERT_TRUE(m_dir.WriteFile("SaveData.SAV", damaged));
    ASSERT_TRUE(m_dir.WriteFile("SaveData.QSV", FileOf("XXXX", {1})));
    EXPECT_FALSE(WriteSlotRecord(m_shape, 0, Record(5)).ok);
    EXPECT_FALSE(AppendQuickSave(m_shape, Record(5)).ok);
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.SAV")), damaged);
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")), FileOf("XXXX", {1}));
}

TEST_F(SaveStore, AForeignFileMovesToTheFirstFreeNumber) {
    const Bytes foreign = FileOf("XXXX", {1, 2});
    ASSERT_TRUE(m_dir.WriteFile("SaveData.SAV", foreign));
    ASSERT_TRUE(m_dir.WriteFile("SaveData_000.SAV", "taken"));
    ASSERT_TRUE(m_dir.WriteFile("SaveData_001.SAV", "taken"));
    // The first two numbers are taken, so the file goes to number 002. The returned name is given
    // as "SAVE\" plus the file name, whatever the real folder is called.
    EXPECT_EQ(MoveSaveFileAside(), "SAVE\\SaveData_002.SAV");
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData_002.SAV")), foreign);
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData_001.SAV")), Bytes({'t', 'a', 'k', 'e', 'n'}));
    // The slot file is gone after the move, so the next save starts a fresh one.
    EXPECT_EQ(ReadSaveFile(m_shape, SaveFileKind::Slots).state, SaveFileState::Missing);
    EXPECT_TRUE(WriteSlotRecord(m_shape, 0, Record(3)).ok);
}

// Ten quick saves are kept and an eleventh comes: the whole file is rewritten.  The process is ended
// after every third byte of that write; each time the file must be the ten old saves, whole.
TEST_F(SaveStore, AQuickSaveKilledAtAnyByteLosesNothing) {
    Bytes ten = FileOf("TSDM", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const Bytes rolled = FileOf("TSDM", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // rolled is 4 + 10 × 64 = 644 bytes. Cuts run 0, 3, … 642, so every cut ends the child before
    // the last byte is written.
    for (size_t cut = 0; cut <= rolled.size(); cut += 3) {
        ASSERT_TRUE(m_dir.WriteFile("SaveData.QSV", ten));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            size_t written = 0;
            // Writes are held to the bytes left before the cut, and the child ends as soon as the
            // cut is reached. At cut 0 the first call writes nothing and exits.
            g_DurableWriteCall = [&](int fd, const void* data, size_t count) -> ssize_t {
                const size_t room = std::min(count, cut - written);
                const ssize_t n = room == 0 ? 0 : ::write(fd, data, room);
                if (n > 0) written += static_cast<size_t>(n);
                // _exit skips destructors and the test framework's teardown in the child, so only
                // the parent's fixture cleans up. Exit status 0 means the cut was reached.
                if (written >= cut) ::_exit(0);
                return n;
            };
            // If the save returns without reaching the cut, status 1 makes the parent's check
            // fail.
            AppendQuickSave(m_shape, Record(11));
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cut " << cut;
        ASSERT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")), ten) << "cut " << cut;
        const SaveFileRead after = ReadSaveFile(m_shape, SaveFileKind::QuickSaves);
        ASSERT_EQ(after.state, SaveFileState::Ready) << "cut " << cut;
        // Each cut leaves exactly one temporary file. Removing it also keeps the folder clear for
        // the next cut.
        ASSERT_EQ(RemoveInterruptedWrites(m_dir.Path()).size(), 1u) << "cut " << cut;
    }
    ASSERT_TRUE(AppendQuickSave(m_shape, Record(11)).ok);
    EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")), rolled);
}

TEST_F(SaveStore, AFullDiskOrAnIoErrorKeepsEverySave) {
    const Bytes three = FileOf("TSDM", {1, 2, 3});
    ASSERT_TRUE(m_dir.WriteFile("SaveData.QSV", three));
    ASSERT_TRUE(WriteSlotRecord(m_shape, 2, Record(50)).ok);
    const Bytes slots = test::ReadFileBytes(m_dir.PathOf("SaveData.SAV"));
    for (const int error : {ENOSPC, EIO}) {
        // A request over 100 bytes gets 100 written, and any request of 100 bytes or fewer fails
        // with the chosen errno. Each save therefore fails part way, after some bytes are on disk.
        g_DurableWriteCall = [error](int fd, const void* data, size_t count) -> ssize_t {
            if (count > 100) return ::write(fd, data, 100);
            errno = error;
            return -1;
        };
        const SaveWriteResult quick = AppendQuickSave(m_shape, Record(4));
        EXPECT_FALSE(quick.ok);
        // The problem text carries the system's message for the errno.
        EXPECT_NE(quick.problem.find(std::strerror(error)), std::string::npos) << quick.problem;
        EXPECT_FALSE(WriteSlotRecord(m_shape, 3, Record(60)).ok);
        EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.QSV")), three);
        EXPECT_EQ(test::ReadFileBytes(m_dir.PathOf("SaveData.SAV")), slots);
        // A failed write leaves no temporary file behind, unlike the killed writes above.
        EXPECT_TRUE(RemoveInterruptedWrites(m_dir.Path()).empty());
    }
}

}  // namespace
}  // namespace tsumugi
