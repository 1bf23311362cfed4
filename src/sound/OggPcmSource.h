// A PcmSource over an Ogg Vorbis stream (a whole file or a clip inside a voice archive).
#pragma once

#include "sound/OggClipDecoder.h"
#include "sound/PcmSource.h"

namespace tsumugi {

class OggPcmSource final : public PcmSource {
  public:
    // False with the reason when the window holds no stream the decoder accepts.
    bool Open(const std::string& hostPath, uint64_t start, uint64_t length, std::string& error);
    bool OpenFile(const std::string& hostPath, std::string& error);

    int Channels() const override { return m_decoder.Info().channels; }
    int Rate() const override { return static_cast<int>(m_decoder.Info().rate); }
    size_t ReadFrames(int16_t* out, size_t frames) override;
    bool Rewind() override;

  private:
    bool CheckFormat(std::string& error);
    OggClipDecoder m_decoder;
};

}  // namespace tsumugi
