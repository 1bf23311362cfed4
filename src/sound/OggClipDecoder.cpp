/*
 * Decodes an Ogg Vorbis stream that sits inside a host file by giving libvorbisfile four callbacks
 * that treat the Window's byte range as a file of its own. Open checks that the range lies inside
 * a regular file and seeks to its start. It then hands the Window to ov_open_callbacks, which from
 * then on owns the FILE and closes it through ClipClose. Close must run before any reopen and in
 * the destructor, so that the decoder state and the FILE are released exactly once. Read and
 * Rewind work only while m_open is set.
 */
#include "sound/OggClipDecoder.h"

#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tsumugi {

// Holds the vorbisfile handle behind a pointer, so the header need not include vorbisfile.h.
struct OggClipDecoder::State {
    OggVorbis_File file;
};

namespace {

using Window = OggClipDecoder::Window;

// Gives the offset from the window's start, or −1 when ftello fails; every callback measures from
// here.
int64_t Position(const Window& w) {
    const off_t at = ::ftello(w.file);
    return at < 0 ? -1 : static_cast<int64_t>(at) - static_cast<int64_t>(w.start);
}

// Reads never pass the window's end: a count that would is cut to the whole items that still fit.
size_t ClipRead(void* buffer, size_t size, size_t count, void* source) {
    const auto* w = static_cast<const Window*>(source);
    const int64_t at = Position(*w);
    // At or past the window's end the read returns 0, which the decoder takes as end of stream.
    if (size == 0 || at < 0 || static_cast<uint64_t>(at) >= w->length) return 0;
    const uint64_t left = w->length - static_cast<uint64_t>(at);
    // Example: length 100, position 95, size 4, count 10 leaves 5 bytes, so count becomes 5 ÷ 4 =
    // 1.
    count = static_cast<size_t>(std::min<uint64_t>(count, left / size));
    if (count == 0) return 0;
    return std::fread(buffer, size, count, w->file);
}

int ClipSeek(void* source, ogg_int64_t offset, int whence) {
    const auto* w = static_cast<const Window*>(source);
    int64_t target = offset;
    if (whence == SEEK_CUR) {
        const int64_t at = Position(*w);
        if (at < 0) return -1;
        target = at + offset;
    } else if (whence == SEEK_END) {
        target = static_cast<int64_t>(w->length) + offset;
    }
    // Targets may reach the window's end but not go past it or before its start. Example: start
    // 1000, length 500, SEEK_END with −10 gives target 490 and file offset 1490.
    if (target < 0 || static_cast<uint64_t>(target) > w->length) return -1;
    return ::fseeko(w->file, static_cast<off_t>(w->start + static_cast<uint64_t>(target)), SEEK_SET);
}

int ClipClose(void* source) {
    auto* w = static_cast<Window*>(source);
    // Clearing the pointer tells Close that ov_clear has already closed the file, so it is not
    // closed twice.
    const int result = w->file ? std::fclose(w->file) : 0;
    w->file = nullptr;
    return result;
}

long ClipTell(void* source) {
    return static_cast<long>(Position(*static_cast<const Window*>(source)));
}

}  // namespace

OggClipDecoder::OggClipDecoder() : m_state(std::make_unique<State>()) {}

OggClipDecoder::~OggClipDecoder() {
    Close();
}

void OggClipDecoder::Close() {
    // After this, m_window.file is null, so the fclose below runs only while the decoder does not
    // own the file.
    if (m_open) ov_clear(&m_state->file);  // closes the file through ClipClose
    if (m_window.file) std::fclose(m_window.file);
    m_window = Window{};
    m_info = OggStreamInfo{};
    m_open = false;
}

bool OggClipDecoder::Open(const std::string& hostPath, uint64_t start, uint64_t length, std::string& error) {
    Close();
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) {
        error = "cannot open " + hostPath + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        error = hostPath + " is not a regular file";
        return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    // Comparing against size − start avoids overflow in start + length. Example: size 100, start
    // 90, length 20 is refused because 20 > 10.
    if (start > size || length > size - start) {
        std::fclose(f);
        error = "the stream at " + std::to_string(start) + " (" + std::to_string(length) +
                " bytes) runs past the end of " + hostPath;
        return false;
    }
    // The Window must be in place before the seek and the open, because the callbacks read through
    // m_window's address.
    m_window = Window{f, start, length};
    if (::fseeko(f, static_cast<off_t>(start), SEEK_SET) != 0) {
        Close();
        error = "cannot seek in " + hostPath;
        return false;
    }
    const ov_callbacks callbacks{ClipRead, ClipSeek, ClipClose, ClipTell};
    const int opened = ov_open_callbacks(&m_window, &m_state->file, nullptr, 0, callbacks);
    if (opened != 0) {
        // On failure the decoder leaves the file to the caller.
        Close();
        error = opened == OV_ENOTVORBIS ? "not an Ogg Vorbis stream" : "a stream the decoder cannot open";
        return false;
    }
    m_open = true;
    const vorbis_info* vi = ov_info(&m_state->file, -1);
    m_info.channels = vi ? vi->channels : 0;
    m_info.rate = vi ? vi->rate : 0;
    const ogg_int64_t total = ov_pcm_total(&m_state->file, -1);
    m_info.frames = total < 0 ? -1 : static_cast<int64_t>(total);
    // A stream can open but still report no usable format; it is closed again so IsOpen stays
    // false.
    if (m_info.channels <= 0 || m_info.rate <= 0) {
        Close();
        error = "a stream without channels or sample rate";
        return false;
    }
    return true;
}

bool OggClipDecoder::OpenFile(const std::string& hostPath, std::string& error) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0) {
        error = "cannot open " + hostPath + ": " + std::strerror(errno);
        return false;
    }
    // Open makes its own fstat check, so a file that changes in between is still caught there.
    return Open(hostPath, 0, static_cast<uint64_t>(st.st_size), error);
}

long OggClipDecoder::Read(std::span<uint8_t> out) {
    if (!m_open || out.empty()) return 0;
    int section = 0;
    // Caps each call at 1 MiB so the byte count fits the int argument of ov_read.
    const int chunk = static_cast<int>(std::min<size_t>(out.size(), 1u << 20));
    // The arguments 0, 2 and 1 ask for little-endian, 2-byte, signed samples, which is the 16-bit
    // PCM the sound buffers take.
    const long got = ov_read(&m_state->file, reinterpret_cast<char*>(out.data()), chunk, 0, 2, 1, &section);
    return got < 0 ? -1 : got;
}

bool OggClipDecoder::Rewind() {
    // Fails without an open stream, or when the decoder cannot seek to the first sample.
    return m_open && ov_pcm_seek(&m_state->file, 0) == 0;
}

}  // namespace tsumugi
