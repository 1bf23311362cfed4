// A voice archive: clips one after another, each a 4-byte little-endian length L followed by one
// complete Ogg Vorbis stream of L bytes.  A clip is addressed by the byte offset of its length word
// (the offset the scenario's voice items carry).  The archive is read through a file handle, never
// whole: archives hold hours of speech.  Every header is untrusted: a clip whose length runs past the
// end of the file is refused with its offset named.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsumugi {

constexpr uint64_t kClipHeaderBytes = 4;

struct VoiceClip {
    uint64_t offset = 0;  // of the length word
    uint32_t length = 0;  // L: bytes of the Ogg stream
    uint64_t DataStart() const { return offset + kClipHeaderBytes; }
    uint64_t End() const { return DataStart() + length; }
};

class VoiceArchive {
  public:
    // Opens a file by host path; false with the reason in `error`.
    bool Open(const std::string& hostPath, std::string& error);
    // Opens a file by its game-folder name (an entry of "VOICE.LST"), resolved as the engine resolves it.
    bool OpenGameFile(std::string_view enginePath, std::string& error);

    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Size() const { return m_size; }
    const std::string& Path() const { return m_path; }

    // The clip whose length word is at `offset`; nullopt (with the reason) when the word or the clip
    // does not lie wholly inside the file.
    std::optional<VoiceClip> ClipAt(uint64_t offset, std::string& error) const;
    // The Ogg bytes of a clip found by ClipAt; false when the clip is longer than maxBytes or the read
    // fails.
    bool ReadClip(const VoiceClip& clip, std::vector<uint8_t>& out, std::string& error,
                  uint64_t maxBytes = 256u << 20) const;
    // Every clip from offset 0 to the end, in order.  A header that does not fit, or an empty clip (no
    // Ogg stream is empty, and zero-filled data would otherwise list as millions of clips), ends the walk
    // with the reason in `error`; the clips before it are returned.
    std::vector<VoiceClip> Walk(std::string& error) const;

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    uint64_t m_size = 0;
    std::string m_path;
};

}  // namespace tsumugi
