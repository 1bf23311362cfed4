// The save record layout, the save files' shape and the picture/global flag file, as the engine reads
// them: offsets from the record table, files checked for header and record count, flag images written
// and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "save/FlagFiles.h"
#include "save/GlobalFlags.h"
#include "save/SaveFile.h"
#include "save/SaveRecordLayout.h"
#include "save/SeenPictures.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// One row gives a field's expected byte offset and width inside a save record.
struct FieldOffsetCase {
    SaveField field;
    size_t offset;
    size_t width;
};

class SaveRecordOffsets : public testing::TestWithParam<FieldOffsetCase> {};

// The offsets are those of the record table summed by hand, so a wrong width anywhere before a field
// moves it and fails here.
TEST_P(SaveRecordOffsets, FieldSitsWhereTheRecordTablePutsIt) {
    const FieldOffsetCase& c = GetParam();
    // Neighbouring rows check each other. Comment at 69130 plus width 24 gives 69154, where
    // SceneTitle starts, and Variables at 69320 plus 2048 gives 71368 for CallStack. Fields
    // between listed rows are covered only through the later offsets.
    EXPECT_EQ(SaveFieldOffset(c.field), c.offset);
    EXPECT_EQ(SaveFieldWidth(c.field), c.width);
}

INSTANTIATE_TEST_SUITE_P(Fields, SaveRecordOffsets,
                         testing::Values(FieldOffsetCase{SaveField::Year, 69120, 2},
                                         FieldOffsetCase{SaveField::Comment, 69130, 24},
                                         FieldOffsetCase{SaveField::SceneTitle, 69154, 128},
                                         FieldOffsetCase{SaveField::Variables, 69320, 2048},
                                         FieldOffsetCase{SaveField::CallStack, 71368, 512},
                                         FieldOffsetCase{SaveField::ResumePosition, 71885, 4},
                                         FieldOffsetCase{SaveField::MessageNumber, 71905, 4},
                                         FieldOffsetCase{SaveField::SeNumber, 71919, 4},
                                         FieldOffsetCase{SaveField::MusicTrack, 71923, 4},
                                         FieldOffsetCase{SaveField::MessageText, 71980, 384},
                                         FieldOffsetCase{SaveField::Layers, 72371, 1520},
                                         FieldOffsetCase{SaveField::OverlayName, 153991, 260},
                                         FieldOffsetCase{SaveField::LastVoiceArchive, 154259, 4},
                                         FieldOffsetCase{SaveField::LastVoiceOffset, 154263, 4},
                                         FieldOffsetCase{SaveField::BattleStatistics, 155847, 360},
                                         FieldOffsetCase{SaveField::BattleDamage, 156207, 36}));

// Writes value low byte first, stopping at the field's width or at four bytes. Year has width 2,
// so 2026 (0x07EA) goes in as 0xEA then 0x07.
void Put(Bytes& record, SaveField field, uint32_t value) {
    for (size_t i = 0; i < SaveFieldWidth(field) && i < 4; ++i)
        record[SaveFieldOffset(field) + i] = static_cast<uint8_t>(value >> (8 * i));
}
// No NUL is written. The record is all zeros, so a shorter text ends at the next zero byte, and
// the text must fit its field.
void PutText(Bytes& record, SaveField field, const std::string& text) {
    std::memcpy(record.data() + SaveFieldOffset(field), text.data(), text.size());
}

TEST(SaveRecordView, ReadsNumbersTextsAndVariables) {
    Bytes record(kSaveRecordBytes, 0);
    SaveRecordView view(record);
    // An all-zero record counts as an empty slot.
    EXPECT_TRUE(view.IsEmpty());
    Put(record, SaveField::Year, 2026);
    Put(record, SaveField::Month, 12);
    Put(record, SaveField::MusicTrack, 7);
    // All 32 bits set read back as -1 through Signed, since the four bytes are taken as a
    // two's-complement number.
    Put(record, SaveField::MusicLoops, 0xFFFFFFFFu);
    PutText(record, SaveField::SceneTitle, "SCENE 3");
    // A comment that fills its field has no NUL: the text stops at the field's end.
    PutText(record, SaveField::Comment, std::string(24, 'c'));
    // Variable 1023 is two bytes at offset 2 × 1023, low byte first, so 0x34 then 0x12 read as
    // 0x1234. Variables' 2048 bytes hold 1024 variables, so 1024 is past the end and reads 0.
    record[SaveFieldOffset(SaveField::Variables) + 2 * 1023] = 0x34;
    record[SaveFieldOffset(SaveField::Variables) + 2 * 1023 + 1] = 0x12;
    EXPECT_FALSE(view.IsEmpty());
    EXPECT_EQ(view.Unsigned(SaveField::Year), 2026u);
    EXPECT_EQ(view.Signed(SaveField::MusicTrack), 7);
    EXPECT_EQ(view.Signed(SaveField::MusicLoops), -1);
    EXPECT_EQ(view.Text(SaveField::SceneTitle), "SCENE 3");
    EXPECT_EQ(view.Text(SaveField::Comment), std::string(24, 'c'));
    EXPECT_EQ(view.Variable(1023), 0x1234);
    EXPECT_EQ(view.Variable(1024), 0);  // outside the table
}

// Each case writes header, then records × 100 zero bytes, then extraBytes more. It expects either
// success or a problem text containing problemHas.
struct SaveFileCase {
    const char* label;
    SaveFileKind kind;
    std::string header;
    size_t records;
    size_t extraBytes;
    bool ok;
    const char* problemHas;
};

class SaveFileShapes : public testing::TestWithParam<SaveFileCase> {};

TEST_P(SaveFileShapes, AreAcceptedOnlyWhenTheEngineCanUseThem) {
    const SaveFileCase& c = GetParam();
    // The shape has a 4-byte header "TSMG" and 100-byte records, so 200 slots make 20004 bytes.
    const SaveFileShape shape = SaveFileShapeOf("TSMG", 4, 100);
    Bytes file(c.header.begin(), c.header.end());
    file.resize(file.size() + c.records * 100 + c.extraBytes, 0);
    const SaveFileCheck check = CheckSaveFile(file, shape, c.kind);
    EXPECT_EQ(check.ok, c.ok) << check.problem;
    if (!c.ok) {
        EXPECT_NE(check.problem.find(c.problemHas), std::string::npos) << check.problem;
        return;
    }
    EXPECT_EQ(check.records, c.records);
    // The last record, index records − 1, must be a whole 100 bytes, and the index one past it
    // must come back empty.
    if (c.records > 0) {
        EXPECT_EQ(SaveFileRecord(file, shape, c.records - 1).size(), 100u);
    }
    EXPECT_TRUE(SaveFileRecord(file, shape, c.records).empty());
}

// A slot file must be empty (zero bytes, not even a header) or hold exactly 200 records. 199
// records are refused with the count in the text, and 50 extra bytes after them are refused as a
// cut record. A quick-save file may hold 0 to 10 records, and 11 is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveFileShapes,
    testing::Values(SaveFileCase{"EmptySlotFile", SaveFileKind::Slots, "", 0, 0, true, ""},
                    SaveFileCase{"FullSlotFile", SaveFileKind::Slots, "TSMG", 200, 0, true, ""},
                    SaveFileCase{"ForeignHeader", SaveFileKind::Slots, "XXXX", 200, 0, false, "header"},
                    SaveFileCase{"CutRecord", SaveFileKind::Slots, "TSMG", 199, 50, false, "inside a record"},
                    SaveFileCase{"MissingSlots", SaveFileKind::Slots, "TSMG", 199, 0, false, "199"},
                    SaveFileCase{"NoQuickSaves", SaveFileKind::QuickSaves, "TSMG", 0, 0, true, ""},
                    SaveFileCase{"TenQuickSaves", SaveFileKind::QuickSaves, "TSMG", 10, 0, true, ""},
                    SaveFileCase{"ElevenQuickSaves", SaveFileKind::QuickSaves, "TSMG", 11, 0, false, "11"},
                    SaveFileCase{"HeaderCut", SaveFileKind::QuickSaves, "TS", 0, 0, false, "header"}),
    [](const auto& info) { return std::string(info.param.label); });

// The identification is cut or NUL-padded to the given length, and a negative length gives an
// empty header.
TEST(SaveFileShape, HeaderIsTheIdentificationCutOrPaddedToItsLength) {
    EXPECT_EQ(SaveFileShapeOf("TSMGXX", 4, 10).header, "TSMG");
    EXPECT_EQ(SaveFileShapeOf("TS", 4, 10).header, std::string("TS\0\0", 4));
    EXPECT_EQ(SaveFileShapeOf("TS", -3, 10).header, "");
    const SaveFileShape noSize = SaveFileShapeOf("TS", 2, 0);
    // A shape with zero-byte records refuses even a file whose header matches.
    EXPECT_FALSE(CheckSaveFile(Bytes{'T', 'S'}, noSize, SaveFileKind::QuickSaves).ok);
    EXPECT_EQ(MaxSaveFileBytes(SaveFileShapeOf("TSMG", 4, 100)), 4u + 200u * 100u);
}

// ---- The picture and global flag file ----

TEST(DataFlagFile, WrittenImageReadsBackToTheSameFlags) {
    // A fixed seed makes the random filler, and so the image, the same on every run.
    std::mt19937 random(7);
    const int pictures = 40;
    std::vector<uint8_t> seen(pictures, 0), global(kGlobalFlagCount, 0);
    for (int k : {0, 1, 9, 39})
        seen[static_cast<size_t>(k)] = SeenPictureBit(k);
    for (int n : {1, 2, 8, 85, 86})
        global[static_cast<size_t>(n - 1)] = GlobalFlagBit(n);
    // The lambda supplies the bytes for the image's bits that carry no flag. Seen pictures 0, 1, 9
    // and 39 and global flags 1, 2, 8, 85 and 86 must survive that filler.
    const Bytes image = MakeDataFlagImage(seen, global, [&] { return static_cast<uint8_t>(random()); });
    ASSERT_EQ(image.size(), kDataFlagFileBytes);
    // The other bits are random: the file does not carry the flags as plain bytes.
    EXPECT_NE(Bytes(image.begin(), image.begin() + pictures), seen);
    const DataFlags flags = ReadDataFlags(image, pictures);
    EXPECT_TRUE(flags.plausible);
    EXPECT_FALSE(flags.shortFile);
    EXPECT_EQ(flags.pictures, seen);
    EXPECT_EQ(flags.global, global);
}

// A random source that keeps giving one value (a fresh pool can) must not make the engine's own file
// fail the plausibility test, which would clear every flag at the next start.
TEST(DataFlagFile, AnImageFromAStuckRandomSourceStillReadsBack) {
    const int pictures = 300;
    std::vector<uint8_t> seen(pictures, 0), global(kGlobalFlagCount, 0);
    seen[17] = SeenPictureBit(17);
    global[40] = GlobalFlagBit(41);
    // Both all-zero and all-one filler are tried, along with a mixed byte.
    for (const uint8_t stuck : {0x00, 0xFF, 0x5A}) {
        const Bytes image = MakeDataFlagImage(seen, global, [&] { return stuck; });
        const DataFlags flags = ReadDataFlags(image, pictures);
        EXPECT_TRUE(flags.plausible) << int{stuck};
        EXPECT_EQ(flags.pictures, seen) << int{stuck};
        EXPECT_EQ(flags.global, global) << int{stuck};
    }
}

TEST(DataFlagFile, IdenticalBytesReadAsDamagedWithEveryFlagClear) {
    const Bytes same(kDataFlagFileBytes, 0xFF);
    // Every bit is set, yet the file is judged damaged and each flag comes back clear rather than
    // set.
    const DataFlags flags = ReadDataFlags(same, 20);
    EXPECT_FALSE(flags.plausible);
    EXPECT_EQ(flags.pictures, Bytes(20, 0));
    EXPECT_EQ(flags.global, Bytes(kGlobalFlagCount, 0));
}

TEST(DataFlagFile, ShortFileAndHugeCountStayInsideTheirBuffers) {
    std::mt19937 random(3);
    Bytes part(30);
    for (auto& b : part)
        b = static_cast<uint8_t>(random());
    // Thirty bytes are far too few, and 100000 pictures far too many. The result is marked short,
    // and both vectors keep their fixed sizes rather than growing to the request.
    const DataFlags flags = ReadDataFlags(part, 100000);
    EXPECT_TRUE(flags.shortFile);
    EXPECT_EQ(flags.pictures.size(), static_cast<size_t>(kSeenPictureRoom));
    EXPECT_EQ(flags.global.size(), static_cast<size_t>(kGlobalFlagCount));
}

TEST(DataFlagFile, LongestEqualRunCountsConsecutiveBytes) {
    // Empty input gives 0 and a single byte gives 1. In {1, 2, 2, 2, 3, 3} the three 2s beat the
    // two 3s.
    EXPECT_EQ(LongestEqualRun(Bytes{}), 0u);
    EXPECT_EQ(LongestEqualRun(Bytes{4}), 1u);
    EXPECT_EQ(LongestEqualRun(Bytes{1, 2, 2, 2, 3, 3}), 3u);
}

}  // namespace
}  // namespace tsumugi
