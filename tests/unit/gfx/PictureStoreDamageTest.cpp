// Damaged archives, records and pictures: every kind of damage gives the substitute picture (not
// cached under the name) and a problem line, and nothing is read outside a file or a buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/LittleEndian.h"
#include "gfx/MaskedArchive.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/IafArchiveWriter.h"
#include "lib/IafWriter.h"
#include "lib/MaskedArchiveWriter.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

using tool::PackMethod;

// One picture serves every case and the undamaged control test, so each damaged archive differs
// from the good one only in the bytes a case changes.
const ArgbImage kPicture = Coordinates(6, 5, 9, 255);

// The mask entry "EV01_M" goes in before "EV01", so the picture takes that mask and the numbers
// {1, 2, 400, 0}. This order also fixes the directory positions used by the offset fields below.
// EXPECT_TRUE reports a refused entry but still returns the built bytes.
Bytes MaskedArchive(const Bytes& colourBmp, const Bytes& maskBmp) {
    tool::MaskedArchiveWriter writer;
    std::string error;
    EXPECT_TRUE(writer.AddMask("EV01_M", maskBmp, {1, 2, 400, 0}, PackMethod::Lzss, error));
    EXPECT_TRUE(writer.AddPicture("EV01", colourBmp, PackMethod::Lzss, error));
    return writer.Build();
}

Bytes GoodMaskedArchive() {
    return MaskedArchive(tool::MakeColourBmp(kPicture), tool::MakeMaskBmp(kPicture));
}

// Directory fields of the two-entry archive above.
constexpr size_t kMaskOffsetField = 4 + 28;
// Byte 0 holds the entry count, and each directory entry is 32 bytes with its offset word at byte
// 28. Entry 0 (the mask) has its offset at 4 + 28 = 32, and entry 1 (the picture) at 4 + 32 + 28 =
// 64.
constexpr size_t kPictureOffsetField = 4 + 32 + 28;

uint32_t PictureOffset(const Bytes& a) {
    return le::Read32(a.data() + kPictureOffsetField);
}
uint32_t MaskOffset(const Bytes& a) {
    // The mask entry's offset word also carries kMaskEntryFlag, so the flag is masked off to get a
    // byte position.
    return le::Read32(a.data() + kMaskOffsetField) & ~kMaskEntryFlag;
}

Bytes WithWidth(Bytes bmp, int32_t width) {
    // Byte 18 is the BMP info header's width field. Only the header changes, so the pixel bytes no
    // longer cover the claimed rows.
    le::Write32(bmp.data() + 18, static_cast<uint32_t>(width));
    return bmp;
}

struct DamageCase {
    const char* name;
    const char* file;  // where the bytes go
    std::function<Bytes()> make;
    // The archive's directory does not fit in its file: the archive is not used at all, so the name
    // is found nowhere and its substitute is cached as for any missing picture.
    bool archiveUnused = false;
};

// gtest finds this by argument lookup and prints a case by its name instead of dumping the
// struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case writes one damaged file. The third field is true only where the entry count itself is
// damaged.
const DamageCase kCases[] = {
    {"EvCountBeyondFile", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // A count of 1000 asks for a 32000-byte directory, far more than this small file holds.
         le::Write32(a.data(), 1000);
         return a;
     },
     true},
    {"EvCountNegative", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // Read as signed this is -1; read as unsigned it is the largest count. Either way the
         // directory cannot fit.
         le::Write32(a.data(), 0xFFFFFFFF);
         return a;
     },
     true},
    {"EvPictureOffsetBeyondFile", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         le::Write32(a.data() + kPictureOffsetField, static_cast<uint32_t>(a.size() + 10));
         return a;
     }},
    {"EvMaskOffsetBeyondFile", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // The flag is kept so the entry still reads as a mask. The mask record's size words sit
         // at +16 and +20, so 3 bytes before the end leave no room for them.
         le::Write32(a.data() + kMaskOffsetField, static_cast<uint32_t>(a.size() - 3) | kMaskEntryFlag);
         return a;
     }},
    {"EvPackedSizeBeyondFile", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // The colour record's first word becomes a packed size that runs far past the end of the
         // file.
         le::Write32(a.data() + PictureOffset(a), 0x7FFFFFF0);
         return a;
     }},
    {"EvPackedSizeBeyondBuffer", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // Mask records keep their size words at +16 and +20, where colour records use +0 and +4.
         // Here the packed size equals the whole buffer, so it cannot fit.
         le::Write32(a.data() + MaskOffset(a) + 16, static_cast<uint32_t>(kPictureBufferBytes));
         return a;
     }},
    {"EvShortColourBlock", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         uint8_t* sizeWord = a.data() + PictureOffset(a) + 4;
         // The unpacked size now claims 8 bytes more than decoding yields. The shortfall must be
         // detected, not filled from whatever the buffer held before.
         le::Write32(sizeWord, le::Read32(sizeWord) + 8);  // LZSS: the block can "hold" it, decodes short
         return a;
     }},
    {"EvShortMaskBlock", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         uint8_t* sizeWord = a.data() + MaskOffset(a) + 20;
         le::Write32(sizeWord, le::Read32(sizeWord) + 8);
         return a;
     }},
    {"EvSizeWordOfAGigabyte", "CG/EV.CGF",
     [] {
         Bytes a = GoodMaskedArchive();
         // A size near a gigabyte exceeds every buffer, so it has to be refused from the size word
         // alone, before any decoding.
         le::Write32(a.data() + PictureOffset(a) + 4, 0x3FFFFFFF);
         return a;
     }},
    {"EvBmpWiderThanItsBytes", "CG/EV.CGF",
     [] { return MaskedArchive(WithWidth(tool::MakeColourBmp(kPicture), 7), tool::MakeMaskBmp(kPicture)); }},
    {"EvBmpFileSizeBeyondBlock", "CG/EV.CGF",
     [] {
         Bytes colour = tool::MakeColourBmp(kPicture);
         // Byte 2 is the BMP file-size field. It now claims one byte beyond the colour part of the
         // block.
         le::Write32(colour.data() + 2, static_cast<uint32_t>(colour.size() + 1));
         return MaskedArchive(colour, tool::MakeMaskBmp(kPicture));
     }},
    {"EvBmpFileSizeShortOfBlock", "CG/EV.CGF",
     [] {
         Bytes colour = tool::MakeColourBmp(kPicture);
         colour.push_back(0);  // one byte more than the header says: the mask would not follow it
         return MaskedArchive(colour, tool::MakeMaskBmp(kPicture));
     }},
    {"EvMaskOfAnotherSize", "CG/EV.CGF",
     [] { return MaskedArchive(tool::MakeColourBmp(kPicture), tool::MakeMaskBmp(Solid(6, 4, 0xFF000000))); }},
    {"EvMaskNotABmp", "CG/EV.CGF",
     [] { return MaskedArchive(tool::MakeColourBmp(kPicture), Bytes(80, 0x42)); }},
    {"EvbCountBeyondFile", "CG/EVB.CGF",
     [] {
         // This EVB archive has one entry holding a whole IAF record. The case then damages its
         // count word at byte 0, as for the EV archive.
         tool::IafArchiveWriter w;
         std::string error;
         w.Add("EV01", IafOf(kPicture), error);
         Bytes a = w.Build();
         le::Write32(a.data(), 1000);
         return a;
     },
     true},
    {"EvbOffsetBeyondFile", "CG/EVB.CGF",
     [] {
         tool::IafArchiveWriter w;
         std::string error;
         w.Add("EV01", IafOf(kPicture), error);
         Bytes a = w.Build();
         // Here the entry's offset word sits at byte 16. At 0xFFFFFFF0, adding even 16 bytes to it
         // overflows 32 bits.
         le::Write32(a.data() + 4 + 16, 0xFFFFFFF0);
         return a;
     }},
    {"EvbRecordRunsPastFile", "CG/EVB.CGF",
     [] {
         tool::IafArchiveWriter w;
         std::string error;
         w.Add("EV01", IafOf(kPicture), error);
         Bytes a = w.Build();
         a.resize(a.size() - 1);  // the trailer's last byte is missing
         return a;
     }},
    {"LooseIafTruncated", "CG/EV01.IAF",
     [] {
         Bytes r = IafOf(kPicture);
         // Cutting the record in half leaves its header pointing at bytes that are no longer
         // there.
         r.resize(r.size() / 2);
         return r;
     }},
    {"LooseIafShortBlock", "CG/EV01.IAF",
     [] {
         Bytes r = IafOf(kPicture);
         // In a loose record the size word is the last four bytes. The extra 8 makes the block
         // decode short, as in the EV case.
         uint8_t* sizeWord = r.data() + r.size() - 4;
         le::Write32(sizeWord, le::Read32(sizeWord) + 8);
         return r;
     }},
    {"LooseIafRunLengthClaimingTwoGigabytes", "CG/EV01.IAF",
     [] {
         // 4000 packed bytes claim an unpacked size of 0xFFFFFFFF. That size must be refused,
         // never allocated or filled.
         return tool::MakeIafRecordFromBlock(Bytes(4000, 0xFF), 0xFFFFFFFF, {0, 0, 400, 0});
     }},
    {"LooseIafBmpWiderThanItsBytes", "CG/EV01.IAF",
     [] {
         Bytes picture = tool::MakeBmpPicture(kPicture, false);
         return *tool::MakeIafRecord(WithWidth(picture, 100), {0, 0, 0, 0});
     }},
    {"LooseIafMaskOfAnotherSize", "CG/EV01.IAF",
     [] {
         Bytes picture = tool::MakeColourBmp(kPicture);
         // A 2 by 2 mask follows the colour BMP. A mask must match the colour picture's size, so
         // this record counts as damaged.
         const Bytes mask = tool::MakeMaskBmp(Solid(2, 2, 0xFF000000));
         picture.insert(picture.end(), mask.begin(), mask.end());
         return *tool::MakeIafRecord(picture, {0, 0, 400, 0});
     }},
    {"LooseIafSixteenBitColour", "CG/EV01.IAF",
     [] {
         Bytes picture = tool::MakeColourBmp(kPicture);
         // Byte 28 is the BMP bit count. A value of 16 is a colour depth this store must reject.
         le::Write16(picture.data() + 28, 16);
         return *tool::MakeIafRecord(picture, {0, 0, 0, 0});
     }},
    {"LooseIafCompressedBmp", "CG/EV01.IAF",
     [] {
         Bytes picture = tool::MakeColourBmp(kPicture);
         // Byte 30 is the BMP compression field. A value of 1 marks a compressed bitmap instead of
         // plain rows.
         le::Write32(picture.data() + 30, 1);
         return *tool::MakeIafRecord(picture, {0, 0, 0, 0});
     }},
    {"LooseIafTopDownBmp", "CG/EV01.IAF",
     [] {
         Bytes picture = tool::MakeColourBmp(kPicture);
         // Byte 22 is the height field. A negative height marks a top-down BMP, which is treated
         // as damaged here.
         le::Write32(picture.data() + 22, static_cast<uint32_t>(-5));
         return *tool::MakeIafRecord(picture, {0, 0, 0, 0});
     }},
};

class DamagedData : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedData, GivesTheSubstituteAndAProblemLine) {
    const DamageCase& c = GetParam();
    PictureFolder folder;
    // "EV01" takes the substitute of the first colour, which is why the pixels are compared with 4
    // by 4 red.
    folder.WriteSubstitutes(kRed, kBlue);
    // make runs here, so each test gets freshly built bytes.
    folder.Write(c.file, c.make());
    // The store is built after the files exist. As the directory test shows, it reads archive
    // directories when constructed.
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\EV01");
    EXPECT_EQ(load.origin, PictureOrigin::Substitute) << DescribePictureOrigin(load.origin);
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), load), Solid(4, 4, kRed));
    // ASSERT stops the test before problems[0] is read from an empty list.
    ASSERT_FALSE(q.problems.empty());
    EXPECT_NE(q.problems[0].find("CG\\"), std::string::npos) << q.problems[0];
    // A damaged picture is not remembered under its name.
    EXPECT_EQ(q.store.LoadPicture("CG\\EV01").origin,
              c.archiveUnused ? PictureOrigin::Cache : PictureOrigin::Substitute);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedData, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

// This control case shows the undamaged archive loads with the mask entry's numbers and no problem
// line. The substitute in each case therefore comes from the damage alone.
TEST(PictureStoreDamage, TheUndamagedArchiveOfTheseCasesLoads) {
    PictureFolder folder;
    folder.Write("CG/EV.CGF", GoodMaskedArchive());
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\EV01");
    EXPECT_EQ(load.origin, PictureOrigin::EvArchive);
    EXPECT_EQ(load.numbers, (PictureNumbers{1, 2, 400, 0}));
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), load), kPicture);
    EXPECT_TRUE(q.problems.empty());
}

TEST(PictureStoreDamage, AnArchiveWhoseDirectoryDoesNotFitIsReportedOnceAndNotUsed) {
    PictureFolder folder;
    Bytes a = GoodMaskedArchive();
    le::Write32(a.data(), 1000);
    folder.Write("CG/ST.CGF", a);
    folder.Write("CG/EV01.IAF", IafOf(Solid(2, 2, kGreen)));
    QuietStore q;
    // The problem is counted before any load, because the broken directory is reported when the
    // store opens.
    ASSERT_EQ(q.problems.size(), 1u);
    EXPECT_NE(q.problems[0].find("CG\\ST.CGF"), std::string::npos);
    // The archive then holds no entries, so lookup falls through to the loose IAF file.
    EXPECT_EQ(q.store.StArchive().Count(), 0u);
    // The name is then looked for further on.
    EXPECT_EQ(q.store.LoadPicture("CG\\EV01").origin, PictureOrigin::LooseIaf);
}

TEST(PictureStoreDamage, ADamagedSubstituteGivesTheEmptyPicture) {
    PictureFolder folder;
    Bytes damaged = IafOf(Solid(4, 4, kRed));
    // Cutting the substitute to 20 bytes leaves "EV01" with nothing to fall back on. The result is
    // the empty picture plus one "damaged" line.
    damaged.resize(20);
    folder.Write("dummy.iaf", damaged);
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\EV01");
    EXPECT_TRUE(load.IsEmpty());
    ASSERT_EQ(q.problems.size(), 1u);
    EXPECT_NE(q.problems[0].find("damaged"), std::string::npos);
}

}  // namespace
}  // namespace tsumugi::test
