// The voice formats: "VOICE.LST", voice archives and their clips, Ogg streams and the probe WAV files,
// built with the toolkit and read back with the engine's readers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/OggSample.h"
#include "lib/ProbeWaveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "sound/OggClipDecoder.h"
#include "sound/OggStreamInfo.h"
#include "sound/ProbeWave.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds an Ogg tone with the toolkit; on failure the test is marked failed and an empty buffer is
// returned, so the caller goes on with bytes that the readers refuse.
Bytes Tone(long rate, int channels, double seconds, double hz = 440.0) {
    std::string error;
    auto ogg = tool::MakeOggTone({rate, channels, seconds, hz}, error);
    EXPECT_TRUE(ogg.has_value()) << error;
    return ogg.value_or(Bytes{});
}

// ---- VOICE.LST ----

struct VoiceListCase {
    const char* label;
    std::string text;
    std::vector<std::string> names;
    size_t lineCount;
};

class VoiceListParse : public testing::TestWithParam<VoiceListCase> {};

TEST_P(VoiceListParse, GivesEachLineItsIndex) {
    const VoiceListCase& c = GetParam();
    // Each case checks the kept names in file order, the count of all lines read, and that none of
    // these short lists reports an overflow.
    const VoiceList list = ParseVoiceList(c.text);
    EXPECT_EQ(list.names, c.names);
    EXPECT_EQ(list.lineCount, c.lineCount);
    EXPECT_FALSE(list.Overflows());
}

// An empty line still takes a slot, so C.SUD keeps index 2, and a last line without a line end
// still counts as a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, VoiceListParse,
    testing::Values(
        VoiceListCase{"Empty", "", {}, 0},
        VoiceListCase{"CrLf", "VOICE\\A.SUD\r\nVOICE\\B.SUD\r\n", {"VOICE\\A.SUD", "VOICE\\B.SUD"}, 2},
        VoiceListCase{"Lf", "A.SUD\nB.SUD\n", {"A.SUD", "B.SUD"}, 2},
        VoiceListCase{"NoLastLineEnd", "A.SUD\r\nB.SUD", {"A.SUD", "B.SUD"}, 2},
        VoiceListCase{"EmptyLineKeepsItsIndex", "A.SUD\r\n\r\nC.SUD\r\n", {"A.SUD", "", "C.SUD"}, 3}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VoiceList, KeepsOnlyTheFirst37ArchivesAndSaysSo) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "V" + std::to_string(i) + ".SUD\r\n";
    const VoiceList list = ParseVoiceList(text);
    // Of 40 lines only the first 37 names are kept (V0 to V36), lineCount still counts all 40, and
    // Name(37) answers nullopt as the first index past the kept names.
    ASSERT_EQ(list.names.size(), kVoiceFileCount);
    EXPECT_EQ(list.names.back(), "V36.SUD");
    EXPECT_EQ(list.lineCount, 40u);
    EXPECT_TRUE(list.Overflows());
    EXPECT_EQ(list.Name(37), std::nullopt);
}

TEST(VoiceList, CutsALineThatDoesNotFitItsBuffer) {
    // A 300-character line is cut to 259 characters, its index 1 is listed in longLines, and the
    // line after it is still read whole.
    const std::string longName(300, 'x');
    const VoiceList list = ParseVoiceList("A.SUD\r\n" + longName + "\r\nC.SUD\r\n");
    ASSERT_EQ(list.names.size(), 3u);
    EXPECT_EQ(list.names[1], std::string(259, 'x'));
    EXPECT_EQ(list.longLines, std::vector<size_t>{1});
    EXPECT_EQ(list.names[2], "C.SUD");
}

TEST(VoiceList, WrittenListReadsBackAndRefusesWhatCannotBeStored) {
    std::string error;
    const std::vector<std::string> names = {"VOICE\\CH01.SUD", "", "VOICE\\CH03.SUD"};
    const auto text = tool::MakeVoiceList(names, error);
    ASSERT_TRUE(text) << error;
    // Every name, the last one included, ends with CR LF, and the empty name becomes an empty
    // line, so parsing gives the same three entries back.
    EXPECT_EQ(*text, "VOICE\\CH01.SUD\r\n\r\nVOICE\\CH03.SUD\r\n");
    EXPECT_EQ(ParseVoiceList(*text).names, names);

    // 38 names are one more than the list keeps and the error names the limit of 37; a
    // 260-character name is one past the 259 a line keeps; and a name holding CR LF would split
    // into two lines on reading.
    EXPECT_FALSE(tool::MakeVoiceList(std::vector<std::string>(38, "A.SUD"), error));
    EXPECT_NE(error.find("37"), std::string::npos);
    EXPECT_FALSE(tool::MakeVoiceList({std::string(260, 'a')}, error));
    EXPECT_FALSE(tool::MakeVoiceList({"A\r\nB"}, error));
}

// The list and its archives are found in the game folder as the engine finds files: by Windows-style
// names matched in any case.
TEST(VoiceList, IsLoadedFromTheGameFolderWithItsArchivesInAnyCase) {
    // Enter::Yes makes LoadVoiceList read from the temporary folder; before voice.lst is written
    // there it returns nullopt.
    test::TempDir dir(test::TempDir::Enter::Yes);
    EXPECT_EQ(LoadVoiceList(), std::nullopt);
    ASSERT_TRUE(dir.WriteFile("voice.lst", "VOICE\\CH01.SUD\r\n"));
    ASSERT_EQ(::mkdir(dir.PathOf("voice").c_str(), 0755), 0);
    std::string error;
    const auto built = tool::BuildVoiceArchive({Tone(44100, 1, 0.05)}, error);
    ASSERT_TRUE(built) << error;
    // The list names VOICE\CH01.SUD while the files on disk are in lower case, so the list and the
    // archive are found only through the case-insensitive match.
    ASSERT_TRUE(dir.WriteFile("voice/ch01.sud", built->bytes));

    const auto list = LoadVoiceList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->names.size(), 1u);
    VoiceArchive archive;
    ASSERT_TRUE(archive.OpenGameFile(list->names[0], error)) << error;
    EXPECT_EQ(archive.Size(), built->bytes.size());
    // No file for CH02 exists under any case, and the error says so.
    EXPECT_FALSE(archive.OpenGameFile("VOICE\\CH02.SUD", error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
}

// ---- Ogg streams ----

TEST(OggStream, ToneDecodesWithItsFormatAndLength) {
    std::string error;
    const Bytes mono = Tone(22050, 1, 0.5);
    const auto info = ProbeOggStream(mono, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, 22050);
    // 0.5 s at 22050 Hz gives 22050 × 0.5 = 11025 frames.
    EXPECT_EQ(info->frames, 11025);

    const auto stereo = ProbeOggStream(Tone(44100, 2, 0.1), error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->rate, 44100);
}

TEST(OggStream, GarbageAndCutStreamsAreRefused) {
    std::string error;
    // 4000 bytes of one repeated value hold no Ogg page, so the probe fails and fills in a reason;
    // an empty buffer and the first 40 bytes of a good tone are refused as well.
    const Bytes garbage(4000, 0x5A);
    EXPECT_FALSE(ProbeOggStream(garbage, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ProbeOggStream({}, error));
    const Bytes tone = Tone(44100, 1, 0.2);
    const Bytes cut(tone.begin(), tone.begin() + 40);  // inside the first header page
    EXPECT_FALSE(ProbeOggStream(cut, error));
}

// ---- Voice archives ----

TEST(VoiceArchive, BuiltArchiveWalksToTheSameClipsAndBytes) {
    std::string error;
    const std::vector<Bytes> clips = {Tone(44100, 1, 0.1, 440), Tone(22050, 2, 0.2, 660),
                                      Tone(44100, 1, 0.05, 880)};
    const auto built = tool::BuildVoiceArchive(clips, error);
    ASSERT_TRUE(built) << error;
    ASSERT_EQ(built->offsets.size(), 3u);
    EXPECT_EQ(built->offsets[0], 0u);
    // Each clip is stored after a 4-byte length word, so the first clip's word sits at offset 0
    // and the second's at 4 plus the first clip's size.
    EXPECT_EQ(built->offsets[1], 4 + clips[0].size());

    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("CH01.SUD", built->bytes));
    VoiceArchive archive;
    ASSERT_TRUE(archive.Open(dir.PathOf("CH01.SUD"), error)) << error;
    // Walk steps from length word to length word; an empty error after it means the whole file was
    // walked.
    const auto walked = archive.Walk(error);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(walked.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walked[i].offset, built->offsets[i]);
        EXPECT_EQ(walked[i].length, clips[i].size());
        // ClipAt reads the length word at the given offset; ReadClip then returns the clip's bytes
        // exactly as handed to the builder, and they still probe as Ogg.
        const auto clip = archive.ClipAt(built->offsets[i], error);
        ASSERT_TRUE(clip) << error;
        Bytes read;
        ASSERT_TRUE(archive.ReadClip(*clip, read, error)) << error;
        EXPECT_EQ(read, clips[i]);
        EXPECT_TRUE(ProbeOggStream(read, error)) << error;
    }
}

TEST(VoiceArchive, EmptyClipCannotBeBuilt) {
    std::string error;
    // The empty clip is the second one, and the error counts clips from 1.
    EXPECT_FALSE(tool::BuildVoiceArchive({Tone(44100, 1, 0.05), Bytes{}}, error));
    EXPECT_NE(error.find("clip 2"), std::string::npos);
}

struct DamagedArchiveCase {
    const char* label;
    Bytes tail;            // written after one good clip
    size_t clipsBefore;    // clips the walk still returns
    const char* errorHas;  // part of the reason
};

class DamagedArchive : public testing::TestWithParam<DamagedArchiveCase> {};

TEST_P(DamagedArchive, WalkStopsWithTheReasonAndKeepsTheClipsBefore) {
    const DamagedArchiveCase& c = GetParam();
    std::string error;
    const Bytes good = Tone(44100, 1, 0.05);
    // One good clip is built and the case's tail appended, so every walk finds that clip before it
    // reaches the damage.
    auto built = tool::BuildVoiceArchive({good}, error);
    ASSERT_TRUE(built) << error;
    Bytes bytes = built->bytes;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("bad.sud", bytes));
    VoiceArchive archive;
    ASSERT_TRUE(archive.Open(dir.PathOf("bad.sud"), error)) << error;
    const auto clips = archive.Walk(error);
    EXPECT_EQ(clips.size(), c.clipsBefore);
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
}

// Two bytes cannot hold a 4-byte length word; the next two tails claim more bytes than follow, one
// of them with the largest 32-bit length, which must also count as running past; the last tail is
// a zero length word.
INSTANTIATE_TEST_SUITE_P(
    Tails, DamagedArchive,
    testing::Values(DamagedArchiveCase{"CutLengthWord", {0x10, 0x00}, 1, "length word"},
                    DamagedArchiveCase{
                        "LengthPastTheEnd", {0x40, 0x00, 0x00, 0x00, 'O', 'g'}, 1, "runs past"},
                    DamagedArchiveCase{"HugeLength", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 1, "runs past"},
                    DamagedArchiveCase{"EmptyClip", {0, 0, 0, 0, 0, 0, 0, 0}, 1, "empty"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VoiceArchive, MissingFileAndOffsetsOutsideAreRefused) {
    std::string error;
    VoiceArchive archive;
    EXPECT_FALSE(archive.Open("/nonexistent/CH01.SUD", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    const Bytes good = Tone(44100, 1, 0.05);
    const auto built = tool::BuildVoiceArchive({good}, error);
    ASSERT_TRUE(built);
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("a.sud", built->bytes));
    ASSERT_TRUE(archive.Open(dir.PathOf("a.sud"), error));
    // An offset equal to the file size leaves no room for a length word, and 0xFFFFFFFF lies far
    // beyond the file.
    EXPECT_FALSE(archive.ClipAt(built->bytes.size(), error));
    EXPECT_FALSE(archive.ClipAt(0xFFFFFFFFull, error));
    EXPECT_FALSE(archive.ClipAt(2, error));  // inside the first clip: its bytes are no length word that fits
}

// ---- Decoding a clip inside its archive ----

Bytes DecodeAll(OggClipDecoder& decoder) {
    Bytes pcm;
    uint8_t buffer[4096];
    for (;;) {
        // Read fills at most the 4096-byte buffer and returns the bytes written; 0 ends the
        // stream, and any negative value fails the test and ends the loop.
        const long got = decoder.Read(buffer);
        if (got <= 0) {
            EXPECT_EQ(got, 0) << "decoding error";
            break;
        }
        pcm.insert(pcm.end(), buffer, buffer + got);
    }
    return pcm;
}

TEST(OggClipDecoder, ClipInsideTheArchiveDecodesAsTheStandaloneFile) {
    std::string error;
    const Bytes first = Tone(44100, 1, 0.1, 330), second = Tone(22050, 2, 0.3, 550);
    // The second clip is also written as a file of its own, so its decoded samples serve as the
    // expected output.
    const auto built = tool::BuildVoiceArchive({first, second, first}, error);
    ASSERT_TRUE(built) << error;
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("CH.SUD", built->bytes));
    ASSERT_TRUE(dir.WriteFile("second.ogg", second));

    OggClipDecoder whole;
    ASSERT_TRUE(whole.OpenFile(dir.PathOf("second.ogg"), error)) << error;
    const Bytes expected = DecodeAll(whole);

    VoiceArchive archive;
    ASSERT_TRUE(archive.Open(dir.PathOf("CH.SUD"), error));
    const auto clip = archive.ClipAt(built->offsets[1], error);
    ASSERT_TRUE(clip) << error;
    OggClipDecoder decoder;
    // The decoder gets the archive path and the window of the clip's data, DataStart() and length,
    // and reads the clip in place.
    ASSERT_TRUE(decoder.Open(dir.PathOf("CH.SUD"), clip->DataStart(), clip->length, error)) << error;
    EXPECT_EQ(decoder.Info().channels, 2);
    EXPECT_EQ(decoder.Info().rate, 22050);
    // 0.3 s at 22050 Hz is 6615 frames; with 2 channels and 2 bytes per sample that is 6615 × 2 ×
    // 2 = 26460 bytes of PCM.
    EXPECT_EQ(decoder.Info().frames, 6615);
    const Bytes pcm = DecodeAll(decoder);
    EXPECT_EQ(pcm.size(), 6615u * 2 * 2);
    EXPECT_EQ(pcm, expected);
    // Played again from the start: the same samples.
    ASSERT_TRUE(decoder.Rewind());
    EXPECT_EQ(DecodeAll(decoder), expected);
}

TEST(OggClipDecoder, WindowsOutsideTheFileOrOverOtherBytesAreRefused) {
    std::string error;
    const Bytes tone = Tone(44100, 1, 0.1);
    const auto built = tool::BuildVoiceArchive({tone}, error);
    ASSERT_TRUE(built);
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("CH.SUD", built->bytes));
    OggClipDecoder decoder;
    // The clip's data starts at 4 and the file is 4 + tone.size() bytes long, so a length of
    // tone.size() + 1 reaches one byte past the end.
    EXPECT_FALSE(decoder.Open(dir.PathOf("CH.SUD"), 4, tone.size() + 1, error));
    EXPECT_NE(error.find("runs past"), std::string::npos) << error;
    ASSERT_TRUE(dir.WriteFile("junk.bin", Bytes(5000, 0x5A)));
    EXPECT_FALSE(decoder.Open(dir.PathOf("junk.bin"), 100, 1000, error));
    EXPECT_NE(error.find("Ogg"), std::string::npos) << error;
    EXPECT_FALSE(decoder.Open(dir.PathOf("CH.SUD"), 4, 30, error));  // cut inside the headers
    EXPECT_FALSE(decoder.Open(dir.PathOf("missing.SUD"), 0, 10, error));
    // After the failed opens the decoder stays closed, and Read into an empty span returns 0.
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(decoder.Read(std::span<uint8_t>()), 0);
    // The exact window opens, so each refusal above comes from its window or file alone.
    ASSERT_TRUE(decoder.Open(dir.PathOf("CH.SUD"), 4, tone.size(), error)) << error;
    EXPECT_TRUE(decoder.IsOpen());
}

// ---- Probe WAV files ----

class ProbeWaveRoundTrip : public testing::TestWithParam<WaveFormat> {};

TEST_P(ProbeWaveRoundTrip, WrittenFileGivesItsFormatBack) {
    const WaveFormat format = GetParam();
    // 441 frames make the data size depend on the block size: 22050 Hz 8-bit mono gives 441 bytes,
    // an odd count, so one pad byte follows the data; 44100 Hz 16-bit mono gives 882 bytes and no
    // pad.
    const Bytes file = tool::MakeWaveFile(format, 441);
    std::string error;
    const auto info = ParseWave(file, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->format, format);
    EXPECT_EQ(info->dataBytes, 441u * format.blockAlign);
    // The data must end at the file's end, less the pad byte that follows an odd-sized data chunk.
    EXPECT_EQ(info->dataOffset + info->dataBytes, file.size() - (info->dataBytes & 1));
}

INSTANTIATE_TEST_SUITE_P(Formats, ProbeWaveRoundTrip,
                         testing::Values(PcmFormat(44100, 16, 1), PcmFormat(44100, 16, 2),
                                         PcmFormat(22050, 8, 1), PcmFormat(11025, 8, 2),
                                         PcmFormat(48000, 16, 2)));

TEST(ProbeWave, NamesCarryKhzBytesAndChannels) {
    // The digits after vA give the rate in kHz, the bytes per sample and the channel count, two
    // digits each: 44100 Hz, 16 bits and 2 channels give 44, 02 and 02.
    EXPECT_EQ(ProbeWaveName(PcmFormat(44100, 16, 2)), "VOICES\\vA440202.wav");
    EXPECT_EQ(ProbeWaveName(PcmFormat(44100, 16, 1)), "VOICES\\vA440201.wav");
    EXPECT_EQ(ProbeWaveName(PcmFormat(22050, 8, 1)), "VOICES\\vA220101.wav");
    // A rate of 100 Hz gets no name at all.
    EXPECT_EQ(ProbeWaveName(100, 2, 1), std::nullopt);
    // The toolkit's standard probes are the 44 kHz 16-bit mono and stereo formats, in that order.
    const auto standard = tool::StandardProbeFormats();
    ASSERT_EQ(standard.size(), 2u);
    EXPECT_EQ(ProbeWaveName(standard[0]), "VOICES\\vA440201.wav");
    EXPECT_EQ(ProbeWaveName(standard[1]), "VOICES\\vA440202.wav");
}

struct BadWaveCase {
    const char* label;
    size_t cut;      // keep this many bytes of a good file (0: keep all)
    size_t patchAt;  // then write `patch` here
    Bytes patch;
    const char* errorHas;
};

class BadWave : public testing::TestWithParam<BadWaveCase> {};

TEST_P(BadWave, IsRefusedWithItsReason) {
    const BadWaveCase& c = GetParam();
    // A good 10-frame 44100 Hz 16-bit mono file is the base; a cut of 0 keeps it whole before the
    // patch is written.
    Bytes file = tool::MakeWaveFile(PcmFormat(44100, 16, 1), 10);
    if (c.cut) file.resize(c.cut);
    std::copy(c.patch.begin(), c.patch.end(), file.begin() + static_cast<long>(c.patchAt));
    std::string error;
    EXPECT_FALSE(ParseWave(file, error));
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
}

// Offset 0 holds the RIFF tag, 12 the first chunk's tag and 16 its size: a size of 8 is too small
// for a format chunk, 0x7FFFFFFF reaches past the file, and the tag junk leaves no format chunk;
// TooShort keeps only 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    Damage, BadWave,
    testing::Values(BadWaveCase{"NotRiff", 0, 0, {'R', 'I', 'F', 'X'}, "RIFF"},
                    BadWaveCase{"TooShort", 10, 0, {}, "RIFF"},
                    BadWaveCase{"FormatChunkShort", 0, 16, {8, 0, 0, 0}, "shorter"},
                    BadWaveCase{"ChunkPastTheEnd", 0, 16, {0xFF, 0xFF, 0xFF, 0x7F}, "past the end"},
                    BadWaveCase{"NoFormatChunk", 0, 12, {'j', 'u', 'n', 'k'}, "no \"fmt \""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tsumugi
