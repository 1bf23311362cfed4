// The audit of a game folder: a small complete game passes clean, and each kind of fault the engine
// would meet — bad bytecode, names the folder does not hold, files that do not parse — is reported
// under its kind and makes the folder unclean.  The command's exit code follows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/ToolRunner.h"
#include "lib/GameAudit.h"
#include "lib/OggSample.h"
#include "lib/PngCodec.h"
#include "lib/ProbeWaveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "support/GameFolder.h"
#include "support/ScenarioSource.h"

namespace tsumugi::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// The last two tone fields stay fixed, so clips made here differ only in rate and channel count.
// If the tone cannot be made, the EXPECT records a non-fatal failure and an empty vector is
// returned, so the constructor still writes every other file.
Bytes Ogg(long rate, int channels) {
    std::string error;
    auto ogg = MakeOggTone({rate, channels, 0.1, 440.0}, error);
    EXPECT_TRUE(ogg) << error;
    return ogg.value_or(Bytes{});
}

// A game folder that uses one of everything the audit checks: a loose picture, music, a sound effect,
// a voice effect, two voice clips, a movie, a condition with its jump, and the probe files.
class AuditGame {
  public:
    // The directories are made before any file is written into them. mkdir results are not
    // checked; a failed directory shows up later as a failed Write.
    AuditGame() {
        for (const char* dir : {"CG", "MUS", "SND", "VSE", "VOICE", "VOICES", "SAVE"})
            ::mkdir(m_folder.PathOf(dir).c_str(), 0755);
        // The pixel vector must hold width × height entries, here 4 × 3 = 12.
        ArgbImage picture{4, 3, std::vector<uint32_t>(12, 0xFF336699u)};
        Write("CG/BG01.PNG", EncodePng(picture));
        // The standard body's movie needs this picture: the clean test counts it, and the
        // BlackScreenMissing case removes it.
        Write("CG/BLACK.PNG", EncodePng(ArgbImage{4, 3, std::vector<uint32_t>(12, 0xFF000000u)}));
        Write("MUS/TM001.ogg", Ogg(44100, 2));
        Write("SND/TW001.wav", MakeWaveFile(PcmFormat(22050, 16, 1), 100));
        Write("VSE/TV001.OGG", Ogg(44100, 1));
        std::string error;
        // The archive holds two clips, which become archive index 0 in VOICE.LST. offsets[1] is
        // the byte offset where the second clip starts, and Scenario uses it as the second msg
        // voice's offset.
        const auto archive = BuildVoiceArchive({Ogg(44100, 1), Ogg(22050, 1)}, error);
        EXPECT_TRUE(archive) << error;
        m_secondClip = archive->offsets[1];
        Write("VOICE/CH01.SUD", archive->bytes);
        // The list holds one line, with a backslash path and CR LF, so only archive index 0 is
        // listed; the VoiceArchiveNotListed case asks for index 3 and expects "lists only 1".
        const std::string list = "VOICE\\CH01.SUD\r\n";
        Write("VOICE.LST", Bytes(list.begin(), list.end()));
        // A probe file is written for each of these three formats. ProbeFileMissing and
        // ProbeFileWrongFormat later remove or overwrite two of them.
        for (const WaveFormat& f :
             {PcmFormat(44100, 16, 1), PcmFormat(44100, 16, 2), PcmFormat(22050, 16, 1)})
            Write(ProbePath(f), MakeWaveFile(f, 10));
        // The standard body's movie command names this file; a movie naming an absent file is the
        // MissingMovie fault.
        Write("OP.mpg", Bytes{0, 0, 1, 0xBA});
    }

    // The scenario: the standard body with `extra` before its last stop point.
    void Scenario(const std::string& extra) {
        // The numbered items map to files: bgm 1 to MUS\TM001.ogg, se 1 to SND\TW001.wav and vse 1
        // to VSE\TV001.OGG, as the Missing* cases show with 9, 4 and 2. Each voice item is
        // (archive index, byte offset). The if keeps its jump, and v1023 is the highest variable
        // set without complaint (v1024 is reported). With an empty extra, the body decodes to 10
        // instructions.
        const std::string source =
            "    bgm         1, 0, 0\n"
            "    se          1, 1, 0\n"
            "    vse         1, 1, 0\n"
            "    bgnow       \"BG01\"\n"
            "    msg         \"V0101\"(0, 0), \"V0102\"(0, " +
            std::to_string(m_secondClip) +
            "), \"text\"\n"
            "    movie       \"OP.mpg\", 0, 0, 0\n"
            "    if          v1 == 1\n"
            "    jump        done\n"
            "    set         v1023, 1\n"
            "done:\n" +
            extra + "    stoppoint\n";
        // Calling Scenario again replaces the scenario; the picture lookup test does this between
        // two audits.
        m_folder.Scenario(test::AssembleScenario(source));
    }

    // A failing ASSERT here returns only from Write, not from the caller. The caller goes on, and
    // the test is already marked failed.
    void Write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(m_folder.WriteFile(name, bytes)) << name;
    }
    // ProbeWaveName gives a backslash path; only the first backslash is turned into '/' for the
    // file system. The dereference expects every format passed here to have a probe name.
    static std::string ProbePath(const WaveFormat& f) {
        std::string name = *ProbeWaveName(f);
        name[name.find('\\')] = '/';
        return name;
    }
    // The fault test applies its damage after this call, so that the damage is what the audit
    // reads.
    void Finish() { m_folder.Write(); }
    const std::string& Path() const { return m_folder.Path(); }
    std::string PathOf(const std::string& name) const { return m_folder.PathOf(name); }

  private:
    test::GameFolder m_folder;
    // The byte offset of the second clip in VOICE/CH01.SUD. It is set in the constructor and read
    // by Scenario.
    uint64_t m_secondClip = 0;
};

// The full formatted report is streamed after failing expectations, so a failure shows every
// problem found.
std::string Describe(const AuditReport& report) {
    return FormatAuditReport(report);
}

// The offset 0xFFFFFFFF is the −1 of the comment below. The extra msg raises the standard 10
// instructions to the 11 checked here.
TEST(Audit, CompleteGameIsClean) {
    AuditGame game;
    // A voice item with the offset −1 plays nothing and names no clip.
    game.Scenario("    msg \"V0101\"(7, 0xFFFFFFFF), \"x\"\n");
    game.Finish();
    const AuditReport report = AuditGameFolder(game.Path());
    EXPECT_TRUE(report.Clean()) << Describe(report);
    EXPECT_EQ(report.instructions, 11u);
    // checked is keyed by category name; at() throws if the audit never counted that kind.
    EXPECT_EQ(report.checked.at("pictures"), 2u);  // BG01, and BLACK before the movie
    EXPECT_EQ(report.checked.at("music tracks"), 1u);
    EXPECT_EQ(report.checked.at("sound effects"), 1u);
    EXPECT_EQ(report.checked.at("voice effects"), 1u);
    EXPECT_EQ(report.checked.at("voice clips"), 2u);
    EXPECT_EQ(report.checked.at("movies"), 1u);
    ASSERT_FALSE(report.notes.empty());
    EXPECT_NE(report.notes[0].find("run time"), std::string::npos);
}

// extraSource goes before the final stop point. damage, which may be null, changes files after
// Finish. The report must hold a problem whose category equals category and whose text contains
// textHas. An empty textHas matches any text, because find("") returns 0.
struct FaultCase {
    const char* label;
    std::string extraSource;
    std::function<void(AuditGame&)> damage;
    const char* category;
    const char* textHas;
};

class AuditFault : public testing::TestWithParam<FaultCase> {};

TEST_P(AuditFault, IsReportedUnderItsKind) {
    const FaultCase& c = GetParam();
    AuditGame game;
    game.Scenario(c.extraSource);
    game.Finish();
    // The damage comes after Finish, so it replaces or removes what Finish and the constructor
    // wrote.
    if (c.damage) c.damage(game);
    const AuditReport report = AuditGameFolder(game.Path());
    EXPECT_FALSE(report.Clean());
    EXPECT_GE(report.Count(c.category), 1u) << Describe(report);
    bool found = false;
    // It is enough for one problem to match both the category and the text; other problems in the
    // report do not fail the case.
    for (const auto& p : report.problems)
        found = found || (p.category == c.category && p.text.find(c.textHas) != std::string::npos);
    EXPECT_TRUE(found) << "no " << c.category << " problem with \"" << c.textHas << "\" in\n"
                       << Describe(report);
}

// std::remove returns 0 only when the file was deleted. Removing a name the folder lacks fails the
// test here, not later in the audit.
void Remove(AuditGame& game, const std::string& name) {
    ASSERT_EQ(std::remove(game.PathOf(name).c_str()), 0) << name;
}

// Each case is named by its label, so labels must be distinct and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Faults, AuditFault,
    testing::Values(
        FaultCase{"UndefinedOpcode", "    .word 2\n", nullptr, "opcode", "opcode 2"},
        FaultCase{"InstructionCutOff", "    stoppoint\n    .word 43\n    .byte 1\n", nullptr, "scenario", ""},
        FaultCase{"JumpOutsideTheImage", "    jump 0x100000\n", nullptr, "target", "outside the image"},
        FaultCase{"JumpIntoAnInstruction", "    jump 1\n", nullptr, "target", "instruction start"},
        FaultCase{"TableTargetIntoAnInstruction", "    switch v3, 3\n", nullptr, "target",
                  "instruction start"},
        FaultCase{"ConditionWithoutItsJump", "    if v1\n    stoppoint\n", nullptr, "target", "6-byte jump"},
        FaultCase{"VariableOperand", "    set v1024, 1\n", nullptr, "variable", "1024"},
        FaultCase{"VariableValue", "    set v1, v5000\n", nullptr, "variable", "5000"},
        FaultCase{"VariableInCondition", "    if v7 == v3000\n    jump 0\n", nullptr, "variable", "3000"},
        FaultCase{"VariableRange", "    maxof v1020, 10, v1, v2\n", nullptr, "variable", "run past"},
        FaultCase{"MissingPicture", "    bgnow \"NOPE\"\n", nullptr, "picture", "NOPE"},
        FaultCase{"MissingCharacter", "    enter1 \"GIRL\", 3, 5, 0\n", nullptr, "picture", "GIRL"},
        FaultCase{"BlackScreenMissing", "", [](AuditGame& g) { Remove(g, "CG/BLACK.PNG"); }, "picture",
                  "\"BLACK\""},
        FaultCase{"WhiteFlashMissing", "    whitefade 5\n", nullptr, "picture", "\"WHITE\""},
        FaultCase{"MissingAnimation", "    bganim \"ANIM\", 4, 10\n", nullptr, "picture", "ANIM.IAF"},
        FaultCase{"MissingMusic", "    bgm 9, 0, 0\n", nullptr, "music", "MUS\\TM009.ogg"},
        FaultCase{"MusicNotOgg", "", [](AuditGame& g) { g.Write("MUS/TM001.ogg", Bytes(500, 7)); }, "music",
                  "not an Ogg"},
        FaultCase{"MissingSoundEffect", "    se 4, 1, 0\n", nullptr, "sound effect", "SND\\TW004.wav"},
        FaultCase{"SoundEffectNotWave", "", [](AuditGame& g) { g.Write("SND/TW001.wav", Bytes(64, 1)); },
                  "sound effect", "RIFF"},
        FaultCase{"MissingVoiceEffect", "    vse 2, 1, 0\n", nullptr, "voice effect", "VSE\\TV002.OGG"},
        FaultCase{"VoiceOffsetOffAClip", "    msg \"V0101\"(0, 2), \"x\"\n", nullptr, "voice", "runs past"},
        FaultCase{"VoiceOffsetPastTheArchive", "    msg \"V0101\"(0, 0x7FFFFFF), \"x\"\n", nullptr, "voice",
                  "outside the archive"},
        FaultCase{"VoiceArchiveNotListed", "    msg \"V0101\"(3, 0), \"x\"\n", nullptr, "voice",
                  "lists only 1"},
        FaultCase{"VoiceArchiveMissing", "", [](AuditGame& g) { Remove(g, "VOICE/CH01.SUD"); }, "voice",
                  "is missing"},
        FaultCase{"VoiceListMissing", "", [](AuditGame& g) { Remove(g, "VOICE.LST"); }, "voice",
                  "VOICE.LST is missing"},
        FaultCase{"VoiceTestClip", "    voicetest 0, 0, 0, 3\n", nullptr, "voice", "0:0x000003"},
        FaultCase{"ProbeFileMissing", "", [](AuditGame& g) { Remove(g, "VOICES/vA220201.wav"); }, "probe",
                  "vA220201.wav"},
        FaultCase{
            "ProbeFileWrongFormat", "",
            [](AuditGame& g) { g.Write("VOICES/vA440202.wav", MakeWaveFile(PcmFormat(44100, 16, 1), 4)); },
            "probe", "another format"},
        FaultCase{"MissingMovie", "    movie \"ED.mpg\", 0, 0, 0\n", nullptr, "movie", "ED.mpg"},
        FaultCase{"DamagedArchive", "",
                  [](AuditGame& g) {
                      // The damaged archive lands in CG beside the real pictures, and the report
                      // must name this file.
                      g.Write("CG/EV.CGF", Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1});
                  },
                  "archive", "EV.CGF"},
        FaultCase{"ForeignSaveFile", "",
                  [](AuditGame& g) { g.Write("SAVE/SaveData.SAV", Bytes(4 + 156243, 'x')); }, "save",
                  "header"},
        FaultCase{"QuickSaveCutShort", "",
                  [](AuditGame& g) {
                      // The file has the expected header word but only 1000 more bytes, far short
                      // of one 156243-byte record, so the audit reports that it ends inside a
                      // record.
                      Bytes file = {'T', 'S', 'M', 'G'};
                      file.resize(4 + 1000, 0);
                      g.Write("SAVE/SaveData.QSV", file);
                  },
                  "save", "inside a record"},
        FaultCase{"EditedFlagFile", "", [](AuditGame& g) { g.Write("SAVE/f_data.flg", Bytes(4096, 0xFF)); },
                  "save", "edited or damaged"},
        FaultCase{"ReadFlagFileShort", "", [](AuditGame& g) { g.Write("SAVE/f_mess.flg", Bytes(100, 0)); },
                  "save", "10240"}),
    [](const auto& info) { return std::string(info.param.label); });

// Pictures inside CG\ST.CGF and composites of CG\EVINFO.BIN resolve as the engine resolves them; a
// composite whose part is nowhere is reported with the part's name.
TEST(Audit, PicturesAreLookedUpInTheArchivesAndCompositeTable) {
    // The scratch folder holds the tool inputs. Only the built archive and composite table go into
    // the game folder.
    AuditGame game;
    test::TempDir work;
    const ArgbImage girl{8, 8, std::vector<uint32_t>(64, 0x80FF0000u)};
    ASSERT_TRUE(work.WriteFile("girl.png", EncodePng(girl)));
    // The standing-picture list defines GIRL_M as a mask and GIRL_A as a picture, both from the
    // same PNG.
    ASSERT_TRUE(work.WriteFile("standing.txt", "mask GIRL_M girl.png 240 60\npicture GIRL_A girl.png\n"));
    // EV01B is built from parts that both resolve: BG01 from CG and GIRL_A from ST.CGF. EV02B adds
    // NOPART, which is in neither place.
    ASSERT_TRUE(work.WriteFile("composites.txt", "EV01B BG01 GIRL_A\nEV02B BG01 GIRL_A NOPART\n"));
    const test::ToolRun st =
        test::RunTool(work, {"mkarchive", "st", game.PathOf("CG/ST.CGF"), work.PathOf("standing.txt")});
    ASSERT_EQ(st.exitCode, 0) << st.err;
    const test::ToolRun info =
        test::RunTool(work, {"mkevinfo", work.PathOf("composites.txt"), game.PathOf("CG/EVINFO.BIN")});
    ASSERT_EQ(info.exitCode, 0) << info.err;

    // This scenario shows a standing picture from the archive and a composite from the table.
    game.Scenario("    chnow \"GIRL_A\"\n    bgnow \"EV01B\"\n");
    game.Finish();
    const AuditReport clean = AuditGameFolder(game.Path());
    EXPECT_TRUE(clean.Clean()) << Describe(clean);
    EXPECT_EQ(clean.checked.at("pictures"), 4u);

    // The second scenario replaces the first. Only NOPART is missing, so exactly one problem is
    // expected.
    game.Scenario("    chnow \"GIRL_A\"\n    bgnow \"EV02B\"\n");
    game.Finish();
    const AuditReport part = AuditGameFolder(game.Path());
    ASSERT_EQ(part.problems.size(), 1u) << Describe(part);
    EXPECT_EQ(part.problems[0].category, "picture");
    EXPECT_NE(part.problems[0].text.find("composite part \"NOPART\""), std::string::npos) << Describe(part);
}

// In an empty folder the audit reports only the missing definition and checks nothing further.
TEST(Audit, MissingDefinitionOrScenarioStopsWithOneProblem) {
    test::TempDir empty;
    const AuditReport none = AuditGameFolder(empty.Path());
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_EQ(none.problems[0].category, "definition");

    test::GameFolder folder;
    // The folder has a definition but no scenario; the audit must report one scenario problem.
    folder.WithoutScenario().Write();
    const AuditReport noScenario = AuditGameFolder(folder.Path());
    EXPECT_EQ(noScenario.Count("scenario"), 1u) << Describe(noScenario);
}

TEST(Audit, RecordSizeOtherThanTheEnginesIsReported) {
    test::GameFolder folder;  // the standard test definition gives the engine's 156243-byte records
    std::string definition = folder.StandardDefinition();
    // The search string ",156243," is 8 characters, so exactly that item becomes ",1024,". The
    // commas keep a longer number from matching.
    definition.replace(definition.find(",156243,"), 8, ",1024,");
    folder.Definition(definition).Write();
    const AuditReport report = AuditGameFolder(folder.Path());
    EXPECT_EQ(report.Count("definition"), 1u) << Describe(report);
}

// The standard folder is written first. Then the scenario file is overwritten with 20000 bytes of
// a fixed, repeatable pattern, so the run is the same each time.
TEST(Audit, GarbageScenarioIsSweptWithoutEndAndReportsAreCapped) {
    AuditGame game;
    game.Finish();
    Bytes garbage(20000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    game.Write("scenario.bin", garbage);
    const AuditReport report = AuditGameFolder(game.Path());
    EXPECT_FALSE(report.Clean());
    // A cap of 5 makes the formatter list only five problems. It must then say how many "more"
    // there are and give the problem count.
    const std::string text = FormatAuditReport(report, 5);
    EXPECT_NE(text.find("more"), std::string::npos);
    EXPECT_NE(text.find("problem(s)"), std::string::npos);
}

// An empty extra leaves the standard body, which decodes to 10 instructions. That number must
// appear in the clean run's output.
TEST(AuditCommand, ExitsZeroOnlyForACleanFolder) {
    AuditGame game;
    game.Scenario("");
    game.Finish();
    test::TempDir scratch;
    const test::ToolRun clean = test::RunTool(scratch, {"audit", game.Path()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("clean"), std::string::npos);
    EXPECT_NE(clean.out.find("decoded 10 instructions"), std::string::npos) << clean.out;

    // With one music file gone, the command must exit 1 and print the problem under its "music: "
    // category.
    Remove(game, "MUS/TM001.ogg");
    const test::ToolRun dirty = test::RunTool(scratch, {"audit", game.Path()});
    EXPECT_EQ(dirty.exitCode, 1);
    EXPECT_NE(dirty.out.find("music: "), std::string::npos) << dirty.out;

    // A missing folder argument gives a non-zero exit and a single-line error. --help exits 0 and
    // includes an example.
    const test::ToolRun nothing = test::RunTool(scratch, {"audit"});
    EXPECT_NE(nothing.exitCode, 0);
    EXPECT_TRUE(test::IsOneLine(nothing.err)) << nothing.err;
    const test::ToolRun help = test::RunTool(scratch, {"audit", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("example:"), std::string::npos);
}

}  // namespace
}  // namespace tsumugi::tool
