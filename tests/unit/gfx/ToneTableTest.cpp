// Tone tables: "CG\NAME.AMP" before "CG\TCP.TPF", the TPF's inverted names, its count rules, and
// tables applied to the colour image only.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gfx/LittleEndian.h"
#include "gfx/ToneTable.h"
#include "lib/BmpPicture.h"
#include "lib/ToneTableWriter.h"
#include "platform/Trace.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

// Every entry gets the same value, so a test can tell which of several tables was found from any
// single entry.
ToneTable Constant(uint8_t value) {
    ToneTable t;
    t.fill(value);
    return t;
}

// Builds a table file through the writer. A failed build fails the test with the writer's message
// and still hands back a value, an empty byte vector.
Bytes Tpf(const std::vector<std::pair<std::string, ToneTable>>& tables) {
    std::string error;
    auto tpf = tool::MakeTpf(tables, error);
    EXPECT_TRUE(tpf) << error;
    return tpf.value_or(Bytes{});
}

// Both files name NIGHT with different constants, and the lookup returns the AMP file's 1. DUSK
// appears only in the table file and gives 3. NOON appears in neither and gives no table.
TEST(ToneTable, TheAmpFileComesBeforeTheTableFile) {
    PictureFolder folder;
    folder.Write("CG/NIGHT.AMP", std::span<const uint8_t>(Constant(1)));
    folder.Write("CG/TCP.TPF", Tpf({{"NIGHT", Constant(2)}, {"DUSK", Constant(3)}}));
    EXPECT_EQ(FindToneTable("NIGHT"), Constant(1));
    EXPECT_EQ(FindToneTable("DUSK"), Constant(3));
    EXPECT_EQ(FindToneTable("NOON"), std::nullopt);
    // File names are matched whatever their case; names inside the TPF are compared exactly.
    EXPECT_EQ(FindToneTable("night"), Constant(1));
    EXPECT_EQ(FindToneTable("dusk"), std::nullopt);
}

TEST(ToneTable, AnAmpFileShorterThanATableIsPassedOver) {
    PictureFolder folder;
    // 767 bytes is one short of a full table, so the AMP file is passed over and the TPF's table
    // for NIGHT (constant 2) is used instead.
    folder.Write("CG/NIGHT.AMP", Bytes(767, 9));
    folder.Write("CG/TCP.TPF", Tpf({{"NIGHT", Constant(2)}}));
    EXPECT_EQ(FindToneTable("NIGHT"), Constant(2));
}

// Each damaged-file case gives how the folder is set up and the table the lookup must still
// return. It also gives the file and message fragment the single warning must carry.
struct DamagedToneCase {
    const char* name;
    std::function<void(PictureFolder&)> write;
    std::optional<uint8_t> found;  // the constant of the table found, if any
    const char* file;              // the file the report names
    const char* what;              // a part of the report
};
class DamagedToneTable : public ::testing::TestWithParam<DamagedToneCase> {};

// Stderr and the trace are both captured around one lookup of NIGHT. Each case must print a line
// naming the file right after "tone table ". It must also leave exactly one warning event whose
// file and what fields match.
TEST_P(DamagedToneTable, IsReportedOnStderrAndInTheTrace) {
    const DamagedToneCase& c = GetParam();
    PictureFolder folder;
    c.write(folder);
    // Clearing before capture keeps lines from earlier lookups out of the warning count.
    platform::trace::ClearLines();
    platform::trace::Capture(true);
    ::testing::internal::CaptureStderr();
    const auto table = FindToneTable("NIGHT");
    const std::string err = ::testing::internal::GetCapturedStderr();
    platform::trace::Capture(false);
    EXPECT_EQ(table, c.found ? std::optional<ToneTable>(Constant(*c.found)) : std::nullopt);
    EXPECT_NE(err.find(std::string("tone table ") + c.file + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.what), std::string::npos) << err;
    std::vector<nlohmann::json> warnings;
    for (const auto& line : platform::trace::Lines()) {
        auto event = nlohmann::json::parse(line);
        if (event["ev"] == "warning") warnings.push_back(event);
    }
    // Cleared again so these lines do not reach the next test's capture.
    platform::trace::ClearLines();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["file"], c.file);
    EXPECT_NE(warnings[0]["what"].get<std::string>().find(c.what), std::string::npos);
}

// Starts from a sound one-table file and lets a case break exactly one thing in it.
Bytes TpfWith(const std::function<void(Bytes&)>& damage) {
    Bytes tpf = Tpf({{"NIGHT", Constant(2)}});
    damage(tpf);
    return tpf;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedToneTable,
    ::testing::Values(DamagedToneCase{"ShortAmpFile",
                                      [](PictureFolder& f) {
                                          // The short AMP file is reported, yet the lookup still
                                          // falls through to the TPF and returns its 2.
                                          f.Write("CG/NIGHT.AMP", Bytes(767, 9));
                                          f.Write("CG/TCP.TPF", Tpf({{"NIGHT", Constant(2)}}));
                                      },
                                      2, "CG\\NIGHT.AMP", "shorter than a tone table"},
                      DamagedToneCase{"WrongIdentification",
                                      [](PictureFolder& f) {
                                          // Byte 3 lies inside the identification at the start of
                                          // the file.
                                          f.Write("CG/TCP.TPF", TpfWith([](Bytes& b) { b[3] = 'x'; }));
                                      },
                                      std::nullopt, "CG\\TCP.TPF", "a wrong identification"},
                      DamagedToneCase{"CountOutsideTheRange",
                                      [](PictureFolder& f) {
                                          f.Write("CG/TCP.TPF", TpfWith([](Bytes& b) {
                                                      // The count at byte 20 is stored negated, so -64
                                                      // reads as a count of 64, one past the largest
                                                      // accepted.
                                                      le::Write32(b.data() + 20, static_cast<uint32_t>(-64));
                                                  }));
                                      },
                                      std::nullopt, "CG\\TCP.TPF", "a table count of 64"},
                      DamagedToneCase{"TableCutOff",
                                      [](PictureFolder& f) {
                                          // Dropping the last byte leaves the only table one byte
                                          // short of the end.
                                          f.Write("CG/TCP.TPF",
                                                  TpfWith([](Bytes& b) { b.resize(b.size() - 1); }));
                                      },
                                      std::nullopt, "CG\\TCP.TPF", "runs past the end of the file"},
                      DamagedToneCase{"ShorterThanItsHeader",
                                      [](PictureFolder& f) {
                                          // Cut to 100 bytes, the file ends well before its first
                                          // table, which begins 1304 bytes in.
                                          f.Write("CG/TCP.TPF", TpfWith([](Bytes& b) { b.resize(100); }));
                                      },
                                      std::nullopt, "CG\\TCP.TPF", "shorter than its header"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound file and a name it does not hold both give plain results, and nothing at all is printed
// to stderr.
TEST(ToneTable, ASoundTableFileAndAMissingNameReportNothing) {
    PictureFolder folder;
    folder.Write("CG/TCP.TPF", Tpf({{"NIGHT", Constant(2)}}));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FindToneTable("NIGHT"), Constant(2));
    EXPECT_EQ(FindToneTable("NOON"), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// For one table named AB, the name field starts at byte 24. Each non-zero character is stored as
// its bitwise complement and the terminating 0 stays 0. The file opens with a 17-character
// identification, the count at byte 20 reads -1, and the size is 1304 plus one 768-byte table.
TEST(ToneTable, TheTableFileStoresNamesWithEveryNonZeroByteInverted) {
    const Bytes tpf = Tpf({{"AB", Constant(5)}});
    const uint8_t* field = tpf.data() + 24;
    EXPECT_EQ(field[0], static_cast<uint8_t>(~'A'));
    EXPECT_EQ(field[1], static_cast<uint8_t>(~'B'));
    EXPECT_EQ(field[2], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tpf.data()), 17), "KORVA_TCPAC_IDENT");
    EXPECT_EQ(le::ReadS32(tpf.data() + 20), -1);
    EXPECT_EQ(tpf.size(), 1304u + 768u);
    EXPECT_EQ(FindTpfTable(ArchiveFile::FromBytes(tpf), "AB"), Constant(5));
}

// 63 tables is the largest count accepted. Table i holds the constant i, so the first, second, a
// middle and the last name must each map to the table at their own position.
TEST(ToneTable, TablesAreFoundByTheirPositionAmongTheNames) {
    std::vector<std::pair<std::string, ToneTable>> tables;
    for (int i = 0; i < 63; ++i)
        tables.emplace_back("T" + std::to_string(i), Constant(static_cast<uint8_t>(i)));
    const ArchiveFile file = ArchiveFile::FromBytes(Tpf(tables));
    for (int i : {0, 1, 31, 62})
        EXPECT_EQ(FindTpfTable(file, "T" + std::to_string(i)), Constant(static_cast<uint8_t>(i))) << i;
}

// The stored count is the negated table count. -1 through -63 are used, while 0, any positive
// value, -64 and INT32_MIN leave the file unused.
TEST(ToneTable, CountsOutside0To63AndWrongIdentificationsMakeTheFileUnused) {
    const Bytes good = Tpf({{"NIGHT", Constant(2)}});
    const struct {
        const char* name;
        int32_t storedCount;  // the count negated
        bool found;
    } cases[] = {{"One", -1, true},         {"Zero", 0, false},        {"Positive", 1, false},
                 {"SixtyThree", -63, true}, {"SixtyFour", -64, false}, {"Minimum", INT32_MIN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tpf = good;
        le::Write32(tpf.data() + 20, static_cast<uint32_t>(c.storedCount));
        // Padding to 63 tables' worth of bytes makes only the count, never the file's length,
        // decide each case.
        tpf.resize(1304 + 63 * 768);  // room for every table the count could name
        EXPECT_EQ(FindTpfTable(ArchiveFile::FromBytes(tpf), "NIGHT").has_value(), c.found);
    }
    Bytes wrongId = good;
    // Byte 16 is the identification's last character, and byte 17 must be its terminating 0.
    wrongId[16] = 'X';
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(wrongId), "NIGHT"));
    Bytes noNul = good;
    noNul[17] = '!';
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(noNul), "NIGHT"));
}

TEST(ToneTable, NamesPastTheCountAndTablesPastTheFileAreNotUsed) {
    Bytes tpf = Tpf({{"A", Constant(1)}, {"B", Constant(2)}});
    // A count of 1 leaves the second name, B, past the count even though its field and table are
    // present.
    le::Write32(tpf.data() + 20, static_cast<uint32_t>(-1));
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(tpf), "B"));
    // An empty name matches no unused field either.
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(tpf), ""));
    // Cutting one byte off a two-table file leaves A's table whole and B's table running past the
    // end.
    Bytes cut = Tpf({{"A", Constant(1)}, {"B", Constant(2)}});
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(FindTpfTable(ArchiveFile::FromBytes(cut), "A"));
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(cut), "B"));
    // 100 zero bytes carry no identification and are shorter than the header.
    EXPECT_FALSE(FindTpfTable(ArchiveFile::FromBytes(Bytes(100, 0)), "A"));
}

// Red maps through entries 0–255, green through 256–511 and blue through 512–767. So (alpha 200,
// red 100, green 50, blue 20) becomes red 100 / 2 = 50, green 255 − 50 = 205 and blue 20 | 1 = 21,
// with alpha 200 untouched.
TEST(ToneTable, EachChannelGoesThroughItsOwnThirdOfTheTable) {
    ToneTable table;
    for (int v = 0; v < 256; ++v) {
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(v / 2);          // red
        table[static_cast<size_t>(256 + v)] = static_cast<uint8_t>(255 - v);  // green
        table[static_cast<size_t>(512 + v)] = static_cast<uint8_t>(v | 1);    // blue
    }
    ArgbImage image = Solid(3, 2, MakeArgb(200, 100, 50, 20));
    Bytes picture = tool::MakeBmpPicture(image, true);
    // The bytes from 54 + 18 onward are copied before the table is applied and compared
    // afterwards, so applying the table must leave them exactly as they were.
    const Bytes mask(picture.begin() + 54 + 18, picture.end());
    ASSERT_TRUE(ApplyToneTable(table, picture));
    EXPECT_EQ(*tool::BmpPictureToArgb(picture), Solid(3, 2, MakeArgb(200, 50, 205, 21)));
    EXPECT_TRUE(std::equal(mask.begin(), mask.end(), picture.begin() + 54 + 18));
}

}  // namespace
}  // namespace tsumugi::test
