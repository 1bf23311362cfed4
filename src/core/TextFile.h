// The text-file object of the settings file: line reading with the CR LF rule and writing with LF
// turned into CR LF.  A file opened for writing is replaced only when it is closed: the text goes to a
// temporary file in the same folder, which is flushed to disk and renamed over the old one, so an
// interrupted write or a power cut never leaves a damaged or empty file.  A symbolic link is written
// through to its target (the temporary file goes beside the target), and the file keeps its mode.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

    // Opens an engine path ("DGAME", relative to the game folder).  Returns true when usable; reading
    // refuses anything but a regular file (a pipe or a device would block or never end).
    bool Open(std::string_view name, int mode);
    // Reads one line of at most max − 1 bytes (room for the terminator of a max-byte buffer).  A CR LF
    // pair ends the line and becomes a single LF; a lone LF is an ordinary byte.  nullopt at the end.
    std::optional<std::string> ReadLine(size_t max);
    // Appends text, every LF written as CR LF.  False after a write error.
    bool Write(std::string_view text);
    // Closes the file; in write mode commits it.  False when the write could not be completed (the
    // old file is then left untouched).
    bool Close();

    // Why the last Open or Close failed ("" when it did not): "missing", "not a regular file" or the
    // system's words for the error.
    const std::string& Error() const { return m_error; }
    // True when the last Open failed because there is no such file.
    bool Missing() const { return m_missing; }

    // Removes the temporary files that writes of `name` interrupted by a crash or a kill left beside its
    // target.  Returns how many were removed.
    static int RemoveLeftovers(std::string_view name);

  private:
    bool FillBuffer();
    bool FlushBuffer();
    bool Fail(const std::string& why);

    FILE* m_file = nullptr;
    int m_mode = kRead;
    char m_buffer[kBufferSize];
    long m_count = 0;  // bytes in the buffer; −1 after the end of the file
    size_t m_pos = 0;
    bool m_failed = false;
    bool m_missing = false;
    std::string m_error;
    std::string m_hostPath;  // write mode: the file to replace (a link's target)
    std::string m_tempPath;  // write mode: where the text goes until Close
    std::optional<unsigned> m_keepMode;  // write mode: the replaced file's permission bits
    std::optional<std::pair<unsigned, unsigned>> m_keepOwner;  // and its owner and group
};

}  // namespace tsumugi
