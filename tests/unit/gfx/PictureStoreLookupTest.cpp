// The picture store's lookup: which source wins when a picture exists in several, the archives with
// shared masks, the cache as a source, the substitutes by name, the empty picture, and loose PNGs.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/IafArchiveWriter.h"
#include "lib/MaskedArchiveWriter.h"
#include "lib/PngCodec.h"
#include "unit/gfx/PictureFixtures.h"

namespace tsumugi::test {
namespace {

using tool::PackMethod;

enum class Source { Png, Ev, St, Evb, Iaf };

// An archive of one masked picture `name` of one colour (mask entry "<name>_M" with `numbers`).
Bytes MaskedArchiveOf(const std::string& name, const ArgbImage& image, const PictureNumbers& numbers) {
    tool::MaskedArchiveWriter writer;
    std::string error;
    EXPECT_TRUE(writer.AddMask(name + "_M", tool::MakeMaskBmp(image), numbers, PackMethod::Lzss, error))
        << error;
    EXPECT_TRUE(writer.AddPicture(name, tool::MakeColourBmp(image), PackMethod::RunLength, error)) << error;
    return writer.Build();
}

Bytes EvbOf(const std::string& name, const Bytes& record) {
    tool::IafArchiveWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Add(name, record, error)) << error;
    return writer.Build();
}

void WriteSource(const PictureFolder& folder, Source source, uint32_t colour) {
    const ArgbImage image = Solid(6, 4, colour);
    switch (source) {
        case Source::Png:
            folder.Write("CG/X.PNG", tool::EncodePng(image));
            break;
        case Source::Ev:
            folder.Write("CG/EV.CGF", MaskedArchiveOf("X", image, {1, 2, kMaskMarker, 0}));
            break;
        case Source::St:
            folder.Write("CG/ST.CGF", MaskedArchiveOf("X", image, {3, 4, kMaskMarker, 0}));
            break;
        case Source::Evb:
            folder.Write("CG/EVB.CGF", EvbOf("X", IafOf(image, {5, 6, kMaskMarker, 0})));
            break;
        case Source::Iaf:
            folder.Write("CG/X.IAF", IafOf(image, {7, 8, kMaskMarker, 0}));
            break;
    }
}

struct OrderCase {
    const char* name;
    std::vector<Source> present;
    PictureOrigin expected;
    PictureNumbers numbers;
};

class LookupOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(LookupOrder, TheFirstSourceInTheOrderWins) {
    const OrderCase& c = GetParam();
    PictureFolder folder;
    folder.WriteSubstitutes(kGrey, kGrey);
    const uint32_t colours[] = {kRed, kGreen, kBlue, kYellow, kCyan};
    for (Source s : c.present)
        WriteSource(folder, s, colours[static_cast<int>(s)]);
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\X");
    EXPECT_EQ(load.origin, c.expected) << DescribePictureOrigin(load.origin);
    const ArgbImage pixels = PixelsOf(q.store.DecodeBuffer(), load);
    ASSERT_EQ(pixels.width, 6);
    const Source winner = c.present.front();
    EXPECT_EQ(pixels.At(3, 2), colours[static_cast<int>(winner)]);
    EXPECT_EQ(load.numbers, c.numbers);
    EXPECT_EQ(q.store.Numbers(), c.numbers);
    EXPECT_EQ(q.store.LastPictureName(), "CG\\X");
    EXPECT_TRUE(q.problems.empty());
}

// `present` lists the winner first.
INSTANTIATE_TEST_SUITE_P(
    Sources, LookupOrder,
    testing::Values(
        OrderCase{"PngBeforeIaf", {Source::Png, Source::Iaf}, PictureOrigin::Png, {0, 0, 400, 0}},
        OrderCase{"PngBeforeEv", {Source::Png, Source::Ev}, PictureOrigin::Png, {0, 0, 400, 0}},
        OrderCase{"EvBeforeLooseIaf", {Source::Ev, Source::Iaf}, PictureOrigin::EvArchive, {1, 2, 400, 0}},
        OrderCase{
            "EvBeforeSt", {Source::Ev, Source::St, Source::Evb}, PictureOrigin::EvArchive, {1, 2, 400, 0}},
        OrderCase{"StBeforeEvb", {Source::St, Source::Evb}, PictureOrigin::StArchive, {3, 4, 400, 0}},
        OrderCase{"EvbBeforeLooseIaf", {Source::Evb, Source::Iaf}, PictureOrigin::EvbArchive, {5, 6, 400, 0}},
        OrderCase{"LooseIafAlone", {Source::Iaf}, PictureOrigin::LooseIaf, {7, 8, 400, 0}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(PictureStoreLookup, FindsFilesWhateverTheirCaseOnDisk) {
    PictureFolder folder;
    folder.Write("CG/ev.cgf", MaskedArchiveOf("EV01", Solid(4, 4, kGreen), {0, 0, 400, 0}));
    folder.Write("CG/Sub/pic.Png", tool::EncodePng(Solid(2, 2, kBlue)));
    QuietStore q;
    EXPECT_EQ(q.store.LoadPicture("CG\\EV01").origin, PictureOrigin::EvArchive);
    EXPECT_EQ(q.store.LoadPicture("CG\\SUB\\PIC").origin, PictureOrigin::Png);
}

TEST(PictureStoreLookup, ALooseIafIsCachedAndThenServedWithoutTheFile) {
    PictureFolder folder;
    folder.WriteSubstitutes();
    folder.Write("CG/BG01.IAF", IafOf(Solid(4, 3, kYellow), {9, 9, 0, 1}, true));
    QuietStore q;
    EXPECT_EQ(q.store.LoadPicture("CG\\BG01").origin, PictureOrigin::LooseIaf);
    EXPECT_EQ(q.store.Cache().Find("CG\\BG01"), 0);
    folder.Remove("CG/BG01.IAF");
    const PictureLoad again = q.store.LoadPicture("CG\\BG01");
    EXPECT_EQ(again.origin, PictureOrigin::Cache);
    EXPECT_EQ(again.numbers, (PictureNumbers{9, 9, 0, 1}));
    const ArgbImage pixels = PixelsOf(q.store.DecodeBuffer(), again);
    EXPECT_EQ(pixels, Solid(4, 3, kYellow));
}

TEST(PictureStoreLookup, AnArchivedPictureBypassesEarlierCacheEntriesOfTheSameName) {
    // The EVB entry is cached under the whole name; the second load takes it from the cache.
    PictureFolder folder;
    folder.Write("CG/EVB.CGF", EvbOf("EVB01", IafOf(Solid(3, 3, kCyan), {1, 1, 400, 0})));
    QuietStore q;
    EXPECT_EQ(q.store.LoadPicture("CG\\EVB01").origin, PictureOrigin::EvbArchive);
    EXPECT_EQ(q.store.Cache().Find("CG\\EVB01"), 0);
    const PictureLoad again = q.store.LoadPicture("CG\\EVB01");
    EXPECT_EQ(again.origin, PictureOrigin::Cache);
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), again), Solid(3, 3, kCyan));
}

// ---- Archives with shared masks ----

class SharedMasks : public testing::Test {
  protected:
    void SetUp() override {
        // M0 (numbers 5 6) shared by A and B; M1 (numbers 7 8) by C.  A, B, C differ in colour; the masks
        // differ in shape.
        maskA = Solid(8, 4, 0xFF000000);
        for (int x = 0; x < 4; ++x)
            maskA.pixels[static_cast<size_t>(x)] = 0x00000000;  // top-left half row transparent
        maskC = Solid(8, 4, 0x80000000);
        tool::MaskedArchiveWriter writer;
        std::string error;
        ASSERT_TRUE(writer.AddMask("M0", tool::MakeMaskBmp(maskA), {5, 6, 400, 0}, PackMethod::Lzss, error));
        ASSERT_TRUE(writer.AddPicture("A", tool::MakeColourBmp(Solid(8, 4, kRed)), PackMethod::Lzss, error));
        ASSERT_TRUE(
            writer.AddPicture("B", tool::MakeColourBmp(Solid(8, 4, kGreen)), PackMethod::Stored, error));
        ASSERT_TRUE(
            writer.AddMask("M1", tool::MakeMaskBmp(maskC), {7, 8, 400, 3}, PackMethod::RunLength, error));
        ASSERT_TRUE(writer.AddPicture("C", tool::MakeColourBmp(Solid(8, 4, kBlue)), PackMethod::Lzss, error));
        folder.Write("CG/ST.CGF", writer.Build());
    }

    static uint32_t WithAlpha(uint32_t colour, uint32_t alphaOf) {
        return (colour & 0xFFFFFF) | (alphaOf & 0xFF000000);
    }

    PictureFolder folder;
    ArgbImage maskA, maskC;
};

TEST_F(SharedMasks, EachPictureTakesTheMaskAndNumbersOfTheNearestMaskEntryBeforeIt) {
    QuietStore q;
    const struct {
        const char* name;
        uint32_t colour;
        const ArgbImage* mask;
        PictureNumbers numbers;
    } cases[] = {{"CG\\A", kRed, &maskA, {5, 6, 400, 0}},
                 {"CG\\B", kGreen, &maskA, {5, 6, 400, 0}},
                 {"CG\\C", kBlue, &maskC, {7, 8, 400, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureLoad load = q.store.LoadPicture(c.name);
        ASSERT_EQ(load.origin, PictureOrigin::StArchive);
        EXPECT_EQ(load.numbers, c.numbers);
        const auto view = PictureView::Parse(q.store.DecodedPicture());
        ASSERT_TRUE(view && view->mask);
        EXPECT_EQ(view->TotalBytes(), load.size);
        const ArgbImage pixels = ToArgb(*view);
        for (size_t k = 0; k < pixels.pixels.size(); ++k)
            ASSERT_EQ(pixels.pixels[k], WithAlpha(c.colour, c.mask->pixels[k])) << "pixel " << k;
    }
}

TEST_F(SharedMasks, ColourBlocksAreCachedByWholeNameAndMasksByEntryName) {
    QuietStore q;
    q.store.LoadPicture("CG\\A");
    q.store.LoadPicture("CG\\B");
    const PictureCache& cache = q.store.Cache();
    ASSERT_EQ(cache.Count(), 3u);
    // B's colour block was added, then the shared mask was taken from the cache and became the newest.
    EXPECT_EQ(cache.NameAt(0), "CG\\A");
    EXPECT_EQ(cache.NameAt(1), "CG\\B");
    EXPECT_EQ(cache.NameAt(2), "M0");
    // From the cache alone, the picture is the same.
    folder.Remove("CG/ST.CGF");
    const PictureLoad again = q.store.LoadPicture("CG\\A");
    EXPECT_EQ(again.numbers, (PictureNumbers{5, 6, 400, 0}));
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), again).At(0, 0), WithAlpha(kRed, maskA.At(0, 0)));
}

struct EntryZeroCase {
    const char* name;
    std::vector<std::pair<std::string, bool>> entries;  // name, is a mask entry
    const char* load;
    bool substitute;
    bool plainFlagOnEntryZero = false;  // entry 0 is written as a mask, then its mask bit is cleared
};

class EntryZeroRule : public testing::TestWithParam<EntryZeroCase> {};

TEST_P(EntryZeroRule, PicturesWithoutAMaskEntryBeforeThemUseEntryZero) {
    const EntryZeroCase& c = GetParam();
    PictureFolder folder;
    folder.WriteSubstitutes(kGrey, kMagenta);
    tool::MaskedArchiveWriter writer;
    std::string error;
    for (const auto& [name, mask] : c.entries) {
        if (mask) {
            ASSERT_TRUE(writer.AddMask(name, tool::MakeMaskBmp(Solid(4, 4, 0xFF000000)), {11, 12, 400, 0},
                                       PackMethod::Lzss, error));
        } else {
            ASSERT_TRUE(
                writer.AddPicture(name, tool::MakeColourBmp(Solid(4, 4, kCyan)), PackMethod::Lzss, error));
        }
    }
    std::vector<uint8_t> bytes = writer.Build();
    if (c.plainFlagOnEntryZero) bytes.at(4 + kMaskedNameBytes + 3) &= 0x7F;
    folder.Write("CG/ST.CGF", bytes);
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture(std::string("CG\\") + c.load);
    const ArgbImage pixels = PixelsOf(q.store.DecodeBuffer(), load);
    if (c.substitute) {
        EXPECT_EQ(load.origin, PictureOrigin::Substitute);
        EXPECT_EQ(pixels.At(0, 0), kMagenta);  // standing pictures ("C...") get sdummy.iaf
        EXPECT_FALSE(q.problems.empty());
        // A damaged picture is not cached as a whole: the next load meets the same fault again.
        EXPECT_EQ(q.store.LoadPicture(std::string("CG\\") + c.load).origin, PictureOrigin::Substitute);
    } else {
        EXPECT_EQ(load.origin, PictureOrigin::StArchive);
        EXPECT_EQ(load.numbers, (PictureNumbers{11, 12, 400, 0}));
        EXPECT_EQ(pixels.At(0, 0), kCyan);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, EntryZeroRule,
    testing::Values(
        // The mask entry 0 serves every picture up to the next mask entry.
        EntryZeroCase{"MaskAtZero", {{"CM", true}, {"C1", false}, {"C2", false}}, "C2", false},
        // Pictures with no mask entry before them read entry 0 in the mask layout.  Here entry 0 holds a
        // mask block but is not flagged as a mask entry: C1 takes its mask and numbers from it.
        EntryZeroCase{"UnflaggedMaskAtZero", {{"C0", true}, {"C1", false}}, "C1", false, true},
        // Entry 0 is a plain picture: its colour block does not read as a mask, so the picture is
        // reported as damaged and replaced rather than drawn from garbage.
        EntryZeroCase{"PictureAtZero", {{"C0", false}, {"CM", true}, {"C1", false}}, "C0", true},
        EntryZeroCase{"SecondPictureBeforeAnyMask", {{"C0", false}, {"C1", false}, {"CM", true}}, "C1", true},
        // A mask entry is no picture.
        EntryZeroCase{"NameOfAMaskEntry", {{"CM", true}, {"C1", false}}, "CM", true}),
    [](const testing::TestParamInfo<EntryZeroCase>& info) { return std::string(info.param.name); });

// ---- Substitutes and the empty picture ----

struct SubstituteCase {
    const char* name;
    bool standing;  // sdummy.iaf
};

class Substitutes : public testing::TestWithParam<SubstituteCase> {};

TEST_P(Substitutes, ANameFoundNowhereGetsTheSubstituteOfItsFirstLetters) {
    const SubstituteCase& c = GetParam();
    PictureFolder folder;
    folder.WriteSubstitutes(kRed, kBlue);
    QuietStore q;
    const std::string name = std::string("CG\\") + c.name;
    const PictureLoad load = q.store.LoadPicture(name);
    EXPECT_EQ(load.origin, PictureOrigin::Substitute);
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), load).At(1, 1), c.standing ? kBlue : kRed);
    EXPECT_EQ(SubstituteFileFor(c.name), std::string(c.standing ? "sdummy.iaf" : "dummy.iaf"));
    // Cached under the requested name: the next load comes from the cache.
    EXPECT_GE(q.store.Cache().Find(name), 0);
    EXPECT_EQ(q.store.LoadPicture(name).origin, PictureOrigin::Cache);
    EXPECT_TRUE(q.problems.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, Substitutes,
    testing::Values(SubstituteCase{"bg01", false}, SubstituteCase{"BG01", false},
                    SubstituteCase{"Bx01", true}, SubstituteCase{"B", true}, SubstituteCase{"c02", true},
                    SubstituteCase{"F1", true}, SubstituteCase{"VST01", true}, SubstituteCase{"vst01", true},
                    SubstituteCase{"VSA01", false}, SubstituteCase{"EV01", false}, SubstituteCase{"", false}),
    [](const testing::TestParamInfo<SubstituteCase>& info) {
        return info.param.name[0] ? std::string(info.param.name) : std::string("EmptyName");
    });

TEST(PictureStoreSubstitutes, AnimatedBackgroundsBypassTheCache) {
    PictureFolder folder;
    folder.WriteSubstitutes();
    folder.Write("CG/BGGAMETM01.IAF", IafOf(Solid(4, 4, kGreen), {0, 0, 0, 0}, true));
    folder.Write("CG/BGGAMETm02.IAF", IafOf(Solid(4, 4, kGreen), {0, 0, 0, 0}, true));
    QuietStore q;
    const struct {
        const char* name;
        PictureOrigin origin;
        bool cached;
    } cases[] = {{"CG\\BGGAMETM01", PictureOrigin::LooseIaf, false},
                 {"CG\\BGGAMETM99", PictureOrigin::Substitute, false},  // the substitute is not cached either
                 {"CG\\BGGAMETm02", PictureOrigin::LooseIaf, true}};  // the prefix is compared with its case
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(q.store.LoadPicture(c.name).origin, c.origin);
        EXPECT_EQ(q.store.Cache().Find(c.name) >= 0, c.cached);
        EXPECT_EQ(q.store.LoadPicture(c.name).origin, c.cached ? PictureOrigin::Cache : c.origin);
    }
}

TEST(PictureStoreSubstitutes, WithoutTheSubstituteTheResultIsTheEmptyPicture) {
    PictureFolder folder;
    folder.Write("dummy.iaf", IafOf(Solid(4, 4, kRed)));  // sdummy.iaf is missing
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\C01");
    EXPECT_TRUE(load.IsEmpty());
    EXPECT_EQ(load.size, kEmptyPictureBytes);
    EXPECT_EQ(load.numbers, (PictureNumbers{0, 0, 400, 0}));
    // The buffer holds a valid 1 x 1 picture that shows nothing.
    const auto view = PictureView::Parse(q.store.DecodedPicture());
    ASSERT_TRUE(view && view->mask);
    EXPECT_EQ(ToArgb(*view).pixels, std::vector<uint32_t>{0x00000000});
    ASSERT_EQ(q.problems.size(), 1u);
    EXPECT_NE(q.problems[0].find("sdummy.iaf"), std::string::npos) << q.problems[0];
    EXPECT_EQ(q.store.Cache().Count(), 0u);
    // The other substitute is there.
    EXPECT_EQ(q.store.LoadPicture("CG\\EV01").origin, PictureOrigin::Substitute);
}

// ---- Loose PNG pictures ----

TEST(PictureStorePng, APngBecomesAColourImageAndMaskWithMarker400) {
    PictureFolder folder;
    ArgbImage image = Coordinates(5, 3);
    image.pixels[4] = 0x40123456;  // partly transparent
    image.pixels[7] = 0x00ABCDEF;  // fully transparent, colour kept
    folder.Write("CG/P.PNG", tool::EncodePng(image));
    QuietStore q;
    const PictureLoad load = q.store.LoadPicture("CG\\P");
    ASSERT_EQ(load.origin, PictureOrigin::Png);
    EXPECT_EQ(load.numbers, (PictureNumbers{0, 0, 400, 0}));
    const auto view = PictureView::Parse(q.store.DecodedPicture());
    ASSERT_TRUE(view && view->mask);
    EXPECT_EQ(view->colour.pixelOffset, 54u);
    EXPECT_EQ(view->mask->pixelOffset, 54u);
    EXPECT_EQ(load.size, (54u + 45u) + (54u + 15u));
    EXPECT_EQ(ToArgb(*view), image);
}

TEST(PictureStorePng, PicturesUpTo1024SquareLoadAndLargerOrDamagedOnesGiveTheEmptyPicture) {
    PictureFolder folder;
    folder.WriteSubstitutes();
    folder.Write("CG/BIG.PNG", tool::EncodePng(Solid(1024, 1024, kGreen)));
    folder.Write("CG/WIDE.PNG", tool::EncodePng(Solid(1025, 1, kGreen)));
    Bytes truncated = tool::EncodePng(Coordinates(20, 20));
    truncated.resize(truncated.size() / 2);
    folder.Write("CG/CUT.PNG", truncated);
    folder.Write("CG/JUNK.PNG", Bytes(100, 0x42));
    QuietStore q;
    const PictureLoad big = q.store.LoadPicture("CG\\BIG");
    EXPECT_EQ(big.origin, PictureOrigin::Png);
    EXPECT_EQ(big.size, 2 * 54u + 1024u * 1024u * 4u);
    for (const char* name : {"CG\\WIDE", "CG\\CUT", "CG\\JUNK"}) {
        SCOPED_TRACE(name);
        q.problems.clear();
        const PictureLoad load = q.store.LoadPicture(name);
        EXPECT_TRUE(load.IsEmpty());
        EXPECT_EQ(load.numbers, (PictureNumbers{0, 0, 400, 0}));
        EXPECT_EQ(q.problems.size(), 1u);
    }
}

// A sheet is cut into faces by loading the same PNG once per face: every load gives the picture into
// its own target, and a file rewritten under the same name is read afresh.
TEST(PictureStorePng, TheSameFileLoadsAlikeIntoEachTargetAndARewrittenFileIsReadAfresh) {
    PictureFolder folder;
    const ArgbImage first = Coordinates(7, 5);
    const ArgbImage second = Solid(3, 2, kBlue);
    folder.Write("CG/SHEET.PNG", tool::EncodePng(first));
    QuietStore q;
    const PictureLoad a = q.store.LoadPicture("CG\\SHEET");
    ASSERT_EQ(a.origin, PictureOrigin::Png);
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), a), first);
    std::fill(q.store.PartBuffer().begin(), q.store.PartBuffer().end(), uint8_t{0x5A});
    const PictureLoad b = q.store.LoadSingle("CG\\SHEET", q.store.PartBuffer());
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(PixelsOf(q.store.PartBuffer(), b), first);

    folder.Write("CG/SHEET.PNG", tool::EncodePng(second));
    const PictureLoad c = q.store.LoadSingle("CG\\SHEET", q.store.PartBuffer());
    EXPECT_EQ(PixelsOf(q.store.PartBuffer(), c), second);

    // A damaged file is refused at every load, and leaves nothing behind for the good one after it.
    std::vector<uint8_t> damaged = tool::EncodePng(first);
    damaged.resize(damaged.size() / 2);
    folder.Write("CG/SHEET.PNG", damaged);
    q.problems.clear();
    EXPECT_TRUE(q.store.LoadPicture("CG\\SHEET").IsEmpty());
    EXPECT_TRUE(q.store.LoadPicture("CG\\SHEET").IsEmpty());
    EXPECT_EQ(q.problems.size(), 2u);
    folder.Write("CG/SHEET.PNG", tool::EncodePng(second));
    const PictureLoad d = q.store.LoadPicture("CG\\SHEET");
    EXPECT_EQ(PixelsOf(q.store.DecodeBuffer(), d), second);
}

// ---- Flags and remembered names ----

TEST(PictureStoreFlags, WindowFramePicturesAreMarkedWhileLoaded) {
    PictureFolder folder;
    folder.WriteSubstitutes();
    QuietStore q;
    const struct {
        const char* name;
        bool follows;
    } cases[] = {{"CG\\WAKU00", true},     {"CG\\___MSGDLG512", true}, {"___MSGDLG", true},
                 {"CG\\WAKUB_BASE", true}, {"CG\\BLOGWP", true},       {"CG\\waku00", false},
                 {"CG\\WAKU00X", false},   {"CG\\WAKU", false},        {"WAKU00\\EV01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q.store.LoadPicture(c.name);
        EXPECT_EQ(g_FollowsWindowAlpha, c.follows);
    }
}

TEST(PictureStoreFlags, LoadingAnotherNameForgetsTheTextBoxPicture) {
    PictureFolder folder;
    folder.WriteSubstitutes();
    QuietStore q;
    q.store.SetTextBoxPictureName("CG\\WAKU00");
    q.store.LoadComposite("CG\\WAKU00", q.store.PartBuffer());
    EXPECT_EQ(q.store.TextBoxPictureName(), "CG\\WAKU00");
    q.store.LoadComposite("CG\\WAKU01", q.store.PartBuffer());
    EXPECT_EQ(q.store.TextBoxPictureName(), "");
}

TEST(PictureStoreFlags, BaseNamesSplitAtTheLastBackslashOutsideDoubleByteCharacters) {
    EXPECT_EQ(PictureBaseName("CG\\EV01"), "EV01");
    EXPECT_EQ(PictureBaseName("EV01"), "EV01");
    EXPECT_EQ(PictureBaseName("CG\\SUB\\"), "");
    // "表" is 0x95 0x5C in Shift-JIS: its second byte is no separator.
    EXPECT_EQ(PictureBaseName("CG\\\x95\x5C"), "\x95\x5C");
}

TEST(PictureStoreFlags, ATargetOverlappingThePackedBufferGetsTheEmptyPicture) {
    PictureFolder folder;
    folder.Write("CG/X.IAF", IafOf(Solid(2, 2, kRed)));
    QuietStore q;
    EXPECT_TRUE(q.store.LoadSingle("CG\\X", q.store.PackedBuffer().subspan(100)).IsEmpty());
    EXPECT_EQ(q.problems.size(), 1u);
}

}  // namespace
}  // namespace tsumugi::test
