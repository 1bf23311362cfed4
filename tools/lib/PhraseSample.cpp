/*
 * Turns a line of note tokens into Note values, renders them as one mono float buffer, and writes
 * such a buffer as 16-bit PCM WAV. ParseNotes resolves names with NoteFrequency, RenderPhrase lays
 * the notes end to end, and MakePcmWaveFile overwrites the silent data chunk that MakeWaveFile
 * builds.
 */
#include "lib/PhraseSample.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "lib/ProbeWaveWriter.h"

namespace tsumugi::tool {

namespace {

// Semitones of the note letters above C.
int LetterSemitone(char letter) {
    // Anything but the seven upper-case letters gives -1; NoteFrequency upper-cases the letter
    // before asking.
    switch (letter) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

// Accepts r (a rest, frequency 0) or exactly a letter of either case, an optional # or b and one
// octave digit 0 to 8. For F#4: base 5, shift 1, octave 4, so fromA4 = 0 + 5 + 1 - 9 = -3 and the
// result is 440 * 2^(-3/12), about 370 Hz; C5 gives fromA4 = 3, about 523 Hz.
std::optional<double> NoteFrequency(std::string_view name) {
    if (name == "r") return 0.0;
    if (name.size() < 2) return std::nullopt;
    const int base = LetterSemitone(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    if (base < 0) return std::nullopt;
    size_t i = 1;
    int shift = 0;
    // A lowercase b after the letter is always the flat sign, so bb3 is B flat 3.
    if (name[i] == '#')
        shift = 1, ++i;
    else if (name[i] == 'b')
        shift = -1, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    const int octave = name[i] - '0';
    // Equal temperament around A4 = 440 Hz.
    const int fromA4 = (octave - 4) * 12 + base + shift - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

}  // namespace

std::optional<std::vector<Note>> ParseNotes(std::string_view text, std::string& error) {
    std::vector<Note> notes;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ','))
            ++at;
        if (at >= text.size()) break;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != ',')
            ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;
        const size_t colon = token.find(':');
        if (colon == std::string_view::npos) {
            error = "the note " + std::string(token) + " has no length (NAME:SECONDS)";
            return std::nullopt;
        }
        const auto frequency = NoteFrequency(token.substr(0, colon));
        if (!frequency) {
            error = "the note name " + std::string(token.substr(0, colon)) +
                    " is not a name like C5, F#4, Bb3 or r";
            return std::nullopt;
        }
        const std::string length(token.substr(colon + 1));
        char* rest = nullptr;
        // strtod must consume the whole length, and the negated range test also rejects NaN, zero,
        // negatives and anything over 60.
        const double seconds = std::strtod(length.c_str(), &rest);
        if (length.empty() || *rest != '\0' || !(seconds > 0 && seconds <= 60)) {
            error = "the length of " + std::string(token) + " is not a number of seconds from 0 to 60";
            return std::nullopt;
        }
        notes.push_back(Note{*frequency, seconds});
    }
    // Empty text, or text of separators alone, is an error rather than an empty phrase.
    if (notes.empty()) {
        error = "no notes";
        return std::nullopt;
    }
    return notes;
}

std::optional<Timbre> ParseTimbre(std::string_view name) {
    if (name == "soft") return Timbre::Soft;
    if (name == "bright") return Timbre::Bright;
    if (name == "voice") return Timbre::Voice;
    return std::nullopt;
}

// Every note, rest or not, appends floor(seconds * rate) samples: 0.25 s at 44100 Hz adds 11025,
// left at 0 for a rest. Time t restarts at each note, so each note starts at phase 0.
std::vector<float> RenderPhrase(const std::vector<Note>& notes, long rate, Timbre timbre) {
    std::vector<float> out;
    const double r = static_cast<double>(rate);
    for (const Note& note : notes) {
        const size_t n = static_cast<size_t>(note.seconds * r);
        const size_t start = out.size();
        out.resize(start + n, 0.0f);
        if (note.frequency <= 0) continue;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / r;
            const double left = static_cast<double>(n - i) / r;
            // A 10 ms attack, a decay that leaves the note ringing, and a 20 ms release at its end.
            double envelope = std::min(1.0, t / 0.01) * std::min(1.0, left / 0.02);
            double f = note.frequency;
            double wave = 0;
            const double phase = 2.0 * std::numbers::pi * f * t;
            switch (timbre) {
                case Timbre::Soft:
                    envelope *= 0.6 + 0.4 * std::exp(-3.0 * t);
                    wave = std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
                    break;
                case Timbre::Bright:
                    envelope *= std::exp(-4.0 * t);
                    wave = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.35 * std::sin(3 * phase) +
                           0.2 * std::sin(5 * phase);
                    break;
                case Timbre::Voice: {
                    // A gentle vibrato and a falling harmonic series, as a hummed syllable.
                    const double vibrato = 1.0 + 0.01 * std::sin(2.0 * std::numbers::pi * 5.5 * t);
                    const double p = phase * vibrato;
                    for (int h = 1; h <= 6; ++h)
                        wave += std::sin(h * p) / (h * h);
                    break;
                }
            }
            // The harmonic weights sum to at most 2.05 (Bright) and no envelope exceeds 1, so 0.35
            // * 2.05, about 0.72, bounds every sample inside -1 to 1.
            out[start + i] = static_cast<float>(0.35 * envelope * wave);
        }
    }
    return out;
}

std::vector<uint8_t> MakePcmWaveFile(const std::vector<float>& samples, uint32_t rate, uint16_t channels) {
    const uint32_t frames = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> file = MakeWaveFile(PcmFormat(rate, 16, channels), frames);
    // The data chunk closes the file: its silent frames become the samples.
    size_t at = file.size() - static_cast<size_t>(frames) * channels * 2;
    for (float sample : samples) {
        // Clamped to -1..1 and rounded to the nearest step, so 1.0 becomes 32767 and -1.0 becomes
        // -32767; each channel gets the same little-endian pair.
        const auto v = static_cast<int16_t>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        for (uint16_t c = 0; c < channels; ++c) {
            file[at++] = static_cast<uint8_t>(v & 0xFF);
            file[at++] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
    return file;
}

}  // namespace tsumugi::tool
