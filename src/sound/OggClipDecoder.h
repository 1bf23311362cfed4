// Decodes one Ogg Vorbis stream lying inside a larger file — a clip of a voice archive — by giving the
// decoder a window [start, start + length) of the file that reads, seeks and tells as if it were a file
// of its own: reads stop at the window's end, seeks are taken relative to its start.  A whole music or
// voice-effect file is the window over all of it.  Output is 16-bit signed little-endian PCM,
// channels interleaved, as the sound buffers take it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "sound/OggStreamInfo.h"

namespace tsumugi {

class OggClipDecoder {
  public:
    OggClipDecoder();
    ~OggClipDecoder();
    OggClipDecoder(const OggClipDecoder&) = delete;
    OggClipDecoder& operator=(const OggClipDecoder&) = delete;

    // Opens the window of a host file; false with the reason when the window does not lie inside the
    // file or the decoder does not accept what it holds.  Any stream opened before is closed first.
    bool Open(const std::string& hostPath, uint64_t start, uint64_t length, std::string& error);
    // The window over the whole file.
    bool OpenFile(const std::string& hostPath, std::string& error);
    void Close();

    bool IsOpen() const { return m_open; }
    const OggStreamInfo& Info() const { return m_info; }
    // Decodes into `out`: the bytes written, 0 at the end of the stream, −1 on a decoding error (a hole
    // or damaged data; the caller may go on reading).
    long Read(std::span<uint8_t> out);
    // Back to the first sample (for a sound played again).
    bool Rewind();

    // The window the decoder reads through (public for the decoder's callbacks).
    struct Window {
        std::FILE* file = nullptr;
        uint64_t start = 0;
        uint64_t length = 0;
    };

  private:
    struct State;
    Window m_window;
    std::unique_ptr<State> m_state;
    OggStreamInfo m_info;
    bool m_open = false;
};

}  // namespace tsumugi
