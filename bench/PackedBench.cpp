// Packed data on an 800x600 32-bit picture: LZSS encoding speed and compression, and PackedReader's
// LZSS decoding beside a plain byte-by-byte decoder of the same format in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/PackedWriter.h"
#include "lib/SamplePicture.h"
#include "core/PackedReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes& Picture() {
    static const Bytes picture = tsumugi::tool::MakeSamplePicture(800, 600, 7);
    return picture;
}

const Bytes& PackedPicture() {
    static const Bytes packed = tsumugi::tool::PackLzss(Picture());
    return packed;
}

// The decoder as the format is usually first written: one item at a time, every byte through the
// ring, every bound tested on every byte.
size_t TextbookLzss(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t length) {
    uint8_t ring[tsumugi::LZSS_RING_SIZE];
    std::memset(ring, 0, sizeof ring);
    uint32_t r = tsumugi::LZSS_START;
    uint32_t flags = 0;
    size_t in = 0, out = 0;
    while (out < length) {
        flags >>= 1;
        // Reading a flag byte ORs in 0xFF00 so that the bits above it act as a counter. Each item
        // shifts once, and after eight shifts bit 0x100 is zero, so the next flag byte is read.
        // Because flags starts at 0, the very first item reads one at once.
        if ((flags & 0x100) == 0) {
            // If the input ends where a flag byte is due, decoding stops and returns the short
            // count.
            if (in >= srcSize) break;
            flags = src[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= srcSize) break;
            const uint8_t c = src[in++];
            dst[out++] = c;
            ring[r] = c;
            // Every literal also goes into the ring at r. The & 0xFFF keeps r in 0..4095, so later
            // matches can copy it back.
            r = (r + 1) & 0xFFF;
        } else {
            // A match needs two more bytes, so fewer than two left ends decoding.
            if (in + 1 >= srcSize) break;
            const uint32_t i = src[in], j = src[in + 1];
            in += 2;
            // The low byte and the high nibble of the second byte form a 12-bit ring position. For
            // example, i=0x34 and j=0x52 give p=0x534.
            const uint32_t p = i | ((j & 0xF0) << 4);
            // The low nibble gives the length, from 3 to 18. For j=0x52 that is n=5.
            const uint32_t n = (j & 0x0F) + 3;
            // Copying stops early at length, so a match near the end never writes past dst.
            for (uint32_t k = 0; k < n && out < length; ++k) {
                // Each copied byte is written back to the ring as it goes, so a match can read
                // bytes it has just produced.
                const uint8_t c = ring[(p + k) & 0xFFF];
                dst[out++] = c;
                ring[r] = c;
                r = (r + 1) & 0xFFF;
            }
        }
    }
    // The result is less than length when the input ran out first.
    return out;
}

void BM_LzssEncodePicture(benchmark::State& state) {
    const Bytes& picture = Picture();
    size_t packedSize = 0;
    for (auto _ : state) {
        const Bytes packed = tsumugi::tool::PackLzss(picture);
        packedSize = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.size()));
    // The value comes from the last iteration. For 800x600 at 4 bytes (1,920,000 raw), a
    // 480,000-byte result would read 0.25.
    state.counters["packed/raw"] = static_cast<double>(packedSize) / static_cast<double>(picture.size());
}
BENCHMARK(BM_LzssEncodePicture)->Unit(benchmark::kMillisecond);

void BM_LzssDecodePicture_PackedReader(benchmark::State& state) {
    const Bytes& packed = PackedPicture();
    Bytes out(Picture().size());
    tsumugi::PackedReader reader;
    for (auto _ : state) {
        // Prepare runs before every Unpack, so each iteration decodes the whole stream again into
        // the same buffer.
        reader.Prepare(packed, out, static_cast<uint32_t>(out.size()));
        if (reader.Unpack() != tsumugi::UnpackStatus::Ok) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The check runs after the timed loop on the last iteration's output, so the comparison costs
    // no measured time.
    if (out != Picture()) state.SkipWithError("decoded picture differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_LzssDecodePicture_Textbook(benchmark::State& state) {
    const Bytes& packed = PackedPicture();
    Bytes out(Picture().size());
    for (auto _ : state) {
        const size_t n = TextbookLzss(packed.data(), packed.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != Picture()) state.SkipWithError("decoded picture differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

// Both decoders timed back to back inside one benchmark, so the ratio compares them under the same
// machine conditions; reported as textbook time / PackedReader time (above 1: PackedReader is faster).
void BM_LzssDecodePicture_Ratio(benchmark::State& state) {
    const Bytes& packed = PackedPicture();
    Bytes out(Picture().size());
    tsumugi::PackedReader reader;
    // Seconds add up over all iterations, so the ratio averages the whole run.
    double readerSeconds = 0, textbookSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        reader.Prepare(packed, out, static_cast<uint32_t>(out.size()));
        reader.Unpack();
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        // The textbook decoder overwrites the same out the reader just filled.
        benchmark::DoNotOptimize(TextbookLzss(packed.data(), packed.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        readerSeconds += std::chrono::duration<double>(t1 - t0).count();
        textbookSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // A reader total of zero gives 0 rather than dividing by zero.
    state.counters["textbook/reader"] = readerSeconds > 0 ? textbookSeconds / readerSeconds : 0;
}

BENCHMARK(BM_LzssDecodePicture_PackedReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecodePicture_Textbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecodePicture_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
