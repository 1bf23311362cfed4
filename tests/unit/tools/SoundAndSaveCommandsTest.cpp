// The sound and save commands run as a user runs them: Ogg tones into voice archives and back out
// byte for byte, the voice list, the probe files, save records and flag files printed readably, and
// bad input refused with a message and a non-zero exit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/LayerRecord.h"
#include "save/FlagFiles.h"
#include "save/GlobalFlags.h"
#include "save/SaveRecordLayout.h"
#include "save/SeenPictures.h"
#include "sound/ProbeWave.h"
#include "support/GameFolder.h"
#include "support/ToolRunner.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;
using test::IsOneLine;
using test::RunTool;
using test::ToolRun;

// Two tones that differ in rate, length and channel count give clips of different sizes, so each
// clip's offset and extracted bytes can be told apart.
TEST(VoiceCommands, ClipsGoIntoAnArchiveAndComeBackOutByteForByte) {
    test::TempDir dir;
    ASSERT_EQ(RunTool(dir, {"mkogg", "--rate", "22050", "--seconds", "0.2", dir.PathOf("a.ogg")}).exitCode,
              0);
    ASSERT_EQ(RunTool(dir, {"mkogg", "--channels", "2", "--hz", "880", dir.PathOf("b.ogg")}).exitCode, 0);
    const Bytes a = test::ReadFileBytes(dir.PathOf("a.ogg")), b = test::ReadFileBytes(dir.PathOf("b.ogg"));
    ASSERT_FALSE(a.empty());

    // mkvoice takes the archive path first, then the clips in the order they are stored.
    const ToolRun made =
        RunTool(dir, {"mkvoice", dir.PathOf("CH01.SUD"), dir.PathOf("a.ogg"), dir.PathOf("b.ogg")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    char second[16];
    // The test expects the second clip's offset to be 4 plus the first clip's size, and the
    // archive to be 8 bytes longer than both clips together. This fits a 4-byte field before each
    // clip. For example, a 3000-byte first clip prints "0x00000bbc".
    std::snprintf(second, sizeof second, "0x%08zx", 4 + a.size());
    // The trailing space keeps "0x00000000" from matching inside a longer token.
    EXPECT_NE(made.out.find("0x00000000 "), std::string::npos) << made.out;
    EXPECT_NE(made.out.find(std::string(second) + " "), std::string::npos) << made.out;
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("CH01.SUD")).size(), 8 + a.size() + b.size());

    const ToolRun listed = RunTool(dir, {"lsvoice", dir.PathOf("CH01.SUD")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The first clip's line shows the rate 22050 and the 0.200 seconds given to mkogg. The second
    // clip's line shows 2 channels and 44100, the rate the test expects when --rate is left out.
    EXPECT_NE(listed.out.find("22050   0.200"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("       2  44100"), std::string::npos) << listed.out;

    // With --all, each clip is named after its offset in eight hex digits.
    const ToolRun all = RunTool(dir, {"extractvoice", dir.PathOf("CH01.SUD"), "--all", dir.PathOf("out")});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("out/clip_00000000.ogg")), a);
    // second + 2 skips the "0x", so the file name holds only the eight digits.
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("out/clip_" + std::string(second + 2) + ".ogg")), b);

    // A single clip is chosen by the same "0x..." offset that mkvoice printed.
    const ToolRun one = RunTool(dir, {"extractvoice", dir.PathOf("CH01.SUD"), second, dir.PathOf("one")});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(test::ReadFileBytes(dir.PathOf("one/clip_" + std::string(second + 2) + ".ogg")), b);
}

TEST(VoiceCommands, VoiceListIsWrittenAndListed) {
    test::TempDir dir;
    // The archive names keep their backslashes as given on the command line.
    const ToolRun made =
        RunTool(dir, {"mkvoicelist", dir.PathOf("VOICE.LST"), "VOICE\\CH01.SUD", "VOICE\\CH02.SUD"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // In the file each name ends in CR LF. lsvoice prints plain newlines, with each index
    // right-aligned in two columns.
    EXPECT_EQ(test::ReadWholeFile(dir.PathOf("VOICE.LST")), "VOICE\\CH01.SUD\r\nVOICE\\CH02.SUD\r\n");
    const ToolRun listed = RunTool(dir, {"lsvoice", dir.PathOf("VOICE.LST")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, " 0 VOICE\\CH01.SUD\n 1 VOICE\\CH02.SUD\n");
}

TEST(VoiceCommands, ProbeFilesCarryTheirFormats) {
    test::TempDir dir;
    // Without --format, mkprobe writes the two 16-bit 44100 files. A second run with --format adds
    // a third file to the same folder and leaves the first two in place.
    ASSERT_EQ(RunTool(dir, {"mkprobe", dir.PathOf("game")}).exitCode, 0);
    const ToolRun extra = RunTool(dir, {"mkprobe", "--format", "22050,8,2", dir.PathOf("game")});
    ASSERT_EQ(extra.exitCode, 0) << extra.err;
    const struct {
        const char* file;
        WaveFormat format;
    } expected[] = {{"game/VOICES/vA440201.wav", PcmFormat(44100, 16, 1)},
                    {"game/VOICES/vA440202.wav", PcmFormat(44100, 16, 2)},
                    {"game/VOICES/vA220102.wav", PcmFormat(22050, 8, 2)}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        std::string error;
        // When the bytes are not a wave file it can read, ParseWave gives an empty result and
        // fills `error`.
        const auto info = ParseWave(test::ReadFileBytes(dir.PathOf(e.file)), error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->format, e.format);
    }
}

// A game folder with the standard definition and an event-picture list.
class SaveGame {
  public:
    // The three names after ChkNameStr make up the event-picture list. dumpflags counts against it
    // ("of 3 event pictures") and names seen pictures from it.
    SaveGame() {
        std::string definition = m_folder.StandardDefinition();
        definition += "//ChkNameStr,EV001,EV002,EV003,//END,";
        m_folder.Definition(definition).Write();
        ::mkdir(m_folder.PathOf("SAVE").c_str(), 0755);
    }
    std::string PathOf(const std::string& name) const { return m_folder.PathOf(name); }
    // ASSERT_TRUE inside a void helper returns only from this helper, so the calling test carries
    // on after a failed write.
    void Write(const std::string& name, const Bytes& bytes) { ASSERT_TRUE(m_folder.WriteFile(name, bytes)); }

  private:
    test::GameFolder m_folder;
};

// Writes `value` little-endian into the field, at most four bytes and never past the field's
// width. Into a two-byte field, 2026 (0x07EA) goes in as 0xEA, 0x07, and the higher bytes are
// dropped.
void Put(Bytes& record, SaveField field, uint32_t value) {
    for (size_t i = 0; i < SaveFieldWidth(field) && i < 4; ++i)
        record[SaveFieldOffset(field) + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills one record with values that dumpsave prints in a form the test can find. Every other byte
// stays zero.
Bytes SampleRecord() {
    Bytes record(kSaveRecordBytes, 0);
    Put(record, SaveField::Year, 2026);
    Put(record, SaveField::Month, 12);
    Put(record, SaveField::Day, 13);
    Put(record, SaveField::Hour, 17);
    Put(record, SaveField::Minute, 5);
    const std::string title = "SCENE-7";
    // The title is copied without a terminator, so the zero bytes already after it end it.
    std::memcpy(record.data() + SaveFieldOffset(SaveField::SceneTitle), title.data(), title.size());
    Put(record, SaveField::MusicTrack, 7);
    Put(record, SaveField::MusicLoops, 255);
    Put(record, SaveField::ResumePosition, 0x1234);
    // The comment and the expected "5=42" put variable 5 at byte 10, which is two bytes per
    // variable, with 42 in the low byte.
    record[SaveFieldOffset(SaveField::Variables) + 10] = 42;  // variable 5
    LayerRecords layers{};
    // Every layer starts as kNullName, so only the two layers set below count as shown.
    for (auto& r : layers) {
        SetField(r.tag, kNullName);
        SetField(r.picture, kNullName);
    }
    SetField(layers[kBackgroundRecord].tag, "BG01");
    SetField(layers[kBackgroundRecord].picture, "CG\\BG01");
    SetField(layers[1].tag, "GIRL_A");
    SetField(layers[1].picture, "CG\\GIRL_A");
    // The layer records are copied raw, so dumpsave reads their in-memory layout.
    std::memcpy(record.data() + SaveFieldOffset(SaveField::Layers), layers.data(), sizeof layers);
    Put(record, SaveField::OverlayX, 0xFFFFFFFFu);
    return record;
}

TEST(SaveCommands, DumpsaveShowsTheUsedRecords) {
    SaveGame game;
    // A SaveData.SAV is the four-byte "TSMG" header followed by 200 records. Only slot 3 is filled
    // here; the rest stay all zero.
    Bytes file = {'T', 'S', 'M', 'G'};
    file.resize(4 + 200 * kSaveRecordBytes, 0);
    const Bytes record = SampleRecord();
    // Slot n starts at byte 4 + n * kSaveRecordBytes.
    std::copy(record.begin(), record.end(), file.begin() + 4 + 3 * static_cast<long>(kSaveRecordBytes));
    game.Write("SAVE/SaveData.SAV", file);
    test::TempDir scratch;
    const ToolRun run = RunTool(scratch, {"dumpsave", game.PathOf("SAVE/SaveData.SAV")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // All-zero records count as unused. Without --all they are not printed at all, which the last
    // check of this run shows for slot 0.
    EXPECT_NE(run.out.find("200 records, 1 used"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 3: 2026/12/13 17:05  \"SCENE-7\""), std::string::npos) << run.out;
    // The resume position is printed as six hex digits, so 0x1234 appears as "0x001234".
    EXPECT_NE(run.out.find("resume 0x001234"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("music 7 (loops 255)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("background   BG01 (CG\\BG01)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("character 1  GIRL_A"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("variables (1 not 0): 5=42"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("slot 0"), std::string::npos);

    // With --all the unused slots are printed too, each as "empty".
    const ToolRun all = RunTool(scratch, {"dumpsave", "--all", game.PathOf("SAVE/SaveData.SAV")});
    EXPECT_NE(all.out.find("slot 0: empty"), std::string::npos);
}

TEST(SaveCommands, DumpsaveReadsTheQuickSaveFile) {
    SaveGame game;
    // A quick-save file has the same header, followed here by two copies of the sample record.
    Bytes file = {'T', 'S', 'M', 'G'};
    const Bytes record = SampleRecord();
    file.insert(file.end(), record.begin(), record.end());
    file.insert(file.end(), record.begin(), record.end());
    game.Write("SAVE/SaveData.QSV", file);
    test::TempDir scratch;
    const ToolRun run = RunTool(scratch, {"dumpsave", game.PathOf("SAVE/SaveData.QSV")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("quick saves, 2 records, 2 used"), std::string::npos) << run.out;
    // Quick saves are numbered from 1 in the output.
    EXPECT_NE(run.out.find("quick save 1: 2026/12/13"), std::string::npos) << run.out;
}

TEST(SaveCommands, DumpflagsShowsReadMessagesSeenPicturesAndGlobalFlags) {
    SaveGame game;
    // f_mess.flg must be exactly 10240 bytes, as the DumpflagsWrongSize case requires, and holds
    // one bit per message.
    Bytes read(10240, 0);
    // Message n is bit n % 8 of byte n / 8, lowest bit first. So 9, 10 and 11 are bits 1 to 3 of
    // byte 1, and 100 is bit 4 of byte 12.
    for (int n : {9, 10, 11, 100})
        read[static_cast<size_t>(n / 8)] |= static_cast<uint8_t>(1u << (n % 8));
    game.Write("SAVE/f_mess.flg", read);
    // The fixed seed makes the filler bytes, and so the whole file, the same on every run.
    std::mt19937 random(11);
    // There are three entries for the three names in the definition, with picture 1 seen. The
    // output names it by its zero-based index as "1 EV002".
    const Bytes seen = {0, SeenPictureBit(1), 0};
    Bytes global(kGlobalFlagCount, 0);
    // Global flags are numbered from 1: flag 1 is in byte 0 and flag 86 in byte 85. The output
    // prints them by those numbers.
    global[0] = GlobalFlagBit(1);
    global[85] = GlobalFlagBit(86);
    // MakeDataFlagImage draws each filler byte it needs from the lambda.
    game.Write("SAVE/f_data.flg",
               MakeDataFlagImage(seen, global, [&] { return static_cast<uint8_t>(random()); }));

    test::TempDir scratch;
    const ToolRun messages = RunTool(scratch, {"dumpflags", game.PathOf("SAVE/f_mess.flg")});
    ASSERT_EQ(messages.exitCode, 0) << messages.err;
    EXPECT_NE(messages.out.find("4 messages read"), std::string::npos) << messages.out;
    // Consecutive message numbers are joined into a range, while a lone number stands alone.
    EXPECT_NE(messages.out.find("read: 9-11 100\n"), std::string::npos) << messages.out;

    const ToolRun data = RunTool(scratch, {"dumpflags", game.PathOf("SAVE/f_data.flg")});
    ASSERT_EQ(data.exitCode, 0) << data.err;
    EXPECT_NE(data.out.find("1 of 3 event pictures seen, 2 of 86 global flags set"), std::string::npos)
        << data.out;
    EXPECT_NE(data.out.find("  1 EV002\n"), std::string::npos) << data.out;
    EXPECT_NE(data.out.find("global flags: 1 86\n"), std::string::npos) << data.out;

    // A 4096-byte file of one repeated byte is known by its size, since it is not refused as
    // "neither", but its contents fail the check. dumpflags then exits 1 instead of printing.
    game.Write("SAVE/f_data.flg", Bytes(4096, 0x55));
    const ToolRun edited = RunTool(scratch, {"dumpflags", game.PathOf("SAVE/f_data.flg")});
    EXPECT_EQ(edited.exitCode, 1);
    EXPECT_NE(edited.err.find("edited or damaged"), std::string::npos) << edited.err;
}

// The engine finds "VOICES\\vA440201.wav" in a folder "voices" (names match in any letter case), so
// mkprobe writes there too, and over a probe file of another case, instead of adding a second folder or
// file the engine would never read.
TEST(VoiceCommands, ProbeFilesGoWhereTheEngineLooksInAnyLetterCase) {
    test::TempDir dir;
    // Only a lower-case "voices" folder exists. In it is a non-wave file whose name differs only
    // in letter case from one that mkprobe writes.
    ASSERT_EQ(::mkdir(dir.PathOf("game").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.PathOf("game/voices").c_str(), 0755), 0);
    ASSERT_TRUE(dir.WriteFile("game/voices/VA440202.WAV", "not a wave yet"));
    const ToolRun run = RunTool(dir, {"mkprobe", dir.PathOf("game")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat st;
    // stat fails on the upper-case folder and the lower-case file name, so mkprobe created neither
    // a second folder nor a second file.
    EXPECT_NE(::stat(dir.PathOf("game/VOICES").c_str(), &st), 0) << "no second folder";
    EXPECT_NE(::stat(dir.PathOf("game/voices/vA440202.wav").c_str(), &st), 0) << "no second file";
    // Both files now parse as waves, so the old file of other case was overwritten where it was.
    for (const char* file : {"game/voices/vA440201.wav", "game/voices/VA440202.WAV"}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_TRUE(ParseWave(test::ReadFileBytes(dir.PathOf(file)), error)) << error;
    }
    // The printed path uses the folder name as found on disk.
    EXPECT_NE(run.out.find(dir.PathOf("game/voices/vA440201.wav")), std::string::npos) << run.out;
}

// ---- Bad input to the reading commands ----

struct BadInputCase {
    const char* label;
    std::vector<std::string> args;  // "@name" is replaced by the path of a file made from `content`
    Bytes content;
    // Text that the error message must contain.
    const char* errHas;
};

// Each BadInputCase runs as its own test, named by its label.
class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, GivesAMessageAndANonZeroExitWithoutCrashing) {
    const BadInputCase& c = GetParam();
    SaveGame game;  // a definition beside the files, for the save commands
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // An argument that starts with "@" names a file, written from `content` into the game's
        // SAVE folder. Any other argument is passed through as it is.
        if (a.rfind("@", 0) == 0) {
            game.Write("SAVE/" + a.substr(1), c.content);
            args.push_back(game.PathOf("SAVE/" + a.substr(1)));
        } else {
            args.push_back(a);
        }
    }
    test::TempDir scratch;
    const ToolRun run = RunTool(scratch, args);
    // The run must fail with an ordinary exit code. The test reads a code of 128 or more as a
    // signal number plus 128, which means a crash.
    EXPECT_GT(run.exitCode, 0);
    EXPECT_LT(run.exitCode, 128) << "killed by signal " << run.exitCode - 128;
    EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
}

Bytes Repeated(size_t n, uint8_t b) {
    return Bytes(n, b);
}

// mkvoicelist with 38 archive names, one more than a list holds.
std::vector<std::string> TooManyNames() {
    std::vector<std::string> args = {"mkvoicelist", "/tmp/never.lst"};
    args.insert(args.end(), 38, "A.SUD");
    return args;
}

// In LsvoiceGarbageClip, the first four bytes give a length of 8 little-endian, and the eight
// bytes after them are not an Ogg stream. The "/nonexistent" paths make opening the file fail.
// TooManyNames gives one name more than a list holds, so the message cites 37.
INSTANTIATE_TEST_SUITE_P(
    Commands, BadInput,
    testing::Values(
        BadInputCase{"LsvoiceHugeLength", {"lsvoice", "@x.sud"}, Repeated(64, 0xFF), "runs past"},
        BadInputCase{
            "LsvoiceGarbageClip", {"lsvoice", "@x.sud"}, {8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, "not Ogg"},
        BadInputCase{"LsvoiceMissing", {"lsvoice", "/nonexistent/x.sud"}, {}, "cannot open"},
        BadInputCase{"LsvoiceLongList", {"lsvoice", "@V.LST"}, Repeated(600, 'a'), "longer than 259"},
        BadInputCase{"ExtractvoiceBadOffset",
                     {"extractvoice", "@x.sud", "12abc", "/tmp"},
                     Repeated(8, 0),
                     "not a number"},
        BadInputCase{
            "ExtractvoiceOutside", {"extractvoice", "@x.sud", "0x10000", "/tmp"}, Repeated(8, 0), "outside"},
        BadInputCase{
            "ExtractvoiceEmptyClip", {"extractvoice", "@x.sud", "--all", "/tmp"}, Repeated(8, 0), "empty"},
        BadInputCase{"MkvoiceNotOgg", {"mkvoice", "/tmp/never.sud", "@n.ogg"}, Repeated(100, 3), "Ogg"},
        BadInputCase{"MkvoiceNoClips", {"mkvoice", "/tmp/never.sud"}, {}, "CLIP.ogg is required"},
        BadInputCase{"MkvoicelistTooMany", TooManyNames(), {}, "37"},
        BadInputCase{
            "MkprobeBadFormat", {"mkprobe", "--format", "44100,24,1", "/tmp/never"}, {}, "8 or 16 bits"},
        BadInputCase{"MkoggBadRate", {"mkogg", "--rate", "100", "/tmp/never.ogg"}, {}, "rate"},
        BadInputCase{"DumpsaveGarbage", {"dumpsave", "@SaveData.SAV"}, Repeated(1000, 'z'), "header"},
        BadInputCase{"DumpsaveCutRecord",
                     {"dumpsave", "@SaveData.QSV"},
                     {'T', 'S', 'M', 'G', 1, 2, 3},
                     "inside a record"},
        BadInputCase{"DumpsaveNoDefinition", {"dumpsave", "/nonexistent/dir/SaveData.SAV"}, {}, "definition"},
        BadInputCase{"DumpflagsWrongSize", {"dumpflags", "@f_mess.flg"}, Repeated(100, 1), "10240"},
        BadInputCase{"DumpflagsUnknownSize", {"dumpflags", "@flags.bin"}, Repeated(77, 1), "neither"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each of these commands must answer --help with exit code 0 and an example line. Each must also
// appear in the top-level list as two spaces, its name and a space.
TEST(SoundAndSaveCommands, EveryCommandHasHelpWithAnExample) {
    test::TempDir dir;
    for (const char* cmd : {"mkogg", "mkvoice", "mkvoicelist", "lsvoice", "extractvoice", "mkprobe",
                            "dumpsave", "dumpflags", "audit"}) {
        SCOPED_TRACE(cmd);
        const ToolRun help = RunTool(dir, {cmd, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find("example: tsumugi-tool "), std::string::npos);
        const ToolRun list = RunTool(dir, {"--help"});
        EXPECT_NE(list.out.find(std::string("  ") + cmd + " "), std::string::npos);
    }
}

}  // namespace
}  // namespace tsumugi::tool
