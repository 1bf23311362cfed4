// A PcmSource over a WAV file read by libsndfile (PCM of any width, MS-ADPCM, IMA ADPCM ...), always
// handed out as 16-bit frames.
#pragma once

#include <string>

#include "sound/PcmSource.h"

typedef struct sf_private_tag SNDFILE;

namespace tsumugi {

class WavPcmSource final : public PcmSource {
  public:
    WavPcmSource() = default;
    ~WavPcmSource() override;
    WavPcmSource(const WavPcmSource&) = delete;
    WavPcmSource& operator=(const WavPcmSource&) = delete;

    // False with the reason when the file is not a WAV file libsndfile can decode.
    bool Open(const std::string& hostPath, std::string& error);

    int Channels() const override { return m_channels; }
    int Rate() const override { return m_rate; }
    size_t ReadFrames(int16_t* out, size_t frames) override;
    bool Rewind() override;

  private:
    SNDFILE* m_file = nullptr;
    int m_channels = 0;
    int m_rate = 0;
};

}  // namespace tsumugi
