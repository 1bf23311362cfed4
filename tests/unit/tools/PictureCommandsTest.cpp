// The picture commands of the built tsumugi-tool run as a user runs them: mksample, mkpic and topng
// round trips, mkarchive / ls / extract, mkevinfo, mktone, help texts, and bad input refused with one
// line on stderr, a non-zero exit and no output file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/CompositeTable.h"
#include "gfx/IafRecord.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureStore.h"
#include "gfx/ToneTable.h"
#include "lib/BmpPicture.h"
#include "lib/HostFile.h"
#include "lib/IafWriter.h"
#include "lib/PngCodec.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

using test::IsOneLine;
using test::RunTool;
using test::ToolRun;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

ArgbImage ReadPngFile(const std::string& path) {
    std::string error;
    auto image = ReadPng(test::ReadFileBytes(path), error);
    EXPECT_TRUE(image) << path << ": " << error;
    return image.value_or(ArgbImage{});
}

// Runs a command that must succeed.
void Ok(const test::TempDir& dir, const std::vector<std::string>& args) {
    const ToolRun run = RunTool(dir, args);
    ASSERT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(PictureCommands, EveryCommandExplainsItselfWithAnExample) {
    test::TempDir dir;
    for (const char* command :
         {"mkpic", "topng", "mksample", "mkarchive", "mkevinfo", "ls", "extract", "mktone"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool(dir, {command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind(std::string("usage: tsumugi-tool ") + command, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("example: tsumugi-tool " + std::string(command)), std::string::npos);
    }
    const ToolRun list = RunTool(dir, {"--help"});
    for (const char* command : {"mkpic", "topng", "mkarchive", "mkevinfo", "ls", "extract", "mktone"})
        EXPECT_NE(list.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

TEST(PictureCommands, APngMadeIntoEachPictureFormGivesTheSamePngBack) {
    test::TempDir dir;
    Ok(dir, {"mksample", "--alpha", "--seed", "5", "48", "64", dir.PathOf("in.png")});
    const ArgbImage original = ReadPngFile(dir.PathOf("in.png"));
    ASSERT_EQ(original.width, 48);
    EXPECT_EQ(original.At(0, 0) >> 24, 0u) << "the oval's corner is transparent";
    EXPECT_EQ(original.At(24, 32) >> 24, 255u);
    for (const char* out : {"pic.iaf", "pic.bmp", "pic.dds"}) {
        SCOPED_TRACE(out);
        if (std::string(out) == "pic.iaf") {
            Ok(dir, {"mkpic", "--method", "rle", dir.PathOf("in.png"), dir.PathOf(out)});
        } else {
            Ok(dir, {"mkpic", dir.PathOf("in.png"), dir.PathOf(out)});
        }
        Ok(dir, {"topng", dir.PathOf(out), dir.PathOf("back.png")});
        EXPECT_EQ(ReadPngFile(dir.PathOf("back.png")), original);
    }
    // The IAF record carries the numbers asked for.
    Ok(dir, {"mkpic", "--offset", "-7", "300", "--extra", "9", "--kind", "3", dir.PathOf("in.png"),
             dir.PathOf("n.iaf")});
    const Bytes record = test::ReadFileBytes(dir.PathOf("n.iaf"));
    const auto parsed = IafRecord::Parse(record);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, 3);
    EXPECT_EQ(parsed->numbers, (PictureNumbers{-7, 300, 400, 9}));
    const ToolRun topng = RunTool(dir, {"topng", dir.PathOf("n.iaf"), dir.PathOf("n.png")});
    EXPECT_NE(topng.out.find("numbers -7 300 400 9"), std::string::npos) << topng.out;
}

TEST(PictureCommands, OpaqueAndGreyPicturesHaveNoMask) {
    test::TempDir dir;
    Ok(dir, {"mksample", "--alpha", "20", "10", dir.PathOf("in.png")});
    Ok(dir, {"mkpic", "--opaque", dir.PathOf("in.png"), dir.PathOf("o.iaf")});
    std::string error;
    const auto opaque = UnpackIafRecord(test::ReadFileBytes(dir.PathOf("o.iaf")), error);
    ASSERT_TRUE(opaque) << error;
    EXPECT_EQ(opaque->numbers.maskMarker, 0);
    EXPECT_FALSE(PictureView::Parse(opaque->picture)->mask);
    Ok(dir, {"mkpic", "--grey", dir.PathOf("in.png"), dir.PathOf("g.iaf")});
    const auto grey = UnpackIafRecord(test::ReadFileBytes(dir.PathOf("g.iaf")), error);
    ASSERT_TRUE(grey) << error;
    const auto view = PictureView::Parse(grey->picture);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->colour.bitCount, 8);
    EXPECT_FALSE(view->mask);
}

// Pictures and a manifest for an ST archive: two poses sharing a mask, one with its own.
void WriteStandingSources(const test::TempDir& dir) {
    Ok(dir, {"mksample", "--alpha", "--seed", "1", "24", "32", dir.PathOf("a.png")});
    Ok(dir, {"mksample", "--alpha", "--seed", "2", "24", "32", dir.PathOf("b.png")});
    Ok(dir, {"mksample", "--alpha", "--seed", "3", "16", "16", dir.PathOf("c.png")});
    ASSERT_TRUE(dir.WriteFile("st.txt",
                              "# poses\nmask GIRL_M a.png 240 60\npicture GIRL_SMILE a.png\n"
                              "picture GIRL_ANGRY b.png method=stored\n"
                              "mask BOY_M c.png 10 20 3 400 method=rle\npicture BOY c.png\n"));
}

TEST(PictureCommands, ArchivesBuiltFromAManifestListExtractAndRebuild) {
    test::TempDir dir;
    WriteStandingSources(dir);
    Ok(dir, {"mkarchive", "st", dir.PathOf("ST.CGF"), dir.PathOf("st.txt")});
    const ToolRun ls = RunTool(dir, {"ls", dir.PathOf("ST.CGF")});
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_NE(ls.out.find("GIRL_ANGRY"), std::string::npos);
    EXPECT_NE(ls.out.find("stored"), std::string::npos);
    EXPECT_NE(ls.out.find("mask GIRL_M"), std::string::npos);
    EXPECT_NE(ls.out.find("numbers 10 20 400 3"), std::string::npos) << ls.out;

    // The engine reads the pictures the manifest named: colours of each file, the alpha of its mask line.
    const Bytes archive = test::ReadFileBytes(dir.PathOf("ST.CGF"));
    PictureStore store([&](std::string_view path) -> std::optional<ArchiveFile> {
        if (path == "CG\\ST.CGF") return ArchiveFile::FromBytes(archive);
        return std::nullopt;
    });
    const ArgbImage a = ReadPngFile(dir.PathOf("a.png")), b = ReadPngFile(dir.PathOf("b.png"));
    const PictureLoad angry = store.LoadPicture("CG\\GIRL_ANGRY");
    EXPECT_EQ(angry.numbers, (PictureNumbers{240, 60, 400, 0}));
    const ArgbImage shown = ToArgb(*PictureView::Parse(store.DecodedPicture()));
    for (size_t k = 0; k < shown.pixels.size(); ++k)
        ASSERT_EQ(shown.pixels[k], (b.pixels[k] & 0xFFFFFF) | (a.pixels[k] & 0xFF000000)) << k;

    Ok(dir, {"extract", dir.PathOf("ST.CGF"), "--all", dir.PathOf("out")});
    EXPECT_EQ(ReadPngFile(dir.PathOf("out/GIRL_SMILE.png")), a);
    Ok(dir, {"mkarchive", "st", dir.PathOf("again.CGF"), dir.PathOf("out/manifest.txt")});
    EXPECT_TRUE(test::ReadFileBytes(dir.PathOf("again.CGF")) == archive);

    Ok(dir, {"extract", dir.PathOf("ST.CGF"), "BOY", dir.PathOf("one")});
    EXPECT_EQ(ReadPngFile(dir.PathOf("one/BOY.png")), ReadPngFile(dir.PathOf("c.png")));
}

TEST(PictureCommands, EvbArchivesTakePicturesAndIafRecords) {
    test::TempDir dir;
    Ok(dir, {"mksample", "30", "20", dir.PathOf("bg.png")});
    Ok(dir, {"mksample", "--alpha", "8", "8", dir.PathOf("ev.png")});
    Ok(dir, {"mkpic", "--offset", "5", "6", dir.PathOf("ev.png"), dir.PathOf("ev.iaf")});
    ASSERT_TRUE(dir.WriteFile("evb.txt", "picture BG01 bg.png 0 0 opaque\npicture EV01 ev.iaf\n"));
    Ok(dir, {"mkarchive", "evb", dir.PathOf("EVB.CGF"), dir.PathOf("evb.txt")});
    Ok(dir, {"extract", dir.PathOf("EVB.CGF"), "--all", dir.PathOf("out")});
    EXPECT_EQ(ReadPngFile(dir.PathOf("out/BG01.png")), ReadPngFile(dir.PathOf("bg.png")));
    EXPECT_EQ(ReadPngFile(dir.PathOf("out/EV01.png")), ReadPngFile(dir.PathOf("ev.png")));
    const std::string manifest = test::ReadWholeFile(dir.PathOf("out/manifest.txt"));
    EXPECT_NE(manifest.find("picture EV01 EV01.png 5 6 0 400"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("opaque"), std::string::npos) << manifest;
    const ToolRun ls = RunTool(dir, {"ls", "--kind", "evb", dir.PathOf("EVB.CGF")});
    EXPECT_NE(ls.out.find("EV01.IAF"), std::string::npos) << ls.out;
}

TEST(PictureCommands, CompositeTablesAndToneTables) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("c.txt", "EV01B EV01 FACE2\nEV01C EV01 FACE3 HAND\n"));
    Ok(dir, {"mkevinfo", dir.PathOf("c.txt"), dir.PathOf("EVINFO.BIN")});
    CompositeTable table;
    table.Parse(test::ReadFileBytes(dir.PathOf("EVINFO.BIN")));
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.Find("EV01C")->parts[1], "HAND");
    EXPECT_NE(RunTool(dir, {"ls", dir.PathOf("EVINFO.BIN")}).out.find("part FACE3 part HAND"),
              std::string::npos);

    Ok(dir, {"mktone", "amp", dir.PathOf("EVE.AMP"), "scale:100,80,60"});
    Ok(dir,
       {"mktone", "tpf", dir.PathOf("TCP.TPF"), "NIGHT=scale:50,60,100", "EVE=" + dir.PathOf("EVE.AMP")});
    const auto tpf = ArchiveFile::OpenHost(dir.PathOf("TCP.TPF"));
    ASSERT_TRUE(tpf);
    const auto eve = FindTpfTable(*tpf, "EVE");
    ASSERT_TRUE(eve);
    EXPECT_TRUE(test::ReadFileBytes(dir.PathOf("EVE.AMP")) == Bytes(eve->begin(), eve->end()));
    EXPECT_EQ(FindTpfTable(*tpf, "NIGHT").value()[100], 50);
    EXPECT_NE(RunTool(dir, {"ls", dir.PathOf("TCP.TPF")}).out.find("NIGHT"), std::string::npos);
    Ok(dir, {"extract", dir.PathOf("TCP.TPF"), "EVE", dir.PathOf("tables")});
    EXPECT_TRUE(test::ReadFileBytes(dir.PathOf("tables/EVE.AMP")) ==
                test::ReadFileBytes(dir.PathOf("EVE.AMP")));
}

TEST(PictureCommands, ListingMarksEntriesWhoseSizesRunPastTheFile) {
    test::TempDir dir;
    WriteStandingSources(dir);
    Ok(dir, {"mkarchive", "st", dir.PathOf("ST.CGF"), dir.PathOf("st.txt")});
    Bytes archive = test::ReadFileBytes(dir.PathOf("ST.CGF"));
    le::Write32(archive.data() + 4 + 32 * 2 + 28, 0x7FFFFFF0);  // GIRL_ANGRY's offset
    ASSERT_TRUE(dir.WriteFile("bad.CGF", archive));
    const ToolRun ls = RunTool(dir, {"ls", "--kind", "st", dir.PathOf("bad.CGF")});
    EXPECT_EQ(ls.exitCode, 0);
    EXPECT_NE(ls.out.find("GIRL_ANGRY"), std::string::npos);
    EXPECT_NE(ls.out.find("DAMAGED"), std::string::npos) << ls.out;
    const ToolRun extract =
        RunTool(dir, {"extract", "--kind", "st", dir.PathOf("bad.CGF"), "GIRL_ANGRY", dir.PathOf("x")});
    EXPECT_NE(extract.exitCode, 0);
    EXPECT_NE(extract.err.find("run past the file"), std::string::npos) << extract.err;
}

struct BadRun {
    const char* name;
    std::vector<std::string> args;  // "@name" stands for a file of the test folder
    const char* mentions;
    const char* output;  // a file that must not be written ("" none)
};

TEST(PictureCommands, BadInputIsRefusedWithOneLineAndNoOutput) {
    test::TempDir dir;
    WriteStandingSources(dir);
    Bytes huge = MakeIafRecordFromBlock(Bytes(4000, 0xFF), 0xBFFFFFFF, {0, 0, 400, 0});
    ASSERT_TRUE(dir.WriteFile("huge.iaf", huge));
    ASSERT_TRUE(dir.WriteFile("junk.bin", "this is not a picture at all"));
    ASSERT_TRUE(dir.WriteFile("junk.xyz", "this is not an archive at all"));
    ASSERT_TRUE(dir.WriteFile("cut.dds", std::string("DDS ") + std::string(200, '\0')));
    Bytes countBeyond(40, 0);
    le::Write32(countBeyond.data(), 1000);
    ASSERT_TRUE(dir.WriteFile("EV.CGF", countBeyond));
    ASSERT_TRUE(dir.WriteFile("before.txt", "picture A a.png\nmask M a.png\n"));
    ASSERT_TRUE(dir.WriteFile("sizes.txt", "mask M a.png\npicture C c.png\n"));
    ASSERT_TRUE(dir.WriteFile("verb.txt", "mask M a.png\nimage A a.png\n"));
    ASSERT_TRUE(dir.WriteFile("missing.txt", "mask M nothing.png\n"));
    ASSERT_TRUE(dir.WriteFile("long.txt", "mask THIS_NAME_IS_LONGER_THAN_27B a.png\n"));
    ASSERT_TRUE(dir.WriteFile("longc.txt", "SIXTEEN_LETTERS_ BASE\n"));
    const BadRun cases[] = {
        {"MkpicMissingInput", {"mkpic", "@nothing.png", "@o.iaf"}, "cannot open", "o.iaf"},
        {"MkpicGarbage", {"mkpic", "@junk.bin", "@o.iaf"}, "not an IAF record", "o.iaf"},
        {"MkpicDdsWithOffsets", {"mkpic", "--offset", "1", "2", "@a.png", "@o.dds"}, "DDS", "o.dds"},
        {"MkpicBadMethod", {"mkpic", "--method", "zip", "@a.png", "@o.iaf"}, "lzss, rle or stored", "o.iaf"},
        {"MkpicOneArgument", {"mkpic", "@a.png"}, "OUT is required", ""},
        {"TopngClaimsAGigabyte", {"topng", "@huge.iaf", "@o.png"}, "size word", "o.png"},
        {"TopngCutDds", {"topng", "@cut.dds", "@o.png"}, "DDS", "o.png"},
        {"LsCountBeyondFile", {"ls", "@EV.CGF"}, "does not fit", ""},
        {"LsUnknownKind", {"ls", "@junk.xyz"}, "give --kind", ""},
        {"ExtractFromADamagedArchive",
         {"extract", "--kind", "st", "@EV.CGF", "X", "@out"},
         "does not fit",
         ""},
        {"MkarchivePictureBeforeMask", {"mkarchive", "st", "@o.CGF", "@before.txt"}, "line 1", "o.CGF"},
        {"MkarchiveSizeOfMask",
         {"mkarchive", "ev", "@o.CGF", "@sizes.txt"},
         "not the size of its mask",
         "o.CGF"},
        {"MkarchiveBadVerb", {"mkarchive", "st", "@o.CGF", "@verb.txt"}, "line 2", "o.CGF"},
        {"MkarchiveMissingFile", {"mkarchive", "st", "@o.CGF", "@missing.txt"}, "cannot open", "o.CGF"},
        {"MkarchiveLongName", {"mkarchive", "st", "@o.CGF", "@long.txt"}, "1 to 27 bytes", "o.CGF"},
        {"MkarchiveBadKind", {"mkarchive", "evinfo", "@o.CGF", "@st.txt"}, "ev, st or evb", "o.CGF"},
        {"MkevinfoLongName", {"mkevinfo", "@longc.txt", "@o.BIN"}, "longer than 15 bytes", "o.BIN"},
        {"MktoneBadSource", {"mktone", "amp", "@o.AMP", "scale:1,2"}, "scale:R,G,B", "o.AMP"},
        {"MktoneNoName", {"mktone", "tpf", "@o.TPF", "=identity"}, "NAME=SOURCE", "o.TPF"},
        {"MksampleZero", {"mksample", "0", "5", "@o.png"}, "from 1 to 4096", "o.png"},
    };
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(a[0] == '@' ? dir.PathOf(a.substr(1)) : a);
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err.rfind("tsumugi-tool " + c.args[0] + ": ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        if (c.output[0]) {
            EXPECT_FALSE(Exists(dir.PathOf(c.output)));
        }
    }
}

}  // namespace
}  // namespace tsumugi::tool
