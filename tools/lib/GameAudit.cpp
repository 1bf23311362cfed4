/*
 * Audits a game folder for problems the engine would meet, without running it. AuditGameFolder
 * enters the folder, runs an Auditor, clears the global game definition and returns to the
 * previous working folder. Auditor::Run loads the definition and decodes the scenario from start
 * to end. It checks jump targets and variable numbers, then gathers every picture, sound, voice
 * and movie name the scenario uses literally into maps that keep each name's first offset. Those
 * maps then drive the file checks. Every finding goes into one report as a category and text, in
 * the order found, along with per-kind counts of what was checked. FormatAuditReport groups the
 * problems by category and caps how many of each are printed.
 */
#include "lib/GameAudit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include "core/GameDefinition.h"
#include "core/OperandDecoder.h"
#include "gfx/LayerRecord.h"
#include "gfx/PictureStore.h"
#include "lib/ArchiveReader.h"
#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"
#include "save/FlagFiles.h"
#include "save/ReadFlags.h"
#include "save/SaveFile.h"
#include "save/SaveRecordLayout.h"
#include "script/ScriptMachine.h"
#include "sound/OggClipDecoder.h"
#include "sound/ProbeWave.h"
#include "sound/VoiceArchive.h"
#include "sound/VoiceList.h"

namespace tsumugi::tool {
namespace {

// The scenario file may be as large as the engine accepts.
constexpr uint64_t kMaxScenarioBytes = 256ull << 20;
// WAV files are read whole to find their format.
constexpr uint64_t kMaxSoundBytes = 256ull << 20;

// Lowercase hex padded to at least six digits, so 0x1a2b gives "0x001a2b". The 24-byte buffer fits
// any 64-bit value with its prefix.
std::string AuditHex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%06llx", static_cast<unsigned long long>(v));
    return text;
}

// Names in the scenario and definition are Shift-JIS; they are converted so the report reads as
// UTF-8.
std::string Quoted(std::string_view sjis) {
    return "\"" + platform::SjisToUtf8(sjis) + "\"";
}

// An instruction without info still gets a label, "?", so a message can always name it.
std::string Where(const DecodedInstruction& ins) {
    return std::string(ins.info ? ins.info->mnemonic : "?") + " at " + AuditHex(ins.offset);
}

// Which string operands (by their order among the instruction's strings) name pictures looked up as
// "CG\" + name.  The leaving instructions name characters already on screen and load nothing.
std::vector<int> PictureStrings(uint16_t opcode) {
    // The indices count String operands only, so {0, 1} means the first two strings however many
    // other operands lie between them. Any opcode not listed loads no picture by string.
    switch (opcode) {
        case 16:
        case 17:
        case 44:
        case 45:
        case 47:
        case 49:
        case 54:
        case 56:
        case 57:
        case 60:
        case 193:
        case 196:
        case 197:
        case 198:
        case 199:
        case 201:
        case 203:
        case 225:
        case 207:
        case 210:
        case 213:
        case 216:
            return {0};
        case 38:
        case 48:
        case 50:
        case 51:
        case 55:
        case 58:
        case 59:
        case 61:
        case 134:
        case 194:
        case 200:
        case 202:
        case 204:
        case 226:
        case 208:
        case 211:
        case 214:
        case 217:
            return {0, 1};
        case 209:
        case 212:
        case 215:
        case 218:
            return {0, 1, 2};
        case 53:
            return {0, 1, 2, 3};
        default:
            return {};
    }
}

// The first Word operand of these instructions is the track or sound number; CollectNames skips it
// when it is zero.
bool IsMusicOpcode(uint16_t op) {
    return op == 22 || op == 24 || op == 26 || op == 28 || op == 87 || op == 146;
}
bool IsSeOpcode(uint16_t op) {
    return op == 179 || op == 180;
}
bool IsVseOpcode(uint16_t op) {
    return op == 171 || op == 172 || op == 174;
}

class Auditor {
  public:
    AuditReport Run();

  private:
    void Problem(std::string category, std::string text) {
        m_report.problems.push_back({std::move(category), std::move(text)});
    }
    bool LoadDefinition();
    void Sweep();
    void CheckTargets();
    void CheckVariables(const DecodedInstruction& ins);
    void CheckCondition(const DecodedInstruction& ins, const DecodedOperand& op);
    void CollectNames(const DecodedInstruction& ins);
    void CheckPictures();
    void CheckSounds();
    void CheckSoundFile(const std::string& category, const std::string& file, size_t firstUse, bool ogg);
    void CheckVoices();
    void CheckProbes();
    void CheckArchives();
    void CheckSaveFiles();

    AuditReport m_report;
    // The decoded instructions are in ascending offset order. m_starts has one flag per image byte
    // plus one, so an offset equal to the image size can be looked up and is never set.
    std::vector<uint8_t> m_image;
    std::vector<DecodedInstruction> m_instructions;
    std::vector<bool> m_starts;
    // name → first instruction offset that uses it
    std::map<std::string, size_t> m_pictures, m_looseFiles, m_movies;
    std::map<uint32_t, size_t> m_music, m_se, m_vse;
    std::map<std::pair<uint32_t, uint32_t>, size_t> m_voices;
    std::set<std::pair<int, int>> m_formats;  // (kHz, channels) of 16-bit sounds the scenario plays
    // A set, so a line the picture store reports many times is reported once.
    std::set<std::string> m_storeProblems;
};

bool Auditor::LoadDefinition() {
    // Both failure results stop the audit, because everything later reads g_GameDef.
    switch (LoadGameDefinition()) {
        case GameDefinitionResult::Ok:
            break;
        case GameDefinitionResult::Missing:
            Problem("definition", "ms.mhu is missing: the engine cannot start");
            return false;
        case GameDefinitionResult::Damaged:
            Problem("definition",
                    "ms.mhu does not unpack or names no settings file: the engine cannot start");
            return false;
    }
    if (g_GameDef.m_scenarioFile.empty()) {
        Problem("definition", "ms.mhu names no scenario file");
        return false;
    }
    // A size mismatch is reported but does not stop the audit.
    if (g_GameDef.m_saveFileSize != static_cast<int32_t>(kSaveRecordBytes)) {
        Problem("definition", "the save record size is " + std::to_string(g_GameDef.m_saveFileSize) +
                                  " bytes; the engine's records are " + std::to_string(kSaveRecordBytes) +
                                  ", so every save reports a size mismatch");
    }
    return true;
}

void Auditor::Sweep() {
    const std::string& file = g_GameDef.m_scenarioFile;
    if (!platform::fs::Exists(file)) {
        Problem("scenario", "the scenario file " + Quoted(file) + " named by ms.mhu is missing");
        return;
    }
    // The size cap is passed to ReadFile, so an oversized file fails here the same way an
    // unreadable one does.
    if (!platform::fs::ReadFile(file, m_image, kMaxScenarioBytes)) {
        Problem("scenario",
                "the scenario file " + Quoted(file) + " cannot be read or is larger than 256 MiB");
        return;
    }
    m_report.imageBytes = m_image.size();
    // An empty image ends the sweep with no instructions, and the later checks then find no names
    // to test.
    if (m_image.empty()) {
        Problem("scenario", "the scenario file " + Quoted(file) + " is empty");
        return;
    }
    m_starts.assign(m_image.size() + 1, false);
    const std::span<const uint8_t> image(m_image);
    size_t offset = 0;
    // A decoded instruction marks its start and the sweep jumps to its end. On a failure the sweep
    // moves on by one word, so one bad word does not hide the rest. A last odd byte fails and the
    // step of 2 leaves the loop: in a 5-byte image, a failure at 4 moves to 6.
    while (offset < m_image.size()) {
        DecodeResult result = DecodeInstruction(image, offset);
        if (result.Ok()) {
            m_starts[offset] = true;
            offset = result.instruction->End();
            m_instructions.push_back(std::move(*result.instruction));
            continue;
        }
        const DecodeError e = result.failure.error;
        const bool opcode = e == DecodeError::UnknownOpcode || e == DecodeError::UndefinedOpcode;
        Problem(opcode ? "opcode" : "scenario", result.failure.Message());
        offset += 2;  // the sweep goes on at the next word, as the disassembler does
    }
    m_report.instructions = m_instructions.size();
}

void Auditor::CheckTargets() {
    for (size_t i = 0; i < m_instructions.size(); ++i) {
        const DecodedInstruction& ins = m_instructions[i];
        for (const DecodedOperand& op : ins.operands) {
            if (op.kind != OperandKind::Target) continue;
            // A call to −1 pushes its return position without jumping.
            if (ins.opcode == 42 && op.value == 0xFFFFFFFFu) continue;
            // A target equal to the image size is also outside, since the last valid offset is
            // size − 1.
            if (op.value >= m_image.size()) {
                Problem("target", "target " + AuditHex(op.value) + " of " + Where(ins) +
                                      " lies outside the image (" + std::to_string(m_image.size()) +
                                      " bytes)");
            } else if (!m_starts[op.value]) {
                Problem("target", "target " + AuditHex(op.value) + " of " + Where(ins) +
                                      " does not land on an instruction start");
            }
        }
        // A true condition skips the six bytes of the jump that must follow it.
        if (ins.opcode == 66) {
            // The next decoded instruction must begin exactly where the condition ends and be 6
            // bytes long. A failed decode in between breaks the offset match.
            const bool jumpFollows = i + 1 < m_instructions.size() &&
                                     m_instructions[i + 1].offset == ins.End() &&
                                     m_instructions[i + 1].length == 6;
            if (!jumpFollows) {
                Problem("target",
                        "the condition " + Where(ins) +
                            " is not followed by a 6-byte jump: a true condition skips into the middle "
                            "of an instruction");
            } else if (!m_starts[ins.End() + 6]) {
                Problem("target", "a true condition " + Where(ins) + " continues past the end of the image");
            }
        }
    }
}

void Auditor::CheckCondition(const DecodedInstruction& ins, const DecodedOperand& op) {
    // The high bit of each term is masked off. Terms at even positions are variable numbers. An
    // odd-position term with bit 0x10 is a comparison that takes the next word as its value; any
    // other odd term stands alone. Because a comparison moves k by two, the parity stays odd
    // afterwards. For terms [5, 0x10, 0x4003], variable 5 is checked, the comparison at 1 reads
    // value 0x4003, and its low 14 bits (variable 3) are checked because bit 0x4000 is set.
    const size_t n = op.TermCount();
    for (size_t k = 0; k < n;) {
        const uint16_t term = op.Term(k) & 0x7FFF;
        if (k % 2 == 0) {
            if (term >= kVarCount)
                Problem("variable", "condition of " + Where(ins) + ": variable " + std::to_string(term) +
                                        " is outside 0..1023");
            ++k;
        } else if (term & 0x10) {
            // A comparison in the last term has no value word to read, so the check stops there
            // rather than read past the terms.
            if (k + 1 >= n) {
                Problem("variable", "condition of " + Where(ins) + ": a comparison without its value word");
                break;
            }
            const uint16_t value = op.Term(k + 1) & 0x7FFF;
            if ((value & 0x4000) && (value & 0x3FFF) >= kVarCount)
                Problem("variable", "condition of " + Where(ins) + ": variable " +
                                        std::to_string(value & 0x3FFF) + " is outside 0..1023");
            k += 2;
        } else {
            ++k;
        }
    }
}

void Auditor::CheckVariables(const DecodedInstruction& ins) {
    for (const DecodedOperand& op : ins.operands) {
        if (op.kind == OperandKind::Var && op.value >= kVarCount) {
            Problem("variable",
                    Where(ins) + ": variable " + std::to_string(op.value) + " is outside 0..1023");
        } else if (op.kind == OperandKind::Value && (op.value & 0x8000) && (op.value & 0x7FFF) >= kVarCount) {
            Problem("variable",
                    Where(ins) + ": variable " + std::to_string(op.value & 0x7FFF) + " is outside 0..1023");
        } else if (op.kind == OperandKind::Condition) {
            CheckCondition(ins, op);
        }
    }
    // The range instructions read n variables from the first one on.
    if ((ins.opcode == 159 || ins.opcode == 160) && ins.operands.size() >= 2 &&
        ins.operands[0].value + ins.operands[1].value > static_cast<uint32_t>(kVarCount)) {
        Problem("variable", Where(ins) + ": variables " + std::to_string(ins.operands[0].value) + ".." +
                                std::to_string(ins.operands[0].value + ins.operands[1].value - 1) +
                                " run past 1023");
    }
}

void Auditor::CollectNames(const DecodedInstruction& ins) {
    // Strings and words are collected separately in operand order, so indices from PictureStrings
    // and words[0] refer to positions among operands of that kind alone.
    std::vector<std::string_view> strings;
    std::vector<uint32_t> words;
    for (const DecodedOperand& op : ins.operands) {
        if (op.kind == OperandKind::String)
            strings.emplace_back(reinterpret_cast<const char*>(op.bytes.data()), op.bytes.size());
        if (op.kind == OperandKind::Word) words.push_back(op.value);
    }
    for (int index : PictureStrings(ins.opcode)) {
        if (static_cast<size_t>(index) >= strings.size()) continue;
        const std::string name(strings[static_cast<size_t>(index)]);
        // Empty names, "SAME" and names IsNullName accepts load nothing and are skipped. emplace
        // never replaces an existing key, and instructions arrive in offset order, so each map
        // keeps a name's earliest use.
        if (name.empty() || name == "SAME" || IsNullName(name)) continue;
        m_pictures.emplace(name, ins.offset);
    }
    const size_t at = ins.offset;
    // The pictures some instructions show by their fixed names: "BLACK" before a movie, for the black
    // screens and the ending roll, "WHITE" for the white flashes; both around a background animation.
    const uint16_t op = ins.opcode;
    // For opcode 1, only a first word equal to 1 adds "BLACK".
    if (op == 5 || op == 34 || op == 62 || op == 146 || op == 184 || op == 195 || op == 230 ||
        (op == 1 && !words.empty() && words[0] == 1))
        m_pictures.emplace("BLACK", at);
    if (op == 183 || op == 227 || op == 230) m_pictures.emplace("WHITE", at);
    // These are plain files checked by path, not store lookups. The 230 name gets "CG\" and ".IAF"
    // around it; the 147 name gets only ".IAF", and not when its first word is the clear index.
    if (ins.opcode == 230 && !strings.empty() && !strings[0].empty())
        m_looseFiles.emplace("CG\\" + std::string(strings[0]) + ".IAF", at);
    if (ins.opcode == 147 && !words.empty() && words[0] != kEndingPictureClearIndex && !strings.empty())
        m_looseFiles.emplace(std::string(strings[0]) + ".IAF", at);
    if (ins.opcode == 5 && !strings.empty()) m_movies.emplace(std::string(strings[0]), at);
    // A number of zero is never collected, so it is never checked as a file.
    if (!words.empty() && words[0] != 0) {
        if (IsMusicOpcode(ins.opcode)) m_music.emplace(words[0], at);
        if (IsSeOpcode(ins.opcode)) m_se.emplace(words[0], at);
        if (IsVseOpcode(ins.opcode)) m_vse.emplace(words[0], at);
    }
    // Voice clips: message voice items, the voice-test table (141) and the ending roll's cues (148).  An
    // offset of −1 plays nothing.
    for (size_t k = 0; k + 1 < ins.operands.size(); ++k) {
        if (ins.operands[k].kind == OperandKind::VoiceArchive &&
            ins.operands[k + 1].kind == OperandKind::VoiceOffset && ins.operands[k + 1].value != 0xFFFFFFFFu)
            m_voices.emplace(std::make_pair(ins.operands[k].value, ins.operands[k + 1].value), at);
    }
    // These two opcodes carry the pair as plain operands 2 and 3, and only when there are exactly
    // four operands.
    if ((ins.opcode == 141 || ins.opcode == 148) && ins.operands.size() == 4 &&
        ins.operands[3].value != 0xFFFFFFFFu)
        m_voices.emplace(std::make_pair(ins.operands[2].value, ins.operands[3].value), at);
}

void Auditor::CheckPictures() {
    // The store reports its own findings through the callback into m_storeProblems; they are
    // sorted out after all lookups have run.
    PictureStore store(OpenGameFile, [this](const std::string& line) { m_storeProblems.insert(line); });
    // One shared buffer of kPictureBufferBytes serves every lookup, since only the origin of each
    // load is used.
    std::vector<uint8_t> target(kPictureBufferBytes);
    // A name is held when the lookup finds it anywhere but in the substitutes.
    const auto held = [&](const std::string& name) {
        const PictureLoad load = store.LoadSingle(name, target);
        return load.origin != PictureOrigin::Substitute && load.origin != PictureOrigin::Empty;
    };
    for (const auto& [name, offset] : m_pictures) {
        const std::string path = "CG\\" + name;
        const std::string_view base = PictureBaseName(path);
        // A name the composite table knows is never checked itself. Instead its base and each part
        // are looked up in the same folder, the path minus the base name at its end, and each
        // missing one is reported separately.
        if (const CompositeEntry* entry = store.Composites().Find(base)) {
            const std::string folder = path.substr(0, path.size() - base.size());
            const CompositeEntry composite = *entry;
            if (!held(folder + composite.base))
                Problem("picture", Quoted(name) + " (first at " + AuditHex(offset) +
                                       "): its composite base " + Quoted(composite.base) +
                                       " is not in the folder");
            for (int k = 0; k < composite.partCount; ++k) {
                const std::string& part = composite.parts[static_cast<size_t>(k)];
                if (!held(folder + part))
                    Problem("picture", Quoted(name) + " (first at " + AuditHex(offset) +
                                           "): its composite part " + Quoted(part) + " is not in the folder");
            }
        } else if (!held(path)) {
            Problem("picture", Quoted(name) + " (first at " + AuditHex(offset) +
                                   ") is not in the folder: the engine shows its substitute");
        }
    }
    for (const auto& [file, offset] : m_looseFiles) {
        if (!platform::fs::Exists(file))
            Problem("picture",
                    "the picture file " + Quoted(file) + " (first at " + AuditHex(offset) + ") is missing");
    }
    // What the store says about damaged data is news; that a missing name also lacks its substitute is
    // the missing name again, already reported above.
    for (const std::string& line : m_storeProblems) {
        // Only a line holding both phrases is dropped; every other store line becomes a picture
        // problem.
        if (line.find("not found, and the substitute") != std::string::npos &&
            line.find(" is missing") != std::string::npos)
            continue;
        Problem("picture", line);
    }
    // The count covers distinct names, not uses.
    m_report.checked["pictures"] = m_pictures.size() + m_looseFiles.size();
}

void Auditor::CheckSoundFile(const std::string& category, const std::string& file, size_t firstUse,
                             bool ogg) {
    const std::string use = " (first at " + AuditHex(firstUse) + ")";
    // A name that does not resolve to a host file is reported as missing, and no further check
    // runs.
    const auto host = platform::fs::Resolve(file);
    if (!host) {
        Problem(category, Quoted(file) + use + " is missing");
        return;
    }
    std::string error;
    if (ogg) {
        // Opened as the stream player opens it, with the Ogg Vorbis decoder.
        OggClipDecoder decoder;
        if (!decoder.OpenFile(*host, error)) {
            Problem(category, Quoted(file) + use + ": " + error);
            return;
        }
        // The sample rate is stored in whole kHz, truncated, so 22050 Hz is recorded as 22 along
        // with the channel count. CheckProbes later tests each recorded format.
        m_formats.emplace(static_cast<int>(decoder.Info().rate / 1000), decoder.Info().channels);
        return;
    }
    std::vector<uint8_t> bytes;
    // A WAV is read whole, up to kMaxSoundBytes, because ParseWave works on the bytes in memory.
    if (!platform::fs::ReadFile(file, bytes, kMaxSoundBytes)) {
        Problem(category, Quoted(file) + use + " cannot be read or is larger than 256 MiB");
        return;
    }
    const auto wave = ParseWave(bytes, error);
    if (!wave) {
        Problem(category, Quoted(file) + use + ": " + error);
        return;
    }
    const WaveFormat& f = wave->format;
    if (f.formatTag != kWaveFormatPcm && f.formatTag != kWaveFormatAdpcm) {
        Problem(category, Quoted(file) + use + ": wave format " + std::to_string(f.formatTag) +
                              " is neither PCM nor MS-ADPCM");
        return;
    }
    // ADPCM is converted to 16-bit PCM before it reaches a buffer.
    const int bytesPerSample = f.formatTag == kWaveFormatAdpcm ? 2 : f.BytesPerSample();
    // When ProbeWaveName gives no name for the format, no probe is checked for this file.
    if (const auto probe = ProbeWaveName(f.Khz(), bytesPerSample, f.channels);
        probe && !platform::fs::Exists(*probe))
        Problem("probe",
                Quoted(file) + use + " needs the probe file " + Quoted(*probe) + ", which is missing");
}

void Auditor::CheckSounds() {
    const std::string& prefix = g_GameDef.m_soundPrefix;
    char name[300];
    // Names are the prefix from the definition plus a zero-padded three-digit number, so track 7
    // becomes "MUS\<prefix>M007.ogg". The extensions differ in case between the three folders.
    for (const auto& [track, offset] : m_music) {
        std::snprintf(name, sizeof name, "MUS\\%sM%03u.ogg", prefix.c_str(), track);
        CheckSoundFile("music", name, offset, true);
    }
    for (const auto& [number, offset] : m_se) {
        std::snprintf(name, sizeof name, "SND\\%sW%03u.wav", prefix.c_str(), number);
        CheckSoundFile("sound effect", name, offset, false);
    }
    for (const auto& [number, offset] : m_vse) {
        std::snprintf(name, sizeof name, "VSE\\%sV%03u.OGG", prefix.c_str(), number);
        CheckSoundFile("voice effect", name, offset, true);
    }
    m_report.checked["music tracks"] = m_music.size();
    m_report.checked["sound effects"] = m_se.size();
    m_report.checked["voice effects"] = m_vse.size();
}

void Auditor::CheckVoices() {
    const auto list = LoadVoiceList();
    if (list) {
        // Line numbers are stored from zero and shown from one.
        for (size_t line : list->longLines)
            Problem("voice",
                    "VOICE.LST line " + std::to_string(line + 1) + " is longer than 259 bytes and is cut");
        if (list->Overflows())
            Problem("voice", "VOICE.LST has " + std::to_string(list->lineCount) +
                                 " lines; only the first 37 archives are used");
    } else if (platform::fs::Exists(kVoiceListFileName)) {
        Problem("voice", "VOICE.LST cannot be read or is larger than 1 MiB");
    }
    // Every listed archive that exists must walk cleanly.
    std::map<uint32_t, std::unique_ptr<VoiceArchive>> archives;
    if (list) {
        for (size_t i = 0; i < list->names.size(); ++i) {
            const std::string& archiveName = list->names[i];
            if (archiveName.empty() || !platform::fs::Exists(archiveName)) continue;
            auto archive = std::make_unique<VoiceArchive>();
            std::string error;
            if (!archive->OpenGameFile(archiveName, error)) {
                Problem("voice", "archive " + std::to_string(i) + " " + Quoted(archiveName) + ": " + error);
                continue;
            }
            // A walk error is reported, but the archive is still kept, so its clips are checked
            // one by one as well.
            archive->Walk(error);
            if (!error.empty())
                Problem("voice", "archive " + std::to_string(i) + " " + Quoted(archiveName) + ": " + error);
            // Archives are keyed by their line index in VOICE.LST, the same number the scenario's
            // voice operands use.
            archives.emplace(static_cast<uint32_t>(i), std::move(archive));
        }
    }
    std::set<uint32_t> reported;
    for (const auto& [clip, offset] : m_voices) {
        const auto [index, clipOffset] = clip;
        const std::string use = " (first at " + AuditHex(offset) + ")";
        const std::string what = "voice " + std::to_string(index) + ":" + AuditHex(clipOffset) + use;
        if (!list) {
            // 0xFFFFFFFF marks in reported that the missing list has been mentioned, so it appears
            // once, with the first clip as its example.
            if (reported.insert(0xFFFFFFFFu).second)
                Problem("voice", "VOICE.LST is missing but the scenario plays voice clips, e.g. " + what);
            continue;
        }
        if (index >= list->names.size()) {
            Problem("voice",
                    what + ": VOICE.LST lists only " + std::to_string(list->names.size()) + " archives");
            continue;
        }
        const auto found = archives.find(index);
        // An archive not in the map, whether absent or failed to open, is reported once per index,
        // with the first clip that needs it.
        if (found == archives.end()) {
            if (reported.insert(index).second)
                Problem("voice", what + ": the archive " + Quoted(list->names[index]) + " is missing");
            continue;
        }
        std::string error;
        const auto header = found->second->ClipAt(clipOffset, error);
        if (!header) {
            Problem("voice", what + ": " + error);
            continue;
        }
        // The clip is opened as the voice player opens it: the decoder reading through the clip's window.
        OggClipDecoder decoder;
        // The decoder is limited to the clip's window in the archive file: from the header's data
        // start for the header's length.
        if (!decoder.Open(found->second->Path(), header->DataStart(), header->length, error)) {
            Problem("voice", what + ": the clip is " + error);
            continue;
        }
        m_formats.emplace(static_cast<int>(decoder.Info().rate / 1000), decoder.Info().channels);
    }
    m_report.checked["voice clips"] = m_voices.size();
}

void Auditor::CheckProbes() {
    // With no sound of any kind in the scenario, no probe file is needed.
    if (m_music.empty() && m_se.empty() && m_vse.empty() && m_voices.empty()) return;
    // The players start in 44 kHz 16-bit mono, the primary buffer in stereo, and every Ogg sound switches
    // its player to the sound's own format.
    std::set<std::pair<int, int>> formats = m_formats;
    formats.emplace(44, 1);
    formats.emplace(44, 2);
    for (const auto& [khz, channels] : formats) {
        // Probes are always 16-bit, hence 2 bytes per sample.
        const auto name = ProbeWaveName(khz, 2, channels);
        if (!name) {
            Problem("probe", "no probe file can name " + std::to_string(khz) + " kHz with " +
                                 std::to_string(channels) + " channels");
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!platform::fs::Exists(*name)) {
            Problem("probe", Quoted(*name) + " is missing: sounds in that format cannot play");
            continue;
        }
        std::string error;
        if (!platform::fs::ReadFile(*name, bytes, 1u << 20)) {
            Problem("probe", Quoted(*name) + " cannot be read or is larger than 1 MiB");
            continue;
        }
        const auto wave = ParseWave(bytes, error);
        if (!wave) {
            Problem("probe", Quoted(*name) + ": " + error);
        } else if (wave->format.Khz() != khz || wave->format.channels != channels ||
                   wave->format.bitsPerSample != 16 || wave->format.formatTag != kWaveFormatPcm) {
            Problem("probe", Quoted(*name) + " holds another format than its name says");
        }
    }
    m_report.checked["probe files"] = formats.size();
}

void Auditor::CheckArchives() {
    const std::pair<const char*, ArchiveKind> files[] = {
        {"CG\\EV.CGF", ArchiveKind::Masked}, {"CG\\ST.CGF", ArchiveKind::Masked},
        {"CG\\EVB.CGF", ArchiveKind::Evb},   {"CG\\EVINFO.BIN", ArchiveKind::Evinfo},
        {"CG\\TCP.TPF", ArchiveKind::Tpf},
    };
    size_t count = 0;
    // Only archives that resolve are opened and counted, so an absent archive is not a problem
    // here.
    for (const auto& [name, kind] : files) {
        const auto host = platform::fs::Resolve(name);
        if (!host) continue;
        ++count;
        ArchiveReader reader;
        std::string error;
        if (!reader.Open(*host, kind, error)) {
            Problem("archive", std::string(name) + ": " + error);
            continue;
        }
        for (const ArchiveEntry& entry : reader.Entries()) {
            // An unreadable entry is reported by name, and the rest of the archive is still
            // listed.
            if (!entry.readable)
                Problem("archive",
                        std::string(name) + ": entry " + Quoted(entry.name) + " runs past the file");
        }
    }
    m_report.checked["archives"] = count;
}

void Auditor::CheckSaveFiles() {
    // The shape is derived from the definition's save settings and gives both the read limit and
    // the rules CheckSaveFile applies.
    const SaveFileShape shape =
        SaveFileShapeOf(g_GameDef.m_saveId, g_GameDef.m_saveIdLength, g_GameDef.m_saveFileSize);
    const std::pair<const char*, SaveFileKind> saves[] = {{kSaveFileName, SaveFileKind::Slots},
                                                          {kQuickSaveFileName, SaveFileKind::QuickSaves}};
    size_t count = 0;
    for (const auto& [name, kind] : saves) {
        if (!platform::fs::Exists(name)) continue;
        ++count;
        std::vector<uint8_t> bytes;
        if (!platform::fs::ReadFile(name, bytes, MaxSaveFileBytes(shape))) {
            Problem("save", std::string(name) + " cannot be read or is larger than a save file can be");
            continue;
        }
        const auto check = CheckSaveFile(bytes, shape, kind);
        if (!check.ok) Problem("save", std::string(name) + ": " + check.problem);
    }
    if (platform::fs::Exists(kReadFlagFileName)) {
        ++count;
        const auto size = platform::fs::FileSize(kReadFlagFileName);
        // The read-flag file is judged by its size alone. A size that cannot be read counts as
        // wrong.
        if (!size || *size != kReadFlagBytes)
            Problem("save",
                    std::string(kReadFlagFileName) + " is not " + std::to_string(kReadFlagBytes) + " bytes");
    }
    if (platform::fs::Exists(kDataFlagFileName)) {
        ++count;
        std::vector<uint8_t> bytes;
        // The read is capped at the exact expected size, so a longer file fails the read and is
        // reported as the wrong size.
        if (!platform::fs::ReadFile(kDataFlagFileName, bytes, kDataFlagFileBytes) ||
            bytes.size() != kDataFlagFileBytes) {
            Problem("save", std::string(kDataFlagFileName) + " is not " + std::to_string(kDataFlagFileBytes) +
                                " bytes");
        } else if (!ReadDataFlags(bytes, g_EventPictureCount).plausible) {
            Problem("save", std::string(kDataFlagFileName) +
                                " looks edited or damaged: the engine clears every picture and global flag");
        }
    }
    m_report.checked["save and flag files"] = count;
}

AuditReport Auditor::Run() {
    // Without a usable definition, nothing else can be located, so the report holds only the
    // definition problem.
    if (!LoadDefinition()) return std::move(m_report);
    // Sweep must run before CheckTargets and the name collection, which read m_starts and
    // m_instructions. The file checks after it still run when the sweep finds nothing.
    Sweep();
    CheckTargets();
    for (const DecodedInstruction& ins : m_instructions) {
        CheckVariables(ins);
        CollectNames(ins);
    }
    CheckPictures();
    CheckSounds();
    CheckVoices();
    CheckProbes();
    CheckArchives();
    CheckSaveFiles();
    m_report.checked["movies"] = m_movies.size();
    for (const auto& [name, offset] : m_movies) {
        if (name.empty())
            Problem("movie", "the movie instruction at " + AuditHex(offset) + " names no file");
        else if (!platform::fs::Exists(name))
            Problem("movie", Quoted(name) + " (first at " + AuditHex(offset) + ") is missing");
    }
    // The note is added to every report that gets past the definition.
    m_report.notes.push_back(
        "only literal operands are checked: names the engine formats at run time are not — system voices "
        "(opcodes 41, 163), random voices (166), music loop parts, pictures the extras and galleries take "
        "from the definition's tables, colour-filter settings (164) and commands inside message texts");
    return std::move(m_report);
}

}  // namespace

size_t AuditReport::Count(const std::string& category) const {
    // A linear count over every problem.
    return static_cast<size_t>(std::count_if(problems.begin(), problems.end(),
                                             [&](const AuditProblem& p) { return p.category == category; }));
}

AuditReport AuditGameFolder(const std::string& hostDir) {
    std::vector<char> previous(4096);
    // A working folder that getcwd cannot give, for instance one longer than the 4096-byte buffer,
    // is not returned to afterwards.
    const bool havePrevious = ::getcwd(previous.data(), previous.size()) != nullptr;
    // The audit opens game files by relative paths, so the process working folder is switched for
    // its duration.
    if (::chdir(hostDir.c_str()) != 0) {
        AuditReport report;
        report.problems.push_back({"folder", "cannot enter " + hostDir});
        return report;
    }
    AuditReport report = Auditor().Run();
    // The global definition is cleared so a later audit, of this folder or another, starts from
    // nothing.
    ResetGameDefinition();
    if (havePrevious && ::chdir(previous.data()) != 0) {
        report.problems.push_back({"folder", "cannot return to the previous folder"});
    }
    return report;
}

std::string FormatAuditReport(const AuditReport& report, size_t perCategory) {
    std::string out;
    std::vector<std::string> order;
    // Categories appear in the order their first problem was found.
    for (const auto& p : report.problems)
        if (std::find(order.begin(), order.end(), p.category) == order.end()) order.push_back(p.category);
    for (const std::string& category : order) {
        size_t shown = 0, total = 0;
        for (const auto& p : report.problems) {
            if (p.category != category) continue;
            ++total;
            // At most perCategory lines per category. With perCategory 2 and five problems, two
            // lines print and then "... and 3 more".
            if (shown < perCategory) {
                out += category + ": " + p.text + "\n";
                ++shown;
            }
        }
        if (total > shown) out += category + ": ... and " + std::to_string(total - shown) + " more\n";
    }
    for (const std::string& note : report.notes)
        out += "note: " + note + "\n";
    out += "decoded " + std::to_string(report.instructions) + " instructions in " +
           std::to_string(report.imageBytes) + " bytes";
    bool first = true;
    // The checked counts follow the iteration order of report.checked. The first is prefixed ";
    // checked " and the others ", ".
    for (const auto& [kind, count] : report.checked) {
        out += (first ? "; checked " : ", ") + std::to_string(count) + " " + kind;
        first = false;
    }
    out += "\n";
    // The last line is "clean" exactly when Clean() holds; otherwise it gives the problem total
    // over all categories, not just those printed.
    out += report.Clean() ? "clean\n" : std::to_string(report.problems.size()) + " problem(s)\n";
    return out;
}

}  // namespace tsumugi::tool
