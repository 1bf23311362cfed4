/*
 * Encodes mono float samples as an Ogg Vorbis stream in memory. The three Vorbis header packets go
 * out first on pages of their own; then the samples are fed in 1024-sample chunks, copied to every
 * channel, and each finished block is analysed and paged into the output until the end-of-stream
 * page. MakeOggTone only builds a sine of the requested length and passes it to EncodeOgg. Encoder
 * ties the libvorbis and libogg state to scope, so every return releases it.
 */
#include "lib/OggSample.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsumugi::tool {
namespace {

// Owns the encoder's state so that every path out of MakeOggTone releases it.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp, block and stream are initialised; only then does the destructor clear them.
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeOgg(const std::vector<float>& samples, long rate, int channels,
                                              std::string& error) {
    if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000) {
        error = "the encoder needs 1..8 channels and a rate of 8000..192000";
        return std::nullopt;
    }
    OggToneRequest tone;
    tone.rate = rate;
    tone.channels = channels;
    Encoder e;
    // VBR quality 0.1, on libvorbis's scale that runs from -0.1 to 1.
    if (vorbis_encode_init_vbr(&e.info, tone.channels, tone.rate, 0.1f) != 0) {
        error = "the Vorbis encoder refuses " + std::to_string(tone.channels) + " channels at " +
                std::to_string(tone.rate) + " Hz";
        return std::nullopt;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "tsumugi-tool");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    // A fixed serial number, so the same samples always give the same bytes.
    ogg_stream_init(&e.stream, 1);
    e.analysing = true;

    std::vector<uint8_t> out;
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentPacket);
    ogg_stream_packetin(&e.stream, &codePacket);
    ogg_page page;
    // Flushing puts the headers on pages of their own, before any audio.
    while (ogg_stream_flush(&e.stream, &page) != 0)
        Append(out, page);

    const long total = static_cast<long>(samples.size());
    const long chunk = 1024;
    long written = 0;
    bool ended = false;
    while (!ended) {
        // Once every sample has been written n is 0, and the else branch marks the end of the
        // stream; with no samples at all this happens on the first pass.
        const long n = std::min(chunk, total - written);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                const float sample = samples[static_cast<size_t>(written + i)];
                for (int c = 0; c < tone.channels; ++c)
                    buffer[c][i] = sample;
            }
            vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
            written += n;
        } else {
            // After this call, blockout drains the remaining blocks and the last packet carries
            // the end-of-stream mark.
            vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
        }
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) != 0) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page) != 0) {
                    Append(out, page);
                    // The page carrying the end-of-stream mark ends the outer loop.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // If the end-of-stream pass produced no final page through pageout, whatever is left is
        // flushed and the loop ends anyway.
        if (n <= 0 && !ended) {
            while (ogg_stream_flush(&e.stream, &page) != 0)
                Append(out, page);
            ended = true;
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> MakeOggTone(const OggToneRequest& tone, std::string& error) {
    if (tone.channels < 1 || tone.channels > 8 || tone.rate < 8000 || tone.rate > 192000 ||
        !(tone.seconds >= 0.0 && tone.seconds <= 600.0)) {
        error = "the tone needs 1..8 channels, a rate of 8000..192000 and 0..600 seconds";
        return std::nullopt;
    }
    // For example, 0.25 s at 44100 Hz gives 11025 samples; 0 seconds gives none, and the stream is
    // then only headers and its end.
    const long total = std::lround(tone.seconds * static_cast<double>(tone.rate));
    // The phase step per sample, for example 2π·440/44100 ≈ 0.0627 radians.
    const double step = 2.0 * std::numbers::pi * tone.frequency / static_cast<double>(tone.rate);
    std::vector<float> samples(static_cast<size_t>(total));
    for (long i = 0; i < total; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(step * static_cast<double>(i)));
    return EncodeOgg(samples, tone.rate, tone.channels, error);
}

}  // namespace tsumugi::tool
