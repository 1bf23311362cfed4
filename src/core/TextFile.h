// The text-file object of the settings file: line reading with the CR LF rule and writing with LF
// turned into CR LF.  A file opened for writing is replaced only when it is closed: the text goes to a
// temporary file in the same folder, which is flushed to disk and renamed over the old one, so an
// interrupted write or a power cut never leaves a damaged or empty file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tsumugi {

class TextFile {
  public:
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;
    static constexpr size_t kBufferSize = 1024;

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens an engine path ("DGAME", relative to the game folder).  Returns true when usable.
    bool Open(std::string_view name, int mode);
    // Reads one line of at most max − 1 bytes (room for the terminator of a max-byte buffer).  A CR LF
    // pair ends the line and becomes a single LF; a lone LF is an ordinary byte.  nullopt at the end.
    std::optional<std::string> ReadLine(size_t max);
    // Appends text, every LF written as CR LF.  False after a write error.
    bool Write(std::string_view text);
    // Closes the file; in write mode commits it.  False when the write could not be completed (the
    // old file is then left untouched).
    bool Close();

  private:
    bool FillBuffer();
    bool FlushBuffer();

    FILE* m_file = nullptr;
    int m_mode = kRead;
    char m_buffer[kBufferSize];
    long m_count = 0;  // bytes in the buffer; −1 after the end of the file
    size_t m_pos = 0;
    bool m_failed = false;
    std::string m_hostPath;  // write mode: the file to replace
    std::string m_tempPath;  // write mode: where the text goes until Close
};

}  // namespace tsumugi
