/*
 * Turns a MovieRecipe into an MPEG program stream. Each picture is scaled once to the movie size;
 * then frames are built one by one, cross-faded over the last frames of a shot, converted to YUV
 * 4:2:0 and sent to the MPEG-1 video encoder. After every video frame, SoundFeed encodes the sound
 * up to the same point in time, so the two streams reach the muxer in step. EncodeFrame is the one
 * path from encoder to file for both streams, and Output removes the half-written file on any
 * early return. Both encoders are flushed with a null frame before the trailer is written.
 */
#include "lib/MovieWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "movie/AvHandles.h"

namespace tsumugi::tool {
namespace {

// The MP2 output rate; when there is sound, it is always resampled to this rate and to two
// channels.
constexpr int kSoundRate = 44100;
constexpr double kLongestShotSeconds = 600.0;

using av::CodecPtr;
using av::FramePtr;
using av::PacketCloser;
using av::SwrCloser;
using av::SwsCloser;

// The output file and its muxer; the file is removed again unless Finish succeeded.
struct Output {
    AVFormatContext* format = nullptr;
    std::string path;
    bool finished = false;
    // The muxer's file is closed before the context is freed. The path is set only once the file
    // is open, so a failure before that never removes a file that already existed at that path.
    ~Output() {
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        if (!finished && !path.empty()) std::remove(path.c_str());
    }
};

// Sends `frame` (nullptr flushes) and writes every packet that comes out.
bool EncodeFrame(AVCodecContext* codec, AVStream* stream, AVFormatContext* format, AVFrame* frame,
                 std::string& error) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
        error = "the encoder refused a frame: " + av::ErrorText(r);
        return false;
    }
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    while (true) {
        r = avcodec_receive_packet(codec, packet.get());
        // EAGAIN means the encoder wants more input, and EOF means a flush is complete; both end
        // this call with success.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            error = "encoding failed: " + av::ErrorText(r);
            return false;
        }
        // Packets carry codec time-base stamps; the stream's time base may differ after the muxer
        // has written its header, so the stamps are rescaled before writing.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        r = av_interleaved_write_frame(format, packet.get());
        if (r < 0) {
            error = "the movie cannot be written: " + av::ErrorText(r);
            return false;
        }
    }
}

// A picture scaled to the movie's size (BGRA in memory, as ArgbImage keeps it).
std::vector<uint32_t> ScalePicture(const ArgbImage& picture, int width, int height) {
    // The vector is prefilled with opaque black (alpha byte 0xFF, colour bytes zero), and that is
    // what comes back when no scaler can be made.
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    std::unique_ptr<SwsContext, SwsCloser> scaler(
        sws_getContext(picture.width, picture.height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA,
                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return out;
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.pixels.data()), nullptr, nullptr,
                             nullptr};
    const int srcStride[4] = {picture.width * 4, 0, 0, 0};
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
    const int dstStride[4] = {width * 4, 0, 0, 0};
    // Scales the whole source height in one call, BGRA to BGRA, with four bytes a pixel on both
    // sides.
    sws_scale(scaler.get(), src, srcStride, 0, picture.height, dst, dstStride);
    return out;
}

uint32_t Mix(uint32_t a, uint32_t b, int weight /* 0..256 of b */) {
    // Mixes the three colour bytes, giving b a weight out of 256. For example, weight 128 on 0x00
    // and 0xFF gives (0*128 + 255*128) >> 8 = 127. The alpha byte is always 0xFF.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>((ca * (256 - weight) + cb * weight) >> 8) << shift;
    }
    return out;
}

bool CheckRecipe(const MovieRecipe& r, std::string& error) {
    // Sides must be even because 4:2:0 chroma halves each dimension.
    if (r.width < 16 || r.height < 16 || r.width > 4095 || r.height > 4095 || r.width % 2 || r.height % 2) {
        error = "the movie size must be even and 16 to 4095 pixels on each side";
        return false;
    }
    if (!IsMovieFrameRate(r.fps)) {
        error = "the frame rate must be 24, 25, 30, 50 or 60";
        return false;
    }
    if (r.shots.empty()) {
        error = "a movie needs at least one picture";
        return false;
    }
    for (const MovieShot& s : r.shots) {
        // The pixel count must equal width times height exactly, since the scaler reads that many
        // pixels.
        if (s.picture.width < 1 || s.picture.height < 1 ||
            s.picture.pixels.size() !=
                static_cast<size_t>(s.picture.width) * static_cast<size_t>(s.picture.height)) {
            error = "a picture is empty";
            return false;
        }
        // The negated comparisons also reject NaN times.
        if (!(s.seconds > 0.0) || s.seconds > kLongestShotSeconds) {
            error = "a picture's time must be above 0 and at most 600 seconds";
            return false;
        }
        // The fade is checked against every shot, so it can be no longer than the shortest one.
        if (!(r.fadeSeconds >= 0.0) || r.fadeSeconds > s.seconds) {
            error = "the cross-fade must not be longer than a picture's time";
            return false;
        }
    }
    return true;
}

CodecPtr OpenEncoder(AVCodecID id, AVFormatContext* format, AVStream*& stream, std::string& error,
                     void (*setup)(AVCodecContext*, const MovieRecipe&), const MovieRecipe& recipe) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        error = std::string("this FFmpeg has no ") + avcodec_get_name(id) + " encoder";
        return nullptr;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    stream = avformat_new_stream(format, nullptr);
    if (!context || !stream) {
        error = "out of memory";
        return nullptr;
    }
    // A single encoding thread keeps the output bytes the same from run to run.
    context->thread_count = 1;
    setup(context.get(), recipe);
    // Containers that keep codec headers globally need the encoder told before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(context.get(), codec, nullptr);
    if (r < 0 || avcodec_parameters_from_context(stream->codecpar, context.get()) < 0) {
        error = std::string("the ") + codec->name + " encoder does not open: " + av::ErrorText(r);
        return nullptr;
    }
    // The stream starts with the codec's time base; EncodeFrame rescales against whatever the
    // muxer leaves there.
    stream->time_base = context->time_base;
    return context;
}

void SetupVideo(AVCodecContext* c, const MovieRecipe& r) {
    c->width = r.width;
    c->height = r.height;
    // One tick per frame, so a frame's pts is simply its index.
    c->time_base = AVRational{1, r.fps};
    c->framerate = AVRational{r.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // An intra frame every 12 frames, and no B-frames, so packets come out in display order.
    c->gop_size = 12;
    c->max_b_frames = 0;
    // For example, 320×240 at 25 fps gives 960000 bits a second.
    c->bit_rate = static_cast<int64_t>(r.width) * r.height * r.fps / 2;
    // A fixed quantiser: global_quality is 3 in lambda units.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 3;
}

void SetupSound(AVCodecContext* c, const MovieRecipe&) {
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kSoundRate;
    av_channel_layout_default(&c->ch_layout, 2);
    c->bit_rate = 192000;
    // One tick per sample, so a sound frame's pts is a sample count.
    c->time_base = AVRational{1, kSoundRate};
}

// Feeds the movie's sound to the encoder in frames of its size, silence once the source has ended.
class SoundFeed {
  public:
    bool Init(PcmSource& source, AVCodecContext* codec, std::string& error) {
        m_source = &source;
        m_codec = codec;
        // Channel and rate bounds are checked before any resampler is built.
        if (source.Channels() < 1 || source.Channels() > 8 || source.Rate() < 1000 ||
            source.Rate() > 384000) {
            error = "the sound has an unusable format";
            return false;
        }
        SwrContext* raw = nullptr;
        AVChannelLayout in{}, out{};
        av_channel_layout_default(&in, source.Channels());
        av_channel_layout_default(&out, 2);
        // Both sides are packed interleaved S16, so each side has one data plane; the output is 2
        // channels at 44100 Hz.
        if (swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, kSoundRate, &in, AV_SAMPLE_FMT_S16,
                                source.Rate(), 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            swr_free(&raw);
            error = "the sound cannot be resampled";
            return false;
        }
        m_resampler.reset(raw);
        m_frame.reset(av_frame_alloc());
        return m_frame != nullptr;
    }

    // Encodes sound up to `samples` samples from the start.
    bool EncodeUntil(int64_t samples, AVStream* stream, AVFormatContext* format, std::string& error) {
        // MP2's frame size comes from the codec; 1152 is used if the codec reports none.
        const int size = m_codec->frame_size > 0 ? m_codec->frame_size : 1152;
        // Only whole frames are encoded; samples short of a frame stay pending until a later call
        // covers them.
        while (m_sent + size <= samples) {
            // m_pending holds interleaved stereo, two values per sample. Pull adds silence once
            // the source has ended, so frames can still be filled past the end of the sound.
            while (static_cast<int64_t>(m_pending.size() / 2) < size)
                Pull(size);
            m_frame->nb_samples = size;
            m_frame->format = AV_SAMPLE_FMT_S16;
            m_frame->sample_rate = kSoundRate;
            av_channel_layout_default(&m_frame->ch_layout, 2);
            if (av_frame_get_buffer(m_frame.get(), 0) < 0) {
                error = "out of memory";
                return false;
            }
            std::copy_n(m_pending.begin(), size * 2, reinterpret_cast<int16_t*>(m_frame->data[0]));
            m_pending.erase(m_pending.begin(), m_pending.begin() + size * 2);
            // pts counts the stereo samples already sent, matching the 1/44100 time base.
            m_frame->pts = m_sent;
            m_sent += size;
            const bool ok = EncodeFrame(m_codec, stream, format, m_frame.get(), error);
            // Unref releases the buffer, so that av_frame_get_buffer allocates a fresh one on the
            // next frame.
            av_frame_unref(m_frame.get());
            if (!ok) return false;
        }
        return true;
    }

  private:
    void Pull(int want) {
        std::vector<int16_t> in(static_cast<size_t>(want) * static_cast<size_t>(m_source->Channels()));
        // Once the source has ended it is not read again.
        const size_t got = m_ended ? 0 : m_source->ReadFrames(in.data(), static_cast<size_t>(want));
        if (got == 0) {
            m_ended = true;
            // Appends `want` stereo samples of silence.
            m_pending.resize(m_pending.size() + static_cast<size_t>(want) * 2, 0);
            return;
        }
        const uint8_t* src = reinterpret_cast<const uint8_t*>(in.data());
        // swr_get_out_samples gives an upper bound for the output, including samples the resampler
        // is still holding back.
        const int room = swr_get_out_samples(m_resampler.get(), static_cast<int>(got));
        std::vector<int16_t> out(static_cast<size_t>(std::max(room, 0)) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
        const int made = swr_convert(m_resampler.get(), &dst, room, &src, static_cast<int>(got));
        if (made > 0) m_pending.insert(m_pending.end(), out.begin(), out.begin() + made * 2);
    }

    PcmSource* m_source = nullptr;
    AVCodecContext* m_codec = nullptr;
    std::unique_ptr<SwrContext, SwrCloser> m_resampler;
    FramePtr m_frame;
    // Resampled interleaved stereo samples not yet placed in a frame.
    std::vector<int16_t> m_pending;
    // Stereo samples already handed to the encoder.
    int64_t m_sent = 0;
    bool m_ended = false;
};

}  // namespace

bool IsMovieFrameRate(int fps) {
    return fps == 24 || fps == 25 || fps == 30 || fps == 50 || fps == 60;
}

bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string& error) {
    if (!CheckRecipe(recipe, error)) return false;
    // Only errors from FFmpeg's logging reach the console.
    av_log_set_level(AV_LOG_ERROR);
    Output output;
    // "mpeg" names FFmpeg's MPEG program stream muxer.
    if (avformat_alloc_output_context2(&output.format, nullptr, "mpeg", nullptr) < 0 || !output.format) {
        error = "this FFmpeg cannot write MPEG program streams";
        return false;
    }
    AVFormatContext* format = output.format;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    CodecPtr video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, format, videoStream, error, SetupVideo, recipe);
    if (!video) return false;
    CodecPtr sound;
    SoundFeed feed;
    // Without a sound source the movie has only the video stream.
    if (recipe.sound) {
        sound = OpenEncoder(AV_CODEC_ID_MP2, format, soundStream, error, SetupSound, recipe);
        if (!sound || !feed.Init(*recipe.sound, sound.get(), error)) return false;
    }
    // The file is opened after both streams exist and before the header is written.
    int r = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = path + ": " + av::ErrorText(r);
        return false;
    }
    output.path = path;
    r = avformat_write_header(format, nullptr);
    if (r < 0) {
        error = "the movie header cannot be written: " + av::ErrorText(r);
        return false;
    }

    std::vector<std::vector<uint32_t>> scaled;
    // firstFrame[k] is the first frame of shot k, and the last element is the total frame count.
    // For example, shots of 2 s and 3 s at 25 fps give {0, 50, 125}. Each shot gets at least one
    // frame.
    std::vector<int64_t> firstFrame{0};
    for (const MovieShot& shot : recipe.shots) {
        scaled.push_back(ScalePicture(shot.picture, recipe.width, recipe.height));
        firstFrame.push_back(firstFrame.back() +
                             std::max<int64_t>(1, std::llround(shot.seconds * recipe.fps)));
    }
    // For example, a 1 s fade at 25 fps gives 25 frames.
    const int64_t fadeFrames = std::llround(recipe.fadeSeconds * recipe.fps);
    FramePtr frame(av_frame_alloc());
    std::unique_ptr<SwsContext, SwsCloser> converter(
        sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_BGRA, recipe.width, recipe.height,
                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!frame || !converter) {
        error = "out of memory";
        return false;
    }
    // Every scaled picture is width×height pixels, so the first picture's size serves them all.
    std::vector<uint32_t> picture(scaled.front().size());
    size_t shot = 0;
    for (int64_t i = 0; i < firstFrame.back(); ++i) {
        // Moves on to the next shot. firstFrame is increasing and i stays below its last element,
        // so shot + 1 stays in range.
        while (i >= firstFrame[shot + 1])
            ++shot;
        // This is negative until the last fadeFrames frames of the current shot.
        const int64_t intoFade = i - (firstFrame[shot + 1] - fadeFrames);
        if (fadeFrames > 0 && intoFade >= 0 && shot + 1 < scaled.size()) {
            // The weight rises from just above 0 to just below 256. With fadeFrames 25 and a first
            // shot of 50 frames, frame 25 gives 1*256/26 = 9 and frame 49 gives 25*256/26 = 246,
            // so the next shot's first frame is its first unmixed one. The last shot has no
            // successor and is never faded.
            const int weight = static_cast<int>((intoFade + 1) * 256 / (fadeFrames + 1));
            for (size_t p = 0; p < picture.size(); ++p)
                picture[p] = Mix(scaled[shot][p], scaled[shot + 1][p], weight);
        } else {
            picture = scaled[shot];
        }
        // The format and size are set again on every frame because av_frame_unref resets them.
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = recipe.width;
        frame->height = recipe.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            error = "out of memory";
            return false;
        }
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.data()), nullptr, nullptr, nullptr};
        const int srcStride[4] = {recipe.width * 4, 0, 0, 0};
        sws_scale(converter.get(), src, srcStride, 0, recipe.height, frame->data, frame->linesize);
        frame->pts = i;
        const bool ok = EncodeFrame(video.get(), videoStream, format, frame.get(), error);
        av_frame_unref(frame.get());
        if (!ok) return false;
        // Sound is encoded up to the end of this frame. At 25 fps, after frame 0 that is 1764
        // samples: one 1152-sample frame goes out and 612 samples wait.
        if (sound && !feed.EncodeUntil((i + 1) * kSoundRate / recipe.fps, soundStream, format, error))
            return false;
    }
    // Null frames flush the packets each encoder still holds.
    if (!EncodeFrame(video.get(), videoStream, format, nullptr, error)) return false;
    if (sound && !EncodeFrame(sound.get(), soundStream, format, nullptr, error)) return false;
    r = av_write_trailer(format);
    if (r < 0) {
        error = "the movie cannot be finished: " + av::ErrorText(r);
        return false;
    }
    // Closing here reports a failed final write; avio_closep also nulls pb, so Output does not
    // close it again.
    r = avio_closep(&format->pb);
    if (r < 0) {
        error = path + ": " + av::ErrorText(r);
        return false;
    }
    // Only from here on does the destructor keep the file.
    output.finished = true;
    return true;
}

}  // namespace tsumugi::tool
