/*
 * Reads a voice archive through a stdio handle, taking the archive's length from fstat and
 * checking every clip header against that length before any read. ClipAt reads one 4-byte length
 * word and checks that the clip fits. ReadClip checks the clip's bounds and a size cap, then reads
 * its Ogg bytes. Walk chains ClipAt from offset 0, moving to each clip's End. A failed Open leaves
 * no handle and a zero size, so later reads report that no archive is open.
 */
#include "sound/VoiceArchive.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/FileSystem.h"

namespace tsumugi {
namespace {

// Formats an offset as lowercase hex with a 0x prefix for error messages; 4096 gives "0x1000".
std::string ClipHex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

}  // namespace

bool VoiceArchive::Open(const std::string& hostPath, std::string& error) {
    // The previous file is closed and the size cleared first, so a failed open leaves the object
    // closed; m_path is set even when the open fails.
    m_file.reset();
    m_size = 0;
    m_path = hostPath;
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) {
        error = "cannot open " + hostPath + ": " + std::strerror(errno);
        return false;
    }
    m_file.reset(f);
    struct stat st;
    // A directory or device is refused, because only a regular file's st_size gives the archive
    // length.
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_file.reset();
        error = hostPath + " is not a regular file";
        return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool VoiceArchive::OpenGameFile(std::string_view enginePath, std::string& error) {
    const auto host = platform::fs::Resolve(enginePath);
    if (!host) {
        m_file.reset();
        error = "the voice archive " + std::string(enginePath) + " does not exist";
        return false;
    }
    return Open(*host, error);
}

std::optional<VoiceClip> VoiceArchive::ClipAt(uint64_t offset, std::string& error) const {
    if (!m_file) {
        error = "no voice archive is open";
        return std::nullopt;
    }
    // The check subtracts rather than adds, so a huge offset cannot overflow: with m_size 10,
    // offset 7 leaves 3 bytes, fewer than the header, and is refused.
    if (offset > m_size || m_size - offset < kClipHeaderBytes) {
        error = "clip " + ClipHex(offset) + ": its length word lies outside the archive (" +
                std::to_string(m_size) + " bytes)";
        return std::nullopt;
    }
    uint8_t word[4];
    if (::fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(word, 1, 4, m_file.get()) != 4) {
        error = "clip " + ClipHex(offset) + ": cannot read its length word";
        return std::nullopt;
    }
    VoiceClip clip;
    clip.offset = offset;
    // The bytes are assembled little-endian. The top byte is widened first so the shift by 24
    // stays unsigned. Bytes 10 00 00 00 give 16.
    clip.length = static_cast<uint32_t>(word[0] | (word[1] << 8) | (word[2] << 16)) |
                  (static_cast<uint32_t>(word[3]) << 24);
    // The check above keeps DataStart at or below m_size, so this subtraction cannot wrap.
    if (clip.length > m_size - clip.DataStart()) {
        error = "clip " + ClipHex(offset) + ": its length " + std::to_string(clip.length) +
                " runs past the end (" + std::to_string(m_size - clip.DataStart()) + " bytes remain)";
        return std::nullopt;
    }
    return clip;
}

bool VoiceArchive::ReadClip(const VoiceClip& clip, std::vector<uint8_t>& out, std::string& error,
                            uint64_t maxBytes) const {
    out.clear();
    // ReadClip does not assume the clip came from ClipAt on this file, so it checks the bounds
    // again itself.
    if (!m_file || clip.End() > m_size) {
        error = "clip " + ClipHex(clip.offset) + " lies outside the archive";
        return false;
    }
    if (clip.length > maxBytes) {
        error = "clip " + ClipHex(clip.offset) + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out.resize(clip.length);
    if (::fseeko(m_file.get(), static_cast<off_t>(clip.DataStart()), SEEK_SET) != 0 ||
        (clip.length > 0 && std::fread(out.data(), 1, out.size(), m_file.get()) != out.size())) {
        out.clear();
        error = "clip " + ClipHex(clip.offset) + ": cannot read its bytes";
        return false;
    }
    return true;
}

std::vector<VoiceClip> VoiceArchive::Walk(std::string& error) const {
    std::vector<VoiceClip> clips;
    error.clear();
    uint64_t offset = 0;
    // An error from ClipAt stays in error. A walk that lands exactly on m_size ends with error
    // empty.
    while (offset < m_size) {
        const auto clip = ClipAt(offset, error);
        if (!clip) break;
        if (clip->length == 0) {
            error = "clip " + ClipHex(offset) + " is empty";
            break;
        }
        clips.push_back(*clip);
        // The next clip follows the length word and the stream: a clip at 0 with length 100 puts
        // the next one at 104.
        offset = clip->End();
    }
    return clips;
}

}  // namespace tsumugi
