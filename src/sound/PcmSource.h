// A decoded sound the mixer pulls from: 16-bit signed PCM frames, channels interleaved, in the
// source's own rate and channel count.  OpenSoundFile picks the decoder the way the players do: Ogg
// Vorbis first (libvorbisfile), otherwise WAV (libsndfile: PCM and MS-ADPCM alike).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tsumugi {

class PcmSource {
  public:
    virtual ~PcmSource() = default;
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Reads up to `frames` frames into `out`; the frames read, 0 at the end (a source that cannot be
    // decoded any further ends there).
    virtual size_t ReadFrames(int16_t* out, size_t frames) = 0;
    // Back to the first frame; false when the source cannot be read again.
    virtual bool Rewind() = 0;
};

// Opens a whole file by host path: Ogg Vorbis, else WAV.  nullptr with the reason for anything else.
std::unique_ptr<PcmSource> OpenSoundFile(const std::string& hostPath, std::string& error);
// Opens the Ogg Vorbis stream lying at [start, start + length) of a host file (a voice clip).
std::unique_ptr<PcmSource> OpenOggWindow(const std::string& hostPath, uint64_t start, uint64_t length,
                                         std::string& error);
// Opens a WAV file alone (no Ogg attempt).
std::unique_ptr<PcmSource> OpenWavFile(const std::string& hostPath, std::string& error);

}  // namespace tsumugi
