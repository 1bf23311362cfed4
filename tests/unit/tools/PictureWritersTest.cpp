// The toolkit's picture writers against the engine's readers: every writer's output reads back, through
// the engine's code, as exactly what went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/BmpImage.h"
#include "gfx/CompositeTable.h"
#include "gfx/DdsImage.h"
#include "gfx/IafArchive.h"
#include "gfx/IafRecord.h"
#include "gfx/MaskedArchive.h"
#include "gfx/PictureStore.h"
#include "gfx/PngPicture.h"
#include "gfx/ToneTable.h"
#include "lib/ArchiveManifest.h"
#include "lib/ArchiveReader.h"
#include "lib/BmpPicture.h"
#include "lib/CompositeTableWriter.h"
#include "lib/HostFile.h"
#include "lib/IafArchiveWriter.h"
#include "lib/IafWriter.h"
#include "lib/MaskedArchiveWriter.h"
#include "lib/PngCodec.h"
#include "lib/SamplePicture.h"
#include "lib/ToneTableWriter.h"
#include "support/TempDir.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// A sample picture with an alpha that varies over the picture (every value from 0 to 255 occurs).
ArgbImage Sample(int width, int height, uint32_t seed) {
    ArgbImage image = ArgbFromBgra(width, height, MakeSamplePicture(width, height, seed));
    for (size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = (image.pixels[k] & 0xFFFFFF) | (static_cast<uint32_t>((k * 37 + seed) % 256) << 24);
    return image;
}

ArgbImage Opaque(ArgbImage image) {
    for (auto& p : image.pixels)
        p |= 0xFF000000;
    return image;
}

ArchiveFile FileOf(const Bytes& bytes) {
    return ArchiveFile::FromBytes(bytes);
}

// A store that reads only the given files.
PictureFileOpener Files(std::vector<std::pair<std::string, Bytes>> files) {
    return [files = std::move(files)](std::string_view path) -> std::optional<ArchiveFile> {
        for (const auto& [name, bytes] : files)
            if (name == path) return ArchiveFile::FromBytes(bytes);
        return std::nullopt;
    };
}

TEST(PictureWriters, PngEncodeAndDecodeAreExactInEveryChannel) {
    const ArgbImage image = Sample(37, 23, 4);
    for (const PngEffort effort : {PngEffort::Small, PngEffort::Fast}) {
        SCOPED_TRACE(effort == PngEffort::Small ? "small" : "fast");
        const Bytes png = EncodePng(image, effort);
        std::string error;
        const auto back = ReadPng(png, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, image);
        EXPECT_FALSE(DecodePng(png, 36));  // wider than the limit
    }
}

TEST(PictureWriters, BmpPicturesRoundTripWithAndWithoutMask) {
    const ArgbImage image = Sample(13, 7, 2);
    EXPECT_EQ(BmpPictureToArgb(MakeBmpPicture(image, true)), image);
    EXPECT_EQ(BmpPictureToArgb(MakeBmpPicture(image, false)), Opaque(image));
    Bytes halves = MakeColourBmp(image);
    const Bytes mask = MakeMaskBmp(image);
    halves.insert(halves.end(), mask.begin(), mask.end());
    EXPECT_EQ(halves, MakeBmpPicture(image, true));
}

TEST(PictureWriters, IafRecordsOfEveryMethodUnpackToThePicture) {
    const Bytes picture = MakeBmpPicture(Sample(30, 20, 5), true);
    const PictureNumbers numbers{-12, 345, 400, 77};
    for (PackMethod method : {PackMethod::Lzss, PackMethod::RunLength, PackMethod::Stored}) {
        SCOPED_TRACE(PackMethodName(method));
        const auto record = MakeIafRecord(picture, numbers, method, 9);
        ASSERT_TRUE(record);
        const auto parsed = IafRecord::Parse(*record);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, 9);
        EXPECT_EQ(parsed->numbers, numbers);
        EXPECT_EQ(parsed->RecordBytes(), record->size());
        Bytes out(picture.size());
        ASSERT_EQ(UnpackPictureBlock(parsed->packed, parsed->sizeWord, out), picture.size());
        EXPECT_EQ(out, picture);
        // The same record read from a file into a packed buffer: the data and then the trailer.
        Bytes packed(kPictureBufferBytes);
        const auto info = ReadIafRecord(FileOf(*record), 0, packed);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->trailer.numbers, numbers);
        EXPECT_EQ(ReadPictureTrailer(packed.data() + info->packedSize).sizeWord, parsed->sizeWord);
    }
}

TEST(PictureWriters, MaskedArchivesReadBackThroughTheStore) {
    const ArgbImage a = Sample(16, 12, 1), b = Sample(16, 12, 2), c = Sample(9, 4, 3);
    MaskedArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddMask("POSE_M", MakeMaskBmp(a), {40, 50, 400, 1}, PackMethod::Lzss, error));
    ASSERT_TRUE(writer.AddPicture("POSE_A", MakeColourBmp(a), PackMethod::RunLength, error));
    ASSERT_TRUE(writer.AddPicture("POSE_B", MakeColourBmp(b), PackMethod::Stored, error));
    ASSERT_TRUE(writer.AddMask("OTHER_M", MakeMaskBmp(c), {1, 2, 400, 0}, PackMethod::Stored, error));
    ASSERT_TRUE(writer.AddPicture("OTHER", MakeColourBmp(c), PackMethod::Lzss, error));
    EXPECT_FALSE(writer.AddPicture(std::string(28, 'X'), MakeColourBmp(c), PackMethod::Lzss, error));
    const Bytes archive = writer.Build();

    MaskedArchive reader;
    ASSERT_TRUE(reader.Open(FileOf(archive)));
    ASSERT_EQ(reader.Count(), 5u);
    EXPECT_TRUE(reader.IsMaskEntry(3));
    EXPECT_EQ(reader.MaskEntryFor(2), 0u);
    EXPECT_EQ(reader.MaskEntryFor(4), 3u);

    PictureStore store(Files({{"CG\\ST.CGF", archive}}));
    const struct {
        const char* name;
        const ArgbImage* colour;
        const ArgbImage* mask;
        PictureNumbers numbers;
    } cases[] = {{"CG\\POSE_A", &a, &a, {40, 50, 400, 1}},
                 {"CG\\POSE_B", &b, &a, {40, 50, 400, 1}},
                 {"CG\\OTHER", &c, &c, {1, 2, 400, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const PictureLoad load = store.LoadPicture(k.name);
        ASSERT_EQ(load.origin, PictureOrigin::StArchive);
        EXPECT_EQ(load.numbers, k.numbers);
        ArgbImage expected = *k.colour;
        for (size_t i = 0; i < expected.pixels.size(); ++i)
            expected.pixels[i] = (expected.pixels[i] & 0xFFFFFF) | (k.mask->pixels[i] & 0xFF000000);
        EXPECT_EQ(ToArgb(*PictureView::Parse(store.DecodedPicture())), expected);
    }
}

TEST(PictureWriters, EvbArchivesReadBackThroughTheStore) {
    const ArgbImage bg = Sample(20, 10, 8), ev = Sample(8, 8, 9);
    IafArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("BG01", *MakeIafRecord(MakeBmpPicture(bg, false), {0, 0, 0, 0}), error));
    ASSERT_TRUE(writer.Add(
        "EV01", *MakeIafRecord(MakeBmpPicture(ev, true), {3, 4, 400, 0}, PackMethod::RunLength), error));
    EXPECT_FALSE(writer.Add("TWELVELETTER", Bytes(30), error));  // "TWELVELETTER.IAF" is 16 bytes
    const Bytes archive = writer.Build();
    IafArchive reader;
    ASSERT_TRUE(reader.Open(FileOf(archive)));
    EXPECT_EQ(reader.NameAt(1), "EV01.IAF");
    PictureStore store(Files({{"CG\\EVB.CGF", archive}}));
    EXPECT_TRUE(store.DecodedPicture().empty()) << "nothing loaded yet";
    EXPECT_EQ(store.LoadPicture("CG\\BG01").numbers, (PictureNumbers{0, 0, 0, 0}));
    EXPECT_EQ(ToArgb(*PictureView::Parse(store.DecodedPicture())), Opaque(bg));
    EXPECT_EQ(store.LoadPicture("CG\\EV01").numbers, (PictureNumbers{3, 4, 400, 0}));
    EXPECT_EQ(ToArgb(*PictureView::Parse(store.DecodedPicture())), ev);
}

TEST(PictureWriters, CompositeTablesReadBackEntryForEntry) {
    std::string error;
    const std::vector<CompositeDefinition> definitions = {
        {"EV01B", "EV01", {"F1"}}, {"EV02", "EV02BASE", {"A", "B", "C"}}, {"EV03", "BASE", {}}};
    const auto table = MakeCompositeTable(definitions, error);
    ASSERT_TRUE(table) << error;
    CompositeTable parsed;
    parsed.Parse(*table);
    ASSERT_EQ(parsed.Count(), definitions.size());
    for (size_t i = 0; i < definitions.size(); ++i) {
        const CompositeEntry& e = parsed.At(i);
        EXPECT_EQ(e.name, definitions[i].name);
        EXPECT_EQ(e.base, definitions[i].base);
        ASSERT_EQ(static_cast<size_t>(e.partCount), definitions[i].parts.size());
        for (size_t k = 0; k < definitions[i].parts.size(); ++k)
            EXPECT_EQ(e.parts[k], definitions[i].parts[k]);
    }
    EXPECT_FALSE(MakeCompositeTable({{"SIXTEEN_LETTERS_", "B", {}}}, error));
    EXPECT_FALSE(MakeCompositeTable({{"A", "B", {"1", "2", "3", "4"}}}, error));
    const auto source = ParseCompositeSource("# composites\nEV01B EV01 F1  # smile\n\nEV03 BASE\n", error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->size(), 2u);
    EXPECT_EQ((*source)[0].parts, std::vector<std::string>{"F1"});
    EXPECT_FALSE(ParseCompositeSource("ONLYONE\n", error));
    EXPECT_EQ(error, "line 1: expected NAME BASE and up to three parts");
}

TEST(PictureWriters, ToneTableFilesReadBackThroughTheEngine) {
    std::string error;
    ToneTable night = *ToneTableFromSource("scale:50,60,100", error);
    EXPECT_EQ(night[200], 100);        // red 200 × 50 %
    EXPECT_EQ(night[256 + 200], 120);  // green 200 × 60 %
    EXPECT_EQ(night[512 + 200], 200);
    EXPECT_EQ(ToneTableFromSource("scale:300,0,0", error).value()[100], 255);
    EXPECT_FALSE(ToneTableFromSource("scale:1,2", error));
    const auto tpf = MakeTpf({{"NIGHT", night}, {"SAME", IdentityToneTable()}}, error);
    ASSERT_TRUE(tpf);
    EXPECT_EQ(FindTpfTable(FileOf(*tpf), "NIGHT"), night);
    EXPECT_EQ(FindTpfTable(FileOf(*tpf), "SAME"), IdentityToneTable());
    const auto back = ReadTpf(*tpf);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1].first, "SAME");
    EXPECT_FALSE(MakeTpf({{std::string(20, 'N'), night}}, error));
    EXPECT_FALSE(MakeTpf(std::vector<std::pair<std::string, ToneTable>>(64, {"N", night}), error));
}

TEST(PictureWriters, DdsImagesReadBackExactly) {
    const ArgbImage image = Sample(11, 6, 7);
    const Bytes dds = MakeDds(image);
    const auto parsed = DdsImage::Parse(dds);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ToArgb(*parsed), image);
}

TEST(PictureWriters, ExtractingAllAndRebuildingFromTheManifestGivesTheSameArchive) {
    test::TempDir dir;
    const ArgbImage a = Sample(16, 12, 1), b = Sample(16, 12, 2), lone = Sample(5, 5, 3);
    MaskedArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddMask("POSE_M", MakeMaskBmp(a), {40, 50, 400, 1}, PackMethod::Lzss, error));
    ASSERT_TRUE(writer.AddPicture("POSE_A", MakeColourBmp(a), PackMethod::RunLength, error));
    ASSERT_TRUE(writer.AddPicture("POSE_B", MakeColourBmp(b), PackMethod::Stored, error));
    ASSERT_TRUE(writer.AddMask("LONE_M", MakeMaskBmp(lone), {0, 0, 0, 5}, PackMethod::Lzss, error));
    const Bytes original = writer.Build();
    ASSERT_TRUE(dir.WriteFile("ST.CGF", original));

    ArchiveReader reader;
    ASSERT_TRUE(reader.Open(dir.PathOf("ST.CGF"), ArchiveKind::Masked, error)) << error;
    ASSERT_EQ(ExtractAll(reader, dir.Path(), error), 2u) << error;
    std::vector<uint8_t> manifest;
    ASSERT_TRUE(ReadHostFile(dir.PathOf("manifest.txt"), manifest, error));
    const auto rebuilt =
        BuildArchiveFromManifest(ArchiveKind::Masked, std::string(manifest.begin(), manifest.end()),
                                 dir.Path(), PackMethod::Lzss, error);
    ASSERT_TRUE(rebuilt) << error;
    EXPECT_TRUE(*rebuilt == original);
}

}  // namespace
}  // namespace tsumugi::tool
