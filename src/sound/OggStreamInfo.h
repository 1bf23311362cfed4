// What the Ogg Vorbis decoder says about a stream held in memory (a clip of a voice archive, a music
// or voice-effect file): channels, sample rate and length.  Opening it is the same test the players
// make before they play, so a stream this accepts is one they can play.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tsumugi {

struct OggStreamInfo {
    int channels = 0;
    long rate = 0;        // samples per second
    int64_t frames = -1;  // samples per channel; −1 when the stream does not say
};

// nullopt with the reason in `error` when the bytes are not a complete Ogg Vorbis stream the decoder
// opens.
std::optional<OggStreamInfo> ProbeOggStream(std::span<const uint8_t> bytes, std::string& error);

}  // namespace tsumugi
