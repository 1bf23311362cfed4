// `dumpsave` and `dumpflags`: save records and flag files in readable form, read with the engine's
// record layout and flag-file reader.  Both need the game definition (save identification, record size,
// event-picture list), taken from the game folder the file lies in unless --definition names one.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "gfx/LayerRecord.h"
#include "lib/DefinitionFile.h"
#include "lib/HostFile.h"
#include "platform/ShiftJis.h"
#include "save/FlagFiles.h"
#include "save/GlobalFlags.h"
#include "save/ReadFlags.h"
#include "save/SaveFile.h"
#include "save/SaveRecordLayout.h"
#include "save/SeenPictures.h"
#include "core/GameDefinition.h"

namespace tsumugi::tool {
namespace {

// Record text is Shift-JIS; every string this file prints from a record or from the definition's
// name list goes through here, so the terminal gets UTF-8.
std::string Utf8(std::string_view sjis) {
    return platform::SjisToUtf8(sjis);
}

// Splits on '/' only, so a backslash stays inside the base name, and a path with no slash comes
// back whole; "game/SAVE/f_mess.flg" gives "f_mess.flg", which RunDumpflags then matches by name.
std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Filled by the parser and held in a shared_ptr that the runner lambda captures, so it is still
// alive when the command runs; an empty definition means search from file, and all is declared
// only for dumpsave, staying false for dumpflags.
struct CommonOptions {
    std::string definition;
    std::string file;
    bool all = false;
};

// Declares --definition and FILE, shared by both commands.
void AddCommonOptions(CLI::App& command, CommonOptions& options) {
    // type_name only changes what the help shows for the value; the option takes any path.
    command
        .add_option("--definition", options.definition,
                    "the game definition to read FILE with (default: the ms.mhu of FILE's game folder)")
        ->type_name("ms.mhu");
    command.add_option("FILE", options.file, "the file to print")->required();
}

// On failure it stores the status Fail returns in status and returns false, and the caller returns
// that status unchanged; callers read the definition's globals (g_GameDef, g_EventPictureCount,
// g_DefTables) only after this returns true.
bool LoadDefinitionFor(const char* cmd, const CommonOptions& options, int& status) {
    std::string path = options.definition;
    if (path.empty()) {
        // Searched only when --definition is absent; the message names both places the search
        // covers, beside FILE and the folders above it.
        const auto found = FindDefinitionFor(options.file);
        if (!found) {
            status = Fail(cmd, "no ms.mhu beside " + options.file + " or above it; give --definition");
            return false;
        }
        path = *found;
    }
    std::string error;
    // An explicit --definition that cannot be loaded fails here without falling back to the
    // search.
    if (!LoadDefinitionFile(path, error)) {
        status = Fail(cmd, error);
        return false;
    }
    return true;
}

// Copies the Layers field into a LayerRecords array before reading it, so the field must hold at
// least sizeof(LayerRecords) bytes; each of the four positions prints one line, and the overlay
// line follows only when an overlay is set.
void PrintLayers(const SaveRecordView& record) {
    LayerRecords layers;
    const auto bytes = record.Field(SaveField::Layers);
    std::memcpy(layers.data(), bytes.data(), sizeof layers);
    // Index k of this table names layers[k]: the three character records come first and the
    // background last, and the loop below walks the same four.
    static const char* const kPositions[4] = {"character 0", "character 1", "character 2", "background"};
    for (int k = 0; k < 4; ++k) {
        const LayerRecord& r = layers[static_cast<size_t>(k)];
        const std::string_view tag = FieldText(r.tag);
        if (tag.empty() || IsNullName(tag)) {
            std::printf("  %-12s -\n", kPositions[k]);
            continue;
        }
        std::printf("  %-12s %s (%s)", kPositions[k], Utf8(tag).c_str(), Utf8(FieldText(r.picture)).c_str());
        // Priority and x are printed only for indices below kCharacterRecords, the character
        // records, never for the background.
        if (k < kCharacterRecords) std::printf(" priority %d x %d", r.priority, r.x);
        const std::string_view filter = FieldText(r.filter);
        if (!filter.empty() && !IsNullName(filter)) std::printf(" filter %s", Utf8(filter).c_str());
        std::printf("\n");
    }
    const std::string_view overlay = record.Text(SaveField::OverlayName);
    // An OverlayX of -1 marks no overlay, and an empty name also suppresses the line even when a
    // position is stored.
    if (record.Signed(SaveField::OverlayX) != -1 && !overlay.empty()) {
        std::printf("  %-12s %s at %d, %d\n", "overlay", Utf8(overlay).c_str(),
                    record.Signed(SaveField::OverlayX), record.Signed(SaveField::OverlayY));
    }
}

// Prints one used record: the header with date, optional bracketed comment and scene title, then
// resume state, sound state, the last voice when there is one, the layers, the variables that are
// not 0 and the message text when it is not empty.
void PrintRecord(const char* label, size_t index, const SaveRecordView& record) {
    std::printf("%s %zu: %04u/%02u/%02u %02u:%02u", label, index, record.Unsigned(SaveField::Year),
                record.Unsigned(SaveField::Month), record.Unsigned(SaveField::Day),
                record.Unsigned(SaveField::Hour), record.Unsigned(SaveField::Minute));
    const std::string_view comment = record.Text(SaveField::Comment);
    if (!comment.empty()) std::printf("  [%s]", Utf8(comment).c_str());
    std::printf("  \"%s\"\n", Utf8(record.Text(SaveField::SceneTitle)).c_str());
    // The resume position is shown as at least six hexadecimal digits; the message number is read
    // signed, so a stored -1 prints as -1.
    std::printf("  resume 0x%06x  message %d  call depth %u  pending opcode %u  AppState %u\n",
                record.Unsigned(SaveField::ResumePosition), record.Signed(SaveField::MessageNumber),
                record.Unsigned(SaveField::CallDepth), record.Unsigned(SaveField::PendingOpcode),
                record.Unsigned(SaveField::AppState));
    std::printf("  music %d (loops %d)  sound effect %d (loops %d)  voice effect %d (loops %d)\n",
                record.Signed(SaveField::MusicTrack), record.Signed(SaveField::MusicLoops),
                record.Signed(SaveField::SeNumber), record.Signed(SaveField::SeLoops),
                record.Signed(SaveField::VseNumber), record.Signed(SaveField::VseLoops));
    // Both -1 and 0 in LastVoiceOffset mean no voice to show; otherwise the same field is printed
    // through Unsigned as eight hexadecimal digits.
    if (record.Signed(SaveField::LastVoiceOffset) != -1 && record.Signed(SaveField::LastVoiceOffset) != 0) {
        std::printf("  last voice: archive %d, clip 0x%08x\n", record.Signed(SaveField::LastVoiceArchive),
                    record.Unsigned(SaveField::LastVoiceOffset));
    }
    PrintLayers(record);
    std::string vars;
    size_t shown = 0;
    // Walks variable indices 0 to 1023 and keeps only those not 0 as " index=value"; variable 5
    // holding 2 and variable 12 holding 1 give " 5=2 12=1" and shown 2, printed as "variables (2
    // not 0): 5=2 12=1", and with none the line ends in " none".
    for (size_t i = 0; i < 1024; ++i) {
        const uint16_t v = record.Variable(i);
        if (v == 0) continue;
        vars += " " + std::to_string(i) + "=" + std::to_string(v);
        ++shown;
    }
    std::printf("  variables (%zu not 0):%s\n", shown, shown ? vars.c_str() : " none");
    const std::string_view text = record.Text(SaveField::MessageText);
    if (!text.empty()) std::printf("  message: %s\n", Utf8(text).c_str());
}

// The definition must be loaded first because the file shape comes from g_GameDef; the file is
// then read, checked, counted and printed in that order, and any failure before printing returns
// Fail's status.
int RunDumpsave(const CommonOptions& options) {
    const char* cmd = "dumpsave";
    int status = 0;
    if (!LoadDefinitionFor(cmd, options, status)) return status;
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    // SaveRecordView reads fields at this engine's fixed layout, so a definition giving any other
    // record size would misplace every field; the command stops instead of printing.
    if (shape.recordBytes != kSaveRecordBytes) {
        return Fail(cmd, "the game definition gives a record size of " + std::to_string(shape.recordBytes) +
                             " bytes; this engine's records are " + std::to_string(kSaveRecordBytes));
    }
    const std::string& path = options.file;
    // Any path ending in .QSV in any letter case, SaveData.QSV included, is read as the quick-save
    // file and everything else as save slots: "SAVE/savedata.qsv" gives quick saves,
    // "SAVE/SaveData.SAV" slots.
    const bool quick = ::strcasecmp(BaseNameOf(path).c_str(), "SaveData.QSV") == 0 ||
                       (path.size() > 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".QSV") == 0);
    std::vector<uint8_t> file;
    std::string error;
    // The read is capped at the largest file this shape allows, so an oversized file is refused by
    // the read rather than loaded whole.
    if (!ReadHostFile(path, file, error, MaxSaveFileBytes(shape))) return Fail(cmd, error);
    // The kind chosen above decides which layout CheckSaveFile expects; check.records is the
    // record count both loops below walk.
    const auto check = CheckSaveFile(file, shape, quick ? SaveFileKind::QuickSaves : SaveFileKind::Slots);
    if (!check.ok) return Fail(cmd, path + ": " + check.problem);
    // A first pass counts the used records so the header line can carry that count before any
    // record is printed.
    size_t used = 0;
    for (size_t i = 0; i < check.records; ++i)
        used += !SaveRecordView(SaveFileRecord(file, shape, i)).IsEmpty();
    std::printf("%s: %s, %zu records, %zu used\n", path.c_str(), quick ? "quick saves" : "save slots",
                check.records, used);
    for (size_t i = 0; i < check.records; ++i) {
        const SaveRecordView record(SaveFileRecord(file, shape, i));
        // Empty records are skipped unless --all was given, in which case each prints as a single
        // "empty" line.
        if (record.IsEmpty() && !options.all) continue;
        if (record.IsEmpty()) {
            std::printf("%s %zu: empty\n", quick ? "quick save" : "slot", i);
            continue;
        }
        PrintRecord(quick ? "quick save" : "slot", i, record);
    }
    return 0;
}

// Message numbers with their read flag set, as ranges ("3-7 9 12-13").
std::string ReadRanges(std::span<const uint8_t> bytes, size_t& count) {
    // Bit n is bit n % 8 of byte n / 8, lowest bit first, and each maximal run of set bits becomes
    // one item with a leading space; bytes F8 32 have bits 3 to 7, 9, 12 and 13 set, giving " 3-7
    // 9 12-13" and count 8, while a span with no bit set gives an empty string and count 0.
    std::string out;
    count = 0;
    // Counted in 64 bits so the bit total of a large span cannot overflow the loop index.
    const int64_t total = static_cast<int64_t>(bytes.size()) * 8;
    for (int64_t n = 0; n < total;) {
        if (!(bytes[static_cast<size_t>(n / 8)] & (1u << (n % 8)))) {
            ++n;
            continue;
        }
        int64_t end = n;
        // Extends the run while the next bit is also set, stopping at the last bit of the span.
        while (end + 1 < total && (bytes[static_cast<size_t>((end + 1) / 8)] & (1u << ((end + 1) % 8))))
            ++end;
        count += static_cast<size_t>(end - n + 1);
        out += " " + std::to_string(n);
        if (end > n) out += "-" + std::to_string(end);
        n = end + 1;
    }
    return out;
}

// Only a file of exactly kReadFlagBytes is interpreted; the read is capped at that size and any
// other size fails the check below.
int DumpReadFlags(const char* cmd, const std::string& path) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadHostFile(path, file, error, kReadFlagBytes)) return Fail(cmd, error);
    if (file.size() != kReadFlagBytes) {
        return Fail(cmd, path + ": " + std::to_string(file.size()) +
                             " bytes; a read-message flag file holds " + std::to_string(kReadFlagBytes));
    }
    size_t count = 0;
    const std::string ranges = ReadRanges(file, count);
    std::printf("%s: read-message flags, %zu messages read\n", path.c_str(), count);
    if (count) std::printf("read:%s\n", ranges.c_str());
    return 0;
}

// Needs the game definition, unlike the read-flag file, because the picture count and picture
// names come from it; the file must hold exactly kDataFlagFileBytes.
int DumpDataFlags(const char* cmd, const CommonOptions& options) {
    const std::string& path = options.file;
    int status = 0;
    if (!LoadDefinitionFor(cmd, options, status)) return status;
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadHostFile(path, file, error, kDataFlagFileBytes)) return Fail(cmd, error);
    if (file.size() != kDataFlagFileBytes) {
        return Fail(cmd, path + ": " + std::to_string(file.size()) +
                             " bytes; a picture and global flag file holds " +
                             std::to_string(kDataFlagFileBytes));
    }
    const DataFlags flags = ReadDataFlags(file, g_EventPictureCount);
    // When ReadDataFlags finds a run of more than kFlagRunLimit equal bytes it marks the file
    // implausible, and the command fails instead of printing any flags.
    if (!flags.plausible) {
        return Fail(cmd,
                    path + ": a run of more than " + std::to_string(kFlagRunLimit) +
                        " equal bytes: the engine takes the file as edited or damaged and clears every flag");
    }
    // Picture names come from the definition's ChkName section in picture index order; an index
    // past the end of that list prints "?" instead of a name.
    const auto& names = g_DefTables.items[static_cast<size_t>(DefinitionSection::ChkName)];
    size_t seen = 0;
    std::string seenList;
    for (size_t k = 0; k < flags.pictures.size(); ++k) {
        if (flags.pictures[k] == 0) continue;
        ++seen;
        seenList +=
            "  " + std::to_string(k) + " " + (k < names.size() ? Utf8(names[k]) : std::string("?")) + "\n";
    }
    std::string globalList;
    size_t set = 0;
    for (size_t n = 0; n < flags.global.size(); ++n) {
        if (flags.global[n] == 0) continue;
        ++set;
        // Global flags are printed counting from 1, so global[0] shows as 1, matching the 1..86 of
        // the help.
        globalList += " " + std::to_string(n + 1);
    }
    std::printf("%s: %zu of %zu event pictures seen, %zu of %d global flags set\n", path.c_str(), seen,
                flags.pictures.size(), set, kGlobalFlagCount);
    if (seen) std::printf("seen pictures:\n%s", seenList.c_str());
    if (set) std::printf("global flags:%s\n", globalList.c_str());
    return 0;
}

int RunDumpflags(const CommonOptions& options) {
    const char* cmd = "dumpflags";
    const std::string base = BaseNameOf(options.file);
    // Known names are matched first, in any letter case, so a f_mess.flg or f_data.flg of the
    // wrong size fails the size check of its own kind instead of being probed.
    if (::strcasecmp(base.c_str(), "f_mess.flg") == 0) return DumpReadFlags(cmd, options.file);
    if (::strcasecmp(base.c_str(), "f_data.flg") == 0) return DumpDataFlags(cmd, options);
    // Other names: told apart by size.
    std::vector<uint8_t> probe;
    std::string error;
    // The probe read is capped at kReadFlagBytes; whichever dumper is chosen reads the file again
    // itself.
    if (!ReadHostFile(options.file, probe, error, kReadFlagBytes)) return Fail(cmd, error);
    if (probe.size() == kReadFlagBytes) return DumpReadFlags(cmd, options.file);
    if (probe.size() == kDataFlagFileBytes) return DumpDataFlags(cmd, options);
    return Fail(
        cmd,
        options.file + ": " + std::to_string(probe.size()) +
            " bytes is neither a read-message flag file (10240) nor a picture and global flag file (4096)");
}

// The returned runner is called after parsing, when this function has returned, so the options
// live in a shared_ptr it captures; --all is added here because only dumpsave uses it.
std::function<int()> DefineDumpsave(CLI::App& command) {
    auto options = std::make_shared<CommonOptions>();
    AddCommonOptions(command, *options);
    command.add_flag("--all", options->all, "list the empty slots too");
    return [options] { return RunDumpsave(*options); };
}

std::function<int()> DefineDumpflags(CLI::App& command) {
    auto options = std::make_shared<CommonOptions>();
    AddCommonOptions(command, *options);
    return [options] { return RunDumpflags(*options); };
}

}  // namespace

// The .QSV rule and the --all behaviour this help describes are the ones coded in RunDumpsave, so
// the two must change together.
TSUMUGI_TOOL_COMMAND("dumpsave", "print the records of SAVE\\SaveData.SAV or SAVE\\SaveData.QSV",
                     "Checks the file against the game definition's save identification and record size\n"
                     "and prints every used record: date, comment, scene title, resume position, music and\n"
                     "sounds, the picture layers, the variables that are not 0 and the message text.\n"
                     "--all lists empty slots too.  A name ending in .QSV is read as the quick-save file.\n"
                     "The definition is the ms.mhu of FILE's game folder unless --definition names one.",
                     "example: tsumugi-tool dumpsave game/SAVE/SaveData.SAV", DefineDumpsave);

TSUMUGI_TOOL_COMMAND("dumpflags", "print the flag files SAVE\\f_mess.flg and SAVE\\f_data.flg",
                     "f_mess.flg: the numbers of the messages read, as ranges.  f_data.flg: the event\n"
                     "pictures seen (index and name from the game definition's list) and the global flags\n"
                     "set (1..86), as the engine reads them; a file the engine would take as damaged is\n"
                     "reported and exits 1.  Other names are told apart by their size.",
                     "example: tsumugi-tool dumpflags game/SAVE/f_data.flg", DefineDumpflags);

}  // namespace tsumugi::tool
