// `mkogg`, `mkvoice`, `mkvoicelist`, `lsvoice`, `extractvoice` and `mkprobe`: Ogg test tones, voice
// archives and "VOICE.LST", listing and extracting voice clips, and the probe WAV files
// "VOICES\vA%02d%02d%02d.wav".  Archives and clips are read with the engine's own readers.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/HostFile.h"
#include "lib/OggSample.h"
#include "lib/ProbeWaveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "sound/OggClipDecoder.h"
#include "sound/OggStreamInfo.h"
#include "sound/ProbeWave.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

namespace tsumugi::tool {
namespace {

// A whole non-negative number (decimal, or hexadecimal with 0x) no larger than `max`.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v > max) return false;
    value = v;
    return true;
}

bool ParseDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && ::strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

bool MakeFolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(path.c_str(), 0755) == 0;
}

std::string Hex8(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIx64, v);
    return text;
}

int RunMkogg(const std::vector<std::string>& args) {
    const char* cmd = "mkogg";
    OggToneRequest tone;
    std::vector<std::string> positional;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const bool hasValue = k + 1 < args.size();
        uint64_t n = 0;
        double d = 0;
        if (a == "--rate" && hasValue && ParseNumber(args[k + 1], 192000, n)) {
            tone.rate = static_cast<long>(n);
        } else if (a == "--channels" && hasValue && ParseNumber(args[k + 1], 8, n)) {
            tone.channels = static_cast<int>(n);
        } else if (a == "--seconds" && hasValue && ParseDouble(args[k + 1], d)) {
            tone.seconds = d;
        } else if (a == "--hz" && hasValue && ParseDouble(args[k + 1], d)) {
            tone.frequency = d;
        } else if (!a.empty() && a[0] == '-') {
            return Fail(cmd, "bad option or value: " + a + " (see tsumugi-tool mkogg --help)");
        } else {
            positional.push_back(a);
            continue;
        }
        ++k;
    }
    if (positional.size() != 1) return Fail(cmd, "expected one OUT file (see tsumugi-tool mkogg --help)");
    std::string error;
    const auto ogg = MakeOggTone(tone, error);
    if (!ogg) return Fail(cmd, error);
    if (!WriteHostFile(positional[0], *ogg, error)) return Fail(cmd, error);
    std::printf("%s: %zu bytes, %d channel(s), %ld Hz, %.3f s\n", positional[0].c_str(), ogg->size(),
                tone.channels, tone.rate, tone.seconds);
    return 0;
}

int RunMkvoice(const std::vector<std::string>& args) {
    const char* cmd = "mkvoice";
    if (args.size() < 2 || args[0].rfind("-", 0) == 0)
        return Fail(cmd, "expected OUT and at least one CLIP.ogg (see tsumugi-tool mkvoice --help)");
    std::vector<std::vector<uint8_t>> clips;
    std::string error;
    for (size_t i = 1; i < args.size(); ++i) {
        std::vector<uint8_t> bytes;
        if (!ReadHostFile(args[i], bytes, error)) return Fail(cmd, error);
        if (!ProbeOggStream(bytes, error)) return Fail(cmd, args[i] + ": " + error);
        clips.push_back(std::move(bytes));
    }
    const auto archive = BuildVoiceArchive(clips, error);
    if (!archive) return Fail(cmd, error);
    if (!WriteHostFile(args[0], archive->bytes, error)) return Fail(cmd, error);
    for (size_t i = 0; i < archive->offsets.size(); ++i)
        std::printf("%s %s\n", Hex8(archive->offsets[i]).c_str(), args[i + 1].c_str());
    return 0;
}

int RunMkvoicelist(const std::vector<std::string>& args) {
    const char* cmd = "mkvoicelist";
    if (args.empty() || args[0].rfind("-", 0) == 0)
        return Fail(cmd, "expected OUT and the archive names (see tsumugi-tool mkvoicelist --help)");
    const std::vector<std::string> names(args.begin() + 1, args.end());
    std::string error;
    const auto text = MakeVoiceList(names, error);
    if (!text) return Fail(cmd, error);
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    if (!WriteHostFile(args[0], bytes, error)) return Fail(cmd, error);
    std::printf("%s: %zu archives\n", args[0].c_str(), names.size());
    return 0;
}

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

int RunLsvoice(const std::vector<std::string>& args) {
    const char* cmd = "lsvoice";
    if (args.size() != 1 || args[0].rfind("-", 0) == 0)
        return Fail(cmd, "expected one ARCHIVE or VOICE.LST (see tsumugi-tool lsvoice --help)");
    if (EndsWithNoCase(args[0], ".LST")) return ListVoiceList(cmd, args[0]);
    VoiceArchive archive;
    std::string error;
    if (!archive.Open(args[0], error)) return Fail(cmd, error);
    const auto clips = archive.Walk(error);
    int status = 0;
    std::printf("offset     length     channels rate   seconds\n");
    for (const VoiceClip& clip : clips) {
        std::string clipError;
        OggClipDecoder decoder;
        if (!decoder.Open(archive.Path(), clip.DataStart(), clip.length, clipError)) {
            std::printf("%s %10u DAMAGED: %s\n", Hex8(clip.offset).c_str(), clip.length, clipError.c_str());
            status = 1;
            continue;
        }
        const OggStreamInfo* info = &decoder.Info();
        const double seconds = info->frames < 0 ? 0.0 : static_cast<double>(info->frames) / info->rate;
        std::printf("%s %10u %8d %6ld %7.3f\n", Hex8(clip.offset).c_str(), clip.length, info->channels,
                    info->rate, seconds);
    }
    if (!error.empty())
        status = Fail(cmd, args[0] + ": " + error);
    else if (status != 0)
        status = Fail(cmd, args[0] + ": some clips are not Ogg Vorbis streams");
    return status;
}

int RunExtractvoice(const std::vector<std::string>& args) {
    const char* cmd = "extractvoice";
    if (args.size() != 3)
        return Fail(cmd, "expected ARCHIVE OFFSET|--all OUTDIR (see tsumugi-tool extractvoice --help)");
    VoiceArchive archive;
    std::string error;
    if (!archive.Open(args[0], error)) return Fail(cmd, error);
    std::vector<VoiceClip> clips;
    if (args[1] == "--all") {
        clips = archive.Walk(error);
        if (!error.empty()) return Fail(cmd, args[0] + ": " + error);
    } else {
        uint64_t offset = 0;
        if (!ParseNumber(args[1], 0xFFFFFFFFull, offset))
            return Fail(cmd, "the clip offset '" + args[1] + "' is not a number of 0..0xFFFFFFFF");
        const auto clip = archive.ClipAt(offset, error);
        if (!clip) return Fail(cmd, args[0] + ": " + error);
        clips.push_back(*clip);
    }
    if (!MakeFolder(args[2])) return Fail(cmd, "cannot create the folder " + args[2]);
    for (const VoiceClip& clip : clips) {
        std::vector<uint8_t> bytes;
        if (!archive.ReadClip(clip, bytes, error)) return Fail(cmd, error);
        const std::string file = args[2] + "/clip_" + Hex8(clip.offset).substr(2) + ".ogg";
        if (!WriteHostFile(file, bytes, error)) return Fail(cmd, error);
        std::printf("%s: %u bytes\n", file.c_str(), clip.length);
    }
    return 0;
}

int RunMkprobe(const std::vector<std::string>& args) {
    const char* cmd = "mkprobe";
    std::vector<WaveFormat> formats;
    std::vector<std::string> positional;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--format") {
            uint64_t rate = 0, bits = 0, channels = 0;
            char extra = 0;
            unsigned long long r = 0, b = 0, c = 0;
            if (k + 1 >= args.size() ||
                std::sscanf(args[k + 1].c_str(), "%llu,%llu,%llu%c", &r, &b, &c, &extra) != 3) {
                return Fail(cmd, "--format needs RATE,BITS,CHANNELS, e.g. 22050,16,1");
            }
            rate = r, bits = b, channels = c;
            if (rate < 1000 || rate > 99999 || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
                return Fail(cmd,
                            "a probe format has a rate of 1000..99999 Hz, 8 or 16 bits, 1 or 2 channels");
            formats.push_back(PcmFormat(static_cast<uint32_t>(rate), static_cast<uint16_t>(bits),
                                        static_cast<uint16_t>(channels)));
            ++k;
        } else if (!args[k].empty() && args[k][0] == '-') {
            return Fail(cmd, "unknown option " + args[k] + " (see tsumugi-tool mkprobe --help)");
        } else {
            positional.push_back(args[k]);
        }
    }
    if (positional.size() != 1) return Fail(cmd, "expected one GAME_DIR (see tsumugi-tool mkprobe --help)");
    if (formats.empty()) formats = StandardProbeFormats();
    const std::string folder = positional[0] + "/VOICES";
    if (!MakeFolder(positional[0]) || !MakeFolder(folder))
        return Fail(cmd, "cannot create the folder " + folder);
    std::string error;
    for (const WaveFormat& format : formats) {
        const auto name = ProbeWaveName(format);
        if (!name) return Fail(cmd, "no probe file name for this format");
        const std::string file = folder + "/" + name->substr(name->find('\\') + 1);
        // A tenth of a second of silence: enough for any reader that plays the file.
        if (!WriteHostFile(file, MakeWaveFile(format, format.samplesPerSec / 10), error))
            return Fail(cmd, error);
        std::printf("%s: %u Hz, %u bits, %u channel(s)\n", file.c_str(), format.samplesPerSec,
                    format.bitsPerSample, format.channels);
    }
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkogg", "write a short Ogg Vorbis test tone (for voice clips, music, voice effects)",
                     "usage: tsumugi-tool mkogg [--rate HZ] [--channels N] [--seconds S] [--hz F] OUT\n"
                     "\n"
                     "Encodes a sine tone of F Hz (440) lasting S seconds (0.25) at HZ samples per second\n"
                     "(44100) with N channels (1) as an Ogg Vorbis file.\n"
                     "\n"
                     "example: tsumugi-tool mkogg --seconds 1.5 --hz 660 hello.ogg",
                     RunMkogg);

TSUMUGI_TOOL_COMMAND("mkvoice", "build a voice archive from Ogg Vorbis clips and print their offsets",
                     "usage: tsumugi-tool mkvoice OUT CLIP.ogg...\n"
                     "\n"
                     "Writes the clips one after another, each behind its 4-byte length, and prints each\n"
                     "clip's offset: the number a voice item of the scenario gives with the archive's index\n"
                     "in VOICE.LST.  Every clip must be an Ogg Vorbis stream.\n"
                     "\n"
                     "example: tsumugi-tool mkvoice game/VOICE/CH01.SUD line1.ogg line2.ogg",
                     RunMkvoice);

TSUMUGI_TOOL_COMMAND("mkvoicelist", "write VOICE.LST naming the voice archives",
                     "usage: tsumugi-tool mkvoicelist OUT NAME...\n"
                     "\n"
                     "Writes one archive name a line (CR LF); the line index (0..36) is the archive number\n"
                     "of the scenario's voice items.  Names are game-folder paths as the engine opens them\n"
                     "(a backslash separates folders); at most 37 names of at most 259 bytes.\n"
                     "\n"
                     "example: tsumugi-tool mkvoicelist game/VOICE.LST 'VOICE\\CH01.SUD' 'VOICE\\CH02.SUD'",
                     RunMkvoicelist);

TSUMUGI_TOOL_COMMAND("lsvoice", "list the clips of a voice archive, or the archives of VOICE.LST",
                     "usage: tsumugi-tool lsvoice ARCHIVE|VOICE.LST\n"
                     "\n"
                     "For an archive, one clip a line: offset, length, channels, rate and duration as the\n"
                     "Ogg Vorbis decoder reports them; clips it cannot open are marked DAMAGED and a length\n"
                     "that runs past the file ends the listing.  For a file whose name ends in .LST, the\n"
                     "archive names with their indices.  Exits 1 when anything is damaged.\n"
                     "\n"
                     "example: tsumugi-tool lsvoice game/VOICE/CH01.SUD",
                     RunLsvoice);

TSUMUGI_TOOL_COMMAND("extractvoice", "extract clips of a voice archive as Ogg files",
                     "usage: tsumugi-tool extractvoice ARCHIVE OFFSET|--all OUTDIR\n"
                     "\n"
                     "Writes the clip whose length word is at OFFSET (decimal or 0x hexadecimal), or every\n"
                     "clip, to OUTDIR as clip_OFFSET.ogg (offset in eight hexadecimal digits).\n"
                     "\n"
                     "example: tsumugi-tool extractvoice game/VOICE/CH01.SUD 0x1f40 clips",
                     RunExtractvoice);

TSUMUGI_TOOL_COMMAND("mkprobe", "write the probe WAV files VOICES\\vA%02d%02d%02d.wav of a game folder",
                     "usage: tsumugi-tool mkprobe [--format RATE,BITS,CHANNELS]... GAME_DIR\n"
                     "\n"
                     "Sound buffers are created in the format of a probe file named after the format's kHz,\n"
                     "bytes per sample and channels (44 kHz 16-bit stereo: VOICES\\vA440202.wav).  Writes\n"
                     "one short silent PCM file per --format into GAME_DIR/VOICES; without --format the two\n"
                     "every game needs, 44100,16,1 and 44100,16,2.  Sounds in a format without its probe\n"
                     "file cannot play.\n"
                     "\n"
                     "example: tsumugi-tool mkprobe --format 44100,16,1 --format 22050,16,1 game",
                     RunMkprobe);

}  // namespace tsumugi::tool
