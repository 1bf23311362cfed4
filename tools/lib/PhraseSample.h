// Short musical phrases for the demo game and for fixtures: a line of notes ("C5:0.25 E5:0.25 r:0.1
// G5:0.5", a name with its octave, or r for a rest, and a length in seconds) rendered with a soft attack
// and decay in one of three timbres, as mono samples from −1 to 1.  Written as Ogg Vorbis (EncodeOgg) or
// as a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::tool {

struct Note {
    double frequency = 0;  // 0 for a rest
    double seconds = 0;
};

enum class Timbre { Soft, Bright, Voice };

// Parses the notes, separated by spaces or commas; nullopt with the reason for a bad note.
std::optional<std::vector<Note>> ParseNotes(std::string_view text, std::string& error);
std::optional<Timbre> ParseTimbre(std::string_view name);

std::vector<float> RenderPhrase(const std::vector<Note>& notes, long rate, Timbre timbre);

// A RIFF WAVE file of 16-bit PCM, the samples repeated on every channel.
std::vector<uint8_t> MakePcmWaveFile(const std::vector<float>& samples, uint32_t rate, uint16_t channels);

}  // namespace tsumugi::tool
