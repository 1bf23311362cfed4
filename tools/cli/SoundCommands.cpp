// `mkogg`, `mkvoice`, `mkvoicelist`, `lsvoice`, `extractvoice` and `mkprobe`: Ogg test tones, voice
// archives and "VOICE.LST", listing and extracting voice clips, and the probe WAV files
// "VOICES\vA%02d%02d%02d.wav".  Archives and clips are read with the engine's own readers.
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/HostFile.h"
#include "lib/OggSample.h"
#include "lib/PhraseSample.h"
#include "lib/ProbeWaveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "platform/FileSystem.h"
#include "sound/OggClipDecoder.h"
#include "sound/OggStreamInfo.h"
#include "sound/ProbeWave.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

namespace tsumugi::tool {
namespace {

// Compares the last strlen(suffix) bytes ignoring ASCII letter case and is false when s is shorter
// than the suffix; "OUT.WAV" ends with ".wav".
bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && ::strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

// True when the path already exists as a folder and false when it exists as anything else;
// otherwise it creates only the last folder of the path, with mode 0755, so a missing parent makes
// it fail.
bool MakeFolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(path.c_str(), 0755) == 0;
}

// Formats as 0x and at least eight lowercase hexadecimal digits, zero-padded: 8000 gives
// "0x00001f40"; values above 32 bits get more digits.
std::string Hex8(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIx64, v);
    return text;
}

// tone is filled field by field by the mkogg options; fields not given keep OggToneRequest's own
// defaults.
struct MkoggArgs {
    OggToneRequest tone;
    std::string out;
};

// The summary repeats the requested channels, rate and seconds rather than reading them back from
// the encoded file.
int RunMkogg(const MkoggArgs& args) {
    const char* cmd = "mkogg";
    const OggToneRequest& tone = args.tone;
    std::string error;
    const auto ogg = MakeOggTone(tone, error);
    if (!ogg) return Fail(cmd, error);
    if (!WriteHostFile(args.out, *ogg, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes, %d channel(s), %ld Hz, %.3f s\n", args.out.c_str(), ogg->size(),
                tone.channels, tone.rate, tone.seconds);
    return 0;
}

struct MkphraseArgs {
    long rate = 44100;
    int channels = 1;
    std::string notes;
    std::string timbre = "soft";
    std::string out;
};

// Ogg Vorbis, or a 16-bit PCM WAV file when OUT ends in ".wav".
int RunMkphrase(const MkphraseArgs& args) {
    const char* cmd = "mkphrase";
    std::string error;
    // The notes and the timbre are both checked before anything is rendered, so a bad --notes or
    // --timbre writes no file.
    const auto notes = ParseNotes(args.notes, error);
    if (!notes) return Fail(cmd, error);
    const auto timbre = ParseTimbre(args.timbre);
    if (!timbre) return Fail(cmd, "the timbre " + args.timbre + " is not soft, bright or voice");
    // Rendering takes only the notes, rate and timbre; the channel count is applied when the
    // samples are written, by either writer.
    const std::vector<float> samples = RenderPhrase(*notes, args.rate, *timbre);
    std::vector<uint8_t> bytes;
    // The suffix test ignores letter case, so OUT.WAV is also written as WAV; any other name, with
    // or without a suffix, gets Ogg Vorbis.
    if (EndsWithNoCase(args.out, ".wav")) {
        bytes = MakePcmWaveFile(samples, static_cast<uint32_t>(args.rate), static_cast<uint16_t>(args.channels));
    } else {
        auto ogg = EncodeOgg(samples, args.rate, args.channels, error);
        if (!ogg) return Fail(cmd, error);
        bytes = std::move(*ogg);
    }
    if (!WriteHostFile(args.out, bytes, error)) return Fail(cmd, error);
    // The printed length is the sample count divided by the rate: 22050 samples at 44100 give
    // 0.500 s.
    std::printf("%s: %zu bytes, %zu note(s), %.3f s\n", args.out.c_str(), bytes.size(), notes->size(),
                static_cast<double>(samples.size()) / static_cast<double>(args.rate));
    return 0;
}

// mkvoice OUT CLIP.ogg... and mkvoicelist OUT NAME...
struct OutAndList {
    // For mkvoice items are the clip paths in archive order; for mkvoicelist they are the archive
    // names, the first being archive 0.
    std::string out;
    std::vector<std::string> items;
};

// Every clip is read and checked as an Ogg stream before the archive is built, so one bad clip
// stops the command before OUT is written.
int RunMkvoice(const OutAndList& args) {
    const char* cmd = "mkvoice";
    std::vector<std::vector<uint8_t>> clips;
    std::string error;
    for (const std::string& path : args.items) {
        std::vector<uint8_t> bytes;
        if (!ReadHostFile(path, bytes, error)) return Fail(cmd, error);
        if (!ProbeOggStream(bytes, error)) return Fail(cmd, path + ": " + error);
        clips.push_back(std::move(bytes));
    }
    const auto archive = BuildVoiceArchive(clips, error);
    if (!archive) return Fail(cmd, error);
    if (!WriteHostFile(args.out, archive->bytes, error)) return Fail(cmd, error);
    // offsets is indexed like clips, which were pushed in args.items order, so offsets[i] belongs
    // to items[i].
    for (size_t i = 0; i < archive->offsets.size(); ++i)
        std::printf("%s %s\n", Hex8(archive->offsets[i]).c_str(), args.items[i].c_str());
    return 0;
}

int RunMkvoicelist(const OutAndList& args) {
    const char* cmd = "mkvoicelist";
    const std::vector<std::string>& names = args.items;
    std::string error;
    // MakeVoiceList yields the whole text or an error; on error nothing is written.
    const auto text = MakeVoiceList(names, error);
    if (!text) return Fail(cmd, error);
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    if (!WriteHostFile(args.out, bytes, error)) return Fail(cmd, error);
    std::printf("%s: %zu archives\n", args.out.c_str(), names.size());
    return 0;
}

// The names are printed with their indices first and each problem is reported after them, so the
// listing shows even for a list with cut lines; status keeps the value of the last Fail, or 0 when
// nothing was reported.
int ListVoiceList(const char* cmd, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHostFile(path, bytes, error, kMaxVoiceListBytes)) return Fail(cmd, error);
    const VoiceList list =
        ParseVoiceList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (size_t i = 0; i < list.names.size(); ++i)
        std::printf("%2zu %s\n", i, list.names[i].c_str());
    int status = 0;
    for (size_t line : list.longLines)
        status = Fail(cmd, "line " + std::to_string(line + 1) + " is longer than 259 bytes and is cut");
    if (list.Overflows())
        status = Fail(cmd, std::to_string(list.lineCount) + " lines: only the first 37 archives are used");
    return status;
}

int RunLsvoice(const std::string& path) {
    const char* cmd = "lsvoice";
    // A name ending in .LST in any letter case is read as a voice list; everything else is opened
    // as an archive.
    if (EndsWithNoCase(path, ".LST")) return ListVoiceList(cmd, path);
    VoiceArchive archive;
    std::string error;
    if (!archive.Open(path, error)) return Fail(cmd, error);
    // Walk may set error partway; the clips it returned are still listed, and error is reported
    // after the table.
    const auto clips = archive.Walk(error);
    int status = 0;
    std::printf("offset     length     channels rate   seconds\n");
    for (const VoiceClip& clip : clips) {
        std::string clipError;
        OggClipDecoder decoder;
        // Each clip gets its own decoder opened on the archive file at the clip's data start and
        // length; a clip that will not open is printed as DAMAGED with the decoder's message and
        // the listing goes on.
        if (!decoder.Open(archive.Path(), clip.DataStart(), clip.length, clipError)) {
            std::printf("%s %10u DAMAGED: %s\n", Hex8(clip.offset).c_str(), clip.length, clipError.c_str());
            status = 1;
            continue;
        }
        const OggStreamInfo* info = &decoder.Info();
        // A negative frame count gives 0 seconds; otherwise frames over rate, so 22050 frames at
        // 44100 Hz give 0.500.
        const double seconds = info->frames < 0 ? 0.0 : static_cast<double>(info->frames) / info->rate;
        std::printf("%s %10u %8d %6ld %7.3f\n", Hex8(clip.offset).c_str(), clip.length, info->channels,
                    info->rate, seconds);
    }
    // An error from Walk is the message reported; only without one does a damaged clip give the
    // general message, and either way status becomes Fail's return.
    if (!error.empty())
        status = Fail(cmd, path + ": " + error);
    else if (status != 0)
        status = Fail(cmd, path + ": some clips are not Ogg Vorbis streams");
    return status;
}

// offset is kept as text because it may hold the word --all; all is the --all flag given among the
// options.
struct ExtractvoiceArgs {
    std::string archive;
    std::string offset;  // plain decimal after its check, or "--all"
    bool all = false;
    std::string outDir;
};

int RunExtractvoice(const ExtractvoiceArgs& args) {
    const char* cmd = "extractvoice";
    // --all stands in OFFSET's place or among the options.
    if (args.all && !args.offset.empty() && args.offset != "--all")
        throw CLI::ValidationError("OFFSET|--all", "give an OFFSET or --all, not both");
    // The flag together with a number is refused above; the flag with "--all" as OFFSET is
    // allowed, and either one alone selects every clip.
    const bool all = args.all || args.offset == "--all";
    // Neither an offset nor --all raises the same error a missing required argument would.
    if (!all && args.offset.empty()) throw CLI::RequiredError("OFFSET|--all");
    VoiceArchive archive;
    std::string error;
    if (!archive.Open(args.archive, error)) return Fail(cmd, error);
    std::vector<VoiceClip> clips;
    if (all) {
        clips = archive.Walk(error);
        if (!error.empty()) return Fail(cmd, args.archive + ": " + error);
    } else {
        // By now the ClipOffset transform has left plain decimal text, so stoull reads it
        // directly; ClipAt gives no clip and an error when none is found at that offset.
        const auto clip = archive.ClipAt(std::stoull(args.offset), error);
        if (!clip) return Fail(cmd, args.archive + ": " + error);
        clips.push_back(*clip);
    }
    // The folder is made only after the archive opened and the clips were found, so a bad OFFSET
    // leaves no new folder behind.
    if (!MakeFolder(args.outDir)) return Fail(cmd, "cannot create the folder " + args.outDir);
    for (const VoiceClip& clip : clips) {
        std::vector<uint8_t> bytes;
        // The first clip that fails to read or write stops the loop; files already written stay.
        if (!archive.ReadClip(clip, bytes, error)) return Fail(cmd, error);
        // substr(2) drops the 0x, so offset 0x1f40 gives clip_00001f40.ogg.
        const std::string file = args.outDir + "/clip_" + Hex8(clip.offset).substr(2) + ".ogg";
        if (!WriteHostFile(file, bytes, error)) return Fail(cmd, error);
        std::printf("%s: %u bytes\n", file.c_str(), clip.length);
    }
    return 0;
}

// RATE,BITS,CHANNELS of a probe format: nullopt unless the numbers are whole and within their ranges.
std::optional<WaveFormat> ParseProbeFormat(const std::string& text) {
    // The first character must be a digit, sscanf must fill exactly three numbers with no
    // character left over, and no '-', '+' or space may appear anywhere, since %llu would itself
    // accept a sign or leading blanks after a comma; "44100,16,2" passes, "44100, 16,2" and
    // "44100,16,2x" fail.
    unsigned long long rate = 0, bits = 0, channels = 0;
    char extra = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9' ||
        std::sscanf(text.c_str(), "%llu,%llu,%llu%c", &rate, &bits, &channels, &extra) != 3 ||
        text.find_first_of("-+ ") != std::string::npos)
        return std::nullopt;
    // With rate, bits and channels inside these ranges the narrowing casts below lose nothing.
    if (rate < 1000 || rate > 99999 || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
        return std::nullopt;
    return PcmFormat(static_cast<uint32_t>(rate), static_cast<uint16_t>(bits),
                     static_cast<uint16_t>(channels));
}

struct MkprobeArgs {
    std::vector<std::string> formats;
    std::string gameDir;
};

int RunMkprobe(const MkprobeArgs& args) {
    const char* cmd = "mkprobe";
    std::vector<WaveFormat> formats;
    for (const std::string& text : args.formats)
        formats.push_back(*ParseProbeFormat(text));
    // With no --format the standard set is written instead.
    if (formats.empty()) formats = StandardProbeFormats();
    // The engine matches each name case-insensitively: an existing "voices" folder (or probe file in
    // another case) is the one it reads, so it is the one written.
    const auto folder = platform::fs::ResolveForWriteIn(args.gameDir, "VOICES");
    // The game folder is made first, then the resolved VOICES folder; when resolution fails the
    // message falls back to naming GAME_DIR/VOICES.
    if (!MakeFolder(args.gameDir) || !folder || !MakeFolder(*folder))
        return Fail(cmd, "cannot create the folder " + folder.value_or(args.gameDir + "/VOICES"));
    std::string error;
    for (const WaveFormat& format : formats) {
        // Each format gets its name, a path resolved in the game folder and a tenth of a second of
        // silence, 4410 frames at 44100 Hz; a format without a name or a resolvable path stops the
        // command with the same message.
        const auto name = ProbeWaveName(format);
        if (!name) return Fail(cmd, "no probe file name for this format");
        const auto file = platform::fs::ResolveForWriteIn(args.gameDir, *name);
        if (!file) return Fail(cmd, "no probe file name for this format");
        // A tenth of a second of silence: enough for any reader that plays the file.
        if (!WriteHostFile(*file, MakeWaveFile(format, format.samplesPerSec / 10), error))
            return Fail(cmd, error);
        std::printf("%s: %u Hz, %u bits, %u channel(s)\n", file->c_str(), format.samplesPerSec,
                    format.bitsPerSample, format.channels);
    }
    return 0;
}

// OFFSET: a whole number (decimal or 0x hexadecimal) of 32 bits, or the word --all.
CLI::Validator ClipOffset() {
    // The word --all passes unchanged, an empty result meaning accepted; any other text goes
    // through the whole-number check, limited to 0..0xFFFFFFFF.
    const CLI::Validator number = cmdline::WholeNumber(0, 0xFFFFFFFF, "", true);
    return CLI::Validator(
        [number](std::string& text) { return text == "--all" ? std::string() : number(text); }, "");
}

// A check, not a transform: the text is left as given and the empty string means it is accepted;
// sharing ParseProbeFormat with RunMkprobe keeps the parse-time and run-time rules identical.
CLI::Validator ProbeFormat() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ParseProbeFormat(text)) return "";
            return "'" + text +
                   "' is not RATE,BITS,CHANNELS with a rate of 1000..99999 Hz, 8 or 16 bits and 1 or 2 "
                   "channels";
        },
        "");
}

// Ranges: rate 8000..192000, channels 1..8, seconds and frequency decimals within 0..600 and
// 0..96000; OUT is required.
std::function<int()> DefineMkogg(CLI::App& command) {
    auto args = std::make_shared<MkoggArgs>();
    command.add_option("--rate", args->tone.rate, "samples per second (default 44100)")
        ->type_name("HZ")
        ->transform(cmdline::WholeNumber(8000, 192000));
    command.add_option("--channels", args->tone.channels, "channels (default 1)")
        ->type_name("N")
        ->transform(cmdline::WholeNumber(1, 8));
    command.add_option("--seconds", args->tone.seconds, "length (default 0.25)")
        ->type_name("S")
        ->check(cmdline::Decimal(0, 600, "seconds"));
    command.add_option("--hz", args->tone.frequency, "the tone's frequency (default 440)")
        ->type_name("F")
        ->check(cmdline::Decimal(0, 96000, "Hz"));
    command.add_option("OUT", args->out, "the Ogg file to write")->required();
    return [args] { return RunMkogg(*args); };
}

std::function<int()> DefineMkphrase(CLI::App& command) {
    auto args = std::make_shared<MkphraseArgs>();
    command.add_option("--rate", args->rate, "samples per second (default 44100)")
        ->type_name("HZ")
        ->transform(cmdline::WholeNumber(8000, 192000));
    command.add_option("--channels", args->channels, "channels (default 1)")
        ->type_name("N")
        ->transform(cmdline::WholeNumber(1, 8));
    command.add_option("--notes", args->notes, "the notes: NAME:SECONDS ... (C5:0.25 F#4:0.5 r:0.1)")
        ->type_name("NOTES")
        ->required();
    // The timbre name is not checked here; RunMkphrase rejects an unknown one through ParseTimbre.
    command.add_option("--timbre", args->timbre, "soft (default), bright or voice")->type_name("NAME");
    command.add_option("OUT", args->out, "the Ogg (or .wav) file to write")->required();
    return [args] { return RunMkphrase(*args); };
}

std::function<int()> DefineMkvoice(CLI::App& command) {
    auto args = std::make_shared<OutAndList>();
    command.add_option("OUT", args->out, "the voice archive to write")->required();
    // Collects every remaining argument, in order, as the clip list; at least one is required.
    command.add_option("CLIP.ogg", args->items, "the clips, in order")->required();
    return [args] { return RunMkvoice(*args); };
}

std::function<int()> DefineMkvoicelist(CLI::App& command) {
    auto args = std::make_shared<OutAndList>();
    command.add_option("OUT", args->out, "the list to write")->required();
    // Not required, so a list of zero names reaches MakeVoiceList, which decides whether that is
    // allowed.
    command.add_option("NAME", args->items, "the archive names, archive 0 first");
    return [args] { return RunMkvoicelist(*args); };
}

std::function<int()> DefineLsvoice(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command
        .add_option("ARCHIVE|VOICE.LST", *path, "a voice archive, or a voice list (a name ending in .LST)")
        ->required();
    // Whether the path is a list or an archive is decided only when the command runs, from the
    // .LST suffix.
    return [path] { return RunLsvoice(*path); };
}

std::function<int()> DefineExtractvoice(CLI::App& command) {
    auto args = std::make_shared<ExtractvoiceArgs>();
    // Options stand before the arguments, so that "--all" in OFFSET's place is taken as OFFSET.
    command.positionals_at_end();
    command.add_flag("--all", args->all, "every clip of the archive");
    command.add_option("ARCHIVE", args->archive, "the voice archive")->required();
    // Optional at parse time; RunExtractvoice enforces that an OFFSET or --all is present.
    command.add_option("OFFSET|--all", args->offset, "the offset of the clip's length word, or --all")
        ->transform(ClipOffset());
    command.add_option("OUTDIR", args->outDir, "the folder to write into (created when missing)")->required();
    return [args] { return RunExtractvoice(*args); };
}

std::function<int()> DefineMkprobe(CLI::App& command) {
    auto args = std::make_shared<MkprobeArgs>();
    // allow_extra_args(false) makes each --format take a single value, so more formats need the
    // option repeated; the check runs on each value.
    command.add_option("--format", args->formats, "a format to write a probe file for (again for more)")
        ->type_name("RATE,BITS,CHANNELS")
        ->allow_extra_args(false)
        ->check(ProbeFormat());
    // NotEmpty refuses an empty GAME_DIR.
    command.add_option("GAME_DIR", args->gameDir, "the game folder")->required()->check(cmdline::NotEmpty());
    return [args] { return RunMkprobe(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkogg", "write a short Ogg Vorbis test tone (for voice clips, music, voice effects)",
                     "Encodes a sine tone of F Hz (440) lasting S seconds (0.25) at HZ samples per second\n"
                     "(44100) with N channels (1) as an Ogg Vorbis file.",
                     "example: tsumugi-tool mkogg --seconds 1.5 --hz 660 hello.ogg", DefineMkogg);

TSUMUGI_TOOL_COMMAND("mkphrase", "write a short musical phrase as Ogg Vorbis or WAV (music, voices, effects)",
                     "Renders the notes one after another (a name with its octave, or r for a rest, and a length\n"
                     "in seconds) with a soft attack and decay in the chosen timbre; OUT ending in .wav is\n"
                     "written as 16-bit PCM WAV, anything else as Ogg Vorbis.",
                     "example: tsumugi-tool mkphrase --notes 'C5:0.25 E5:0.25 G5:0.5' theme.ogg", DefineMkphrase);

TSUMUGI_TOOL_COMMAND("mkvoice", "build a voice archive from Ogg Vorbis clips and print their offsets",
                     "Writes the clips one after another, each behind its 4-byte length, and prints each\n"
                     "clip's offset: the number a voice item of the scenario gives with the archive's index\n"
                     "in VOICE.LST.  Every clip must be an Ogg Vorbis stream.",
                     "example: tsumugi-tool mkvoice game/VOICE/CH01.SUD line1.ogg line2.ogg", DefineMkvoice);

TSUMUGI_TOOL_COMMAND("mkvoicelist", "write VOICE.LST naming the voice archives",
                     "Writes one archive name a line (CR LF); the line index (0..36) is the archive number\n"
                     "of the scenario's voice items.  Names are game-folder paths as the engine opens them\n"
                     "(a backslash separates folders); at most 37 names of at most 259 bytes.",
                     "example: tsumugi-tool mkvoicelist game/VOICE.LST 'VOICE\\CH01.SUD' 'VOICE\\CH02.SUD'",
                     DefineMkvoicelist);

TSUMUGI_TOOL_COMMAND("lsvoice", "list the clips of a voice archive, or the archives of VOICE.LST",
                     "For an archive, one clip a line: offset, length, channels, rate and duration as the\n"
                     "Ogg Vorbis decoder reports them; clips it cannot open are marked DAMAGED and a length\n"
                     "that runs past the file ends the listing.  For a file whose name ends in .LST, the\n"
                     "archive names with their indices.  Exits 1 when anything is damaged.",
                     "example: tsumugi-tool lsvoice game/VOICE/CH01.SUD", DefineLsvoice);

TSUMUGI_TOOL_COMMAND("extractvoice", "extract clips of a voice archive as Ogg files",
                     "Writes the clip whose length word is at OFFSET (decimal or 0x hexadecimal), or every\n"
                     "clip, to OUTDIR as clip_OFFSET.ogg (offset in eight hexadecimal digits).  Options go\n"
                     "before ARCHIVE.",
                     "example: tsumugi-tool extractvoice game/VOICE/CH01.SUD 0x1f40 clips",
                     DefineExtractvoice);

TSUMUGI_TOOL_COMMAND("mkprobe", "write the probe WAV files VOICES\\vA%02d%02d%02d.wav of a game folder",
                     "Sound buffers are created in the format of a probe file named after the format's kHz,\n"
                     "bytes per sample and channels (44 kHz 16-bit stereo: VOICES\\vA440202.wav).  Writes\n"
                     "one short silent PCM file per --format into GAME_DIR/VOICES (a folder of that name in\n"
                     "any letter case, as the engine finds it); without --format the two every game needs,\n"
                     "44100,16,1 and 44100,16,2.  Sounds in a format without its probe file cannot play.",
                     "example: tsumugi-tool mkprobe --format 44100,16,1 --format 22050,16,1 game",
                     DefineMkprobe);

}  // namespace tsumugi::tool
