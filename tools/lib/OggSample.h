// Short Ogg Vorbis test tones made with the Vorbis encoder, so fixtures, the demo game and users get
// real, playable streams (voice clips, music, voice effects) without shipping binary files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tsumugi::tool {

struct OggToneRequest {
    long rate = 44100;
    int channels = 1;
    double seconds = 0.25;
    double frequency = 440.0;  // a sine tone at half of full scale
};

// nullopt with the reason when the encoder refuses the format (rate or channel count out of its range).
std::optional<std::vector<uint8_t>> MakeOggTone(const OggToneRequest& tone, std::string& error);

// Encodes mono samples (−1..1) as an Ogg Vorbis stream with the same samples on every channel.
std::optional<std::vector<uint8_t>> EncodeOgg(const std::vector<float>& samples, long rate, int channels,
                                              std::string& error);

}  // namespace tsumugi::tool
