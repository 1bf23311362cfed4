/*
 * Opens an Ogg Vorbis stream held in memory with libvorbisfile, reads its channels, rate and
 * length, and then releases the decoder again. A MemorySource stands in for the file: read, seek
 * and tell callbacks move a position over the span. Decoder open errors are turned into short
 * reasons.
 */
#include "sound/OggStreamInfo.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace tsumugi {
namespace {

// The decoder reads the stream through these callbacks, as if the memory were a file.
struct MemorySource {
    // The span is only viewed, not owned, so the bytes must outlive the probe.
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Copies only whole items. A request that would pass the end is cut, and 0 means end of stream.
size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (s->bytes.size() - s->pos) / size);
    if (items > 0) std::memcpy(buffer, s->bytes.data() + s->pos, items * size);
    s->pos += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(source);
    const auto size = static_cast<ogg_int64_t>(s->bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
    if (whence == SEEK_END) base = size;
    const ogg_int64_t target = base + offset;
    // A position equal to the size is allowed, which is end of stream; anything outside 0..size
    // fails without moving.
    if (target < 0 || target > size) return -1;
    s->pos = static_cast<size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->pos);
}

const char* DescribeOpenError(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EVERSION:
            return "an unsupported Vorbis version";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EREAD:
            return "a read error";
        default:
            return "a stream the decoder cannot open";
    }
}

}  // namespace

std::optional<OggStreamInfo> ProbeOggStream(std::span<const uint8_t> bytes, std::string& error) {
    MemorySource source{bytes, 0};
    // With no close callback, ov_clear leaves the caller's memory alone.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    OggVorbis_File file;
    const int opened = ov_open_callbacks(&source, &file, nullptr, 0, callbacks);
    if (opened != 0) {
        error = DescribeOpenError(opened);
        return std::nullopt;
    }
    OggStreamInfo info;
    if (const vorbis_info* vi = ov_info(&file, -1)) {
        info.channels = vi->channels;
        info.rate = vi->rate;
    }
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    info.frames = total < 0 ? -1 : static_cast<int64_t>(total);
    // The values are copied out first, so the handle is cleared before the format check. Both the
    // success path and the failure path release it.
    ov_clear(&file);
    if (info.channels <= 0 || info.rate <= 0) {
        error = "a stream without channels or sample rate";
        return std::nullopt;
    }
    return info;
}

}  // namespace tsumugi
