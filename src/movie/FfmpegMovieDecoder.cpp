// The movie decoder module: FFmpeg's libraries behind the engine's MovieDecoder and PcmSource, built
// as a shared module the engine loads on the first movie, so that a start-up without a movie never maps
// FFmpeg and the hundred libraries it pulls in.
#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "movie/AvHandles.h"
#include "movie/MovieDecoder.h"
#include "movie/MovieModule.h"
#include "platform/AudioOutput.h"

namespace tsumugi {
namespace {

// A day: any timestamp beyond it is taken for damage, not for a movie that long.
constexpr int64_t kMaxTimestampMs = 24LL * 3600 * 1000;
// Packets in a row the decoder refuses before the stream is given up as undecodable.
constexpr int kMaxBadPackets = 64;
// Frame step assumed when the stream gives no usable frame rate (25 per second).
constexpr int64_t kDefaultFrameMs = 40;
// The longest a frame may stay before the next: a later timestamp is taken for damage.
constexpr int64_t kMaxFrameGapMs = 60 * 1000;

using av::CodecPtr;
using av::FormatPtr;
using av::FramePtr;
using av::PacketPtr;
using av::SwrCloser;
using av::SwsCloser;

FormatPtr OpenContainer(const std::string& path, std::string& error) {
    // A damaged file is reported once by the engine; FFmpeg's own lines would only repeat it on stderr.
    av_log_set_level(AV_LOG_FATAL);
    // The name comes from the scenario: it is read as a local file and nothing else, and a playlist
    // format inside it may not reach beyond local files either.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + path;
    const int r = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        error = "cannot be opened as a movie: " + av::ErrorText(r);
        return nullptr;
    }
    FormatPtr format(raw);
    const int info = avformat_find_stream_info(format.get(), nullptr);
    if (info < 0) {
        error = "its streams cannot be read: " + av::ErrorText(info);
        return nullptr;
    }
    return format;
}

// The decoder of the best stream of `type`; nullptr (and `index` -1) when there is none that opens.
CodecPtr OpenStream(AVFormatContext* format, AVMediaType type, int& index, std::string& why) {
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) {
        why = index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its codec" : "no such stream";
        index = -1;
        return nullptr;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), format->streams[index]->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        why = std::string("its ") + codec->name + " decoder does not open";
        index = -1;
        return nullptr;
    }
    context->pkt_timebase = format->streams[index]->time_base;
    return context;
}

int64_t ToMs(int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE || base.num <= 0 || base.den <= 0) return AV_NOPTS_VALUE;
    const int64_t ms = av_rescale_q(value, base, AVRational{1, 1000});
    return std::clamp<int64_t>(ms, -kMaxTimestampMs, kMaxTimestampMs);
}

// Reads packets of stream `index` into `codec` until a frame comes out; false at the end of the
// stream, or after too many packets the decoder refused.
bool ReceiveFrame(AVFormatContext* format, AVCodecContext* codec, int index, AVPacket* packet, AVFrame* frame,
                  bool& draining) {
    int bad = 0;
    while (true) {
        const int got = avcodec_receive_frame(codec, frame);
        if (got == 0) return true;
        if (got != AVERROR(EAGAIN) || draining) return false;
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            draining = true;
            if (avcodec_send_packet(codec, nullptr) < 0) return false;
            continue;
        }
        if (packet->stream_index != index) {
            av_packet_unref(packet);
            continue;
        }
        const int sent = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (++bad >= kMaxBadPackets) return false;
        } else {
            bad = 0;
        }
    }
}

// One opened movie file: its container, the video decoder and the scaler to the game's size.
class FfmpegMovieDecoder final : public MovieDecoder {
  public:
    const MovieInfo& Info() const override { return info; }
    int64_t FrameStepMs() const override { return frameMs; }
    bool NextFrame(int width, int height, MovieFrame& out) override;

    FormatPtr format;
    CodecPtr video;
    int videoIndex = -1;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, SwsCloser> scaler;
    MovieInfo info;
    bool draining = false;
    bool ended = false;
    int64_t originMs = AV_NOPTS_VALUE;
    int64_t lastPtsMs = -1;
    int64_t frameMs = kDefaultFrameMs;
};

std::unique_ptr<MovieDecoder> OpenMovie(const std::string& hostPath, std::string& error) {
    auto impl = std::make_unique<FfmpegMovieDecoder>();
    if (!impl->frame || !impl->packet) {
        error = "out of memory";
        return nullptr;
    }
    impl->format = OpenContainer(hostPath, error);
    if (!impl->format) return nullptr;
    AVFormatContext* format = impl->format.get();
    impl->info.container = format->iformat && format->iformat->name ? format->iformat->name : "";
    if (format->duration != AV_NOPTS_VALUE && format->duration >= 0)
        impl->info.durationMs = std::min<int64_t>(format->duration / 1000, kMaxTimestampMs);

    std::string videoWhy, soundWhy;
    impl->video = OpenStream(format, AVMEDIA_TYPE_VIDEO, impl->videoIndex, videoWhy);
    if (impl->video) {
        const int w = impl->video->width, h = impl->video->height;
        if (w < 1 || h < 1 || w > kMaxMovieSide || h > kMaxMovieSide) {
            error = "its video size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1.." +
                    std::to_string(kMaxMovieSide);
            return nullptr;
        }
        impl->info.videoCodec = impl->video->codec->name;
        impl->info.width = w;
        impl->info.height = h;
        const AVStream* stream = format->streams[impl->videoIndex];
        const AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const int64_t step = av_rescale(1000, rate.den, rate.num);
            if (step >= 1 && step <= 1000) impl->frameMs = step;
        }
        impl->originMs = ToMs(stream->start_time, stream->time_base);
    }
    int soundIndex = -1;
    CodecPtr sound = OpenStream(format, AVMEDIA_TYPE_AUDIO, soundIndex, soundWhy);
    if (sound) impl->info.audioCodec = sound->codec->name;
    if (!impl->video && !sound) {
        error = "it has no video or sound the engine can decode (video: " + videoWhy +
                "; sound: " + soundWhy + ")";
        return nullptr;
    }
    return impl;
}

bool FfmpegMovieDecoder::NextFrame(int width, int height, MovieFrame& out) {
    FfmpegMovieDecoder& d = *this;
    if (!d.video || d.ended || width < 1 || height < 1) return false;
    AVFrame* frame = d.frame.get();
    if (!ReceiveFrame(d.format.get(), d.video.get(), d.videoIndex, d.packet.get(), frame, d.draining)) {
        d.ended = true;
        return false;
    }
    // The decoder may change size within the stream: each frame's own size is checked again.
    if (frame->width < 1 || frame->height < 1 || frame->width > kMaxMovieSide ||
        frame->height > kMaxMovieSide || frame->format < 0) {
        d.ended = true;
        return false;
    }
    d.scaler.reset(sws_getCachedContext(d.scaler.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), width, height,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!d.scaler) {
        d.ended = true;
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(d.scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    for (uint32_t& p : out.pixels)
        p |= 0xFF000000u;

    int64_t pts = ToMs(frame->best_effort_timestamp, d.format->streams[d.videoIndex]->time_base);
    if (pts != AV_NOPTS_VALUE && d.originMs == AV_NOPTS_VALUE) d.originMs = pts;
    if (pts != AV_NOPTS_VALUE) pts -= d.originMs;
    if (pts == AV_NOPTS_VALUE || pts < 0 || pts < d.lastPtsMs ||
        (d.lastPtsMs >= 0 && pts - d.lastPtsMs > kMaxFrameGapMs))
        pts = d.lastPtsMs < 0 ? 0 : std::min(d.lastPtsMs + d.frameMs, kMaxTimestampMs);
    pts = std::min(pts, kMaxTimestampMs);
    d.lastPtsMs = pts;
    out.ptsMs = pts;
    av_frame_unref(frame);
    return true;
}

// The movie's sound, decoded and resampled as the mixer pulls it.
class MovieSoundSource final : public PcmSource {
  public:
    int Channels() const override { return platform::kAudioChannels; }
    int Rate() const override { return platform::kAudioRate; }

    bool Init(const std::string& path, std::string& error) {
        m_format = OpenContainer(path, error);
        if (!m_format) return false;
        std::string why;
        m_codec = OpenStream(m_format.get(), AVMEDIA_TYPE_AUDIO, m_index, why);
        if (!m_codec) {
            error = "its sound cannot be decoded: " + why;
            return false;
        }
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    size_t ReadFrames(int16_t* out, size_t frames) override {
        size_t done = 0;
        while (done < frames) {
            const size_t have = (m_pending.size() - m_pendingAt) / 2;
            if (have == 0) {
                if (!Refill()) break;
                continue;
            }
            const size_t take = std::min(have, frames - done);
            std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingAt), take * 2,
                        out + done * 2);
            m_pendingAt += take * 2;
            done += take;
        }
        return done;
    }

    bool Rewind() override {
        if (av_seek_frame(m_format.get(), -1, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(m_codec.get());
        m_resampler.reset();
        m_pending.clear();
        m_pendingAt = 0;
        m_draining = m_ended = false;
        return true;
    }

  private:
    // Decodes the next sound frame into m_pending; false at the end.
    bool Refill() {
        m_pending.clear();
        m_pendingAt = 0;
        if (m_ended) return false;
        AVFrame* f = m_frame.get();
        if (!ReceiveFrame(m_format.get(), m_codec.get(), m_index, m_packet.get(), f, m_draining)) {
            m_ended = true;
            return false;
        }
        const bool usable = f->sample_rate >= 1000 && f->sample_rate <= 384000 &&
                            f->ch_layout.nb_channels >= 1 && f->ch_layout.nb_channels <= 16 &&
                            f->nb_samples >= 0 && f->format >= 0;
        if (!usable || !Configure(f)) {
            m_ended = true;
            return false;
        }
        const int room = swr_get_out_samples(m_resampler.get(), f->nb_samples);
        if (room <= 0) {
            av_frame_unref(f);
            return true;
        }
        m_pending.resize(static_cast<size_t>(room) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(m_pending.data());
        const int got = swr_convert(m_resampler.get(), &dst, room,
                                    const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        av_frame_unref(f);
        if (got < 0) {
            m_ended = true;
            return false;
        }
        m_pending.resize(static_cast<size_t>(got) * 2);
        return true;
    }

    // (Re)builds the resampler when the frame's rate, layout or sample format differ from the last.
    bool Configure(AVFrame* f) {
        if (m_resampler && f->sample_rate == m_rate && f->format == m_sampleFormat &&
            av_channel_layout_compare(&f->ch_layout, &m_layout) == 0)
            return true;
        SwrContext* raw = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, platform::kAudioRate, &f->ch_layout,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            swr_free(&raw);
            return false;
        }
        m_resampler.reset(raw);
        m_rate = f->sample_rate;
        m_sampleFormat = f->format;
        av_channel_layout_uninit(&m_layout);
        return av_channel_layout_copy(&m_layout, &f->ch_layout) == 0;
    }

  public:
    ~MovieSoundSource() override { av_channel_layout_uninit(&m_layout); }

  private:
    FormatPtr m_format;
    CodecPtr m_codec;
    int m_index = -1;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::unique_ptr<SwrContext, SwrCloser> m_resampler;
    int m_rate = 0;
    int m_sampleFormat = -1;
    AVChannelLayout m_layout{};
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
    bool m_draining = false;
    bool m_ended = false;
};

std::unique_ptr<PcmSource> OpenMovieSoundSource(const std::string& hostPath, std::string& error) {
    auto source = std::make_unique<MovieSoundSource>();
    if (!source->Init(hostPath, error)) return nullptr;
    return source;
}

const MovieModuleEntry kEntry{kMovieModuleInterface, &OpenMovie, &OpenMovieSoundSource};

}  // namespace
}  // namespace tsumugi

extern "C" __attribute__((visibility("default"))) const tsumugi::MovieModuleEntry* TsumugiMovieModuleEntry() {
    return &tsumugi::kEntry;
}
