// The sound system's cost: the mixer playing four Ogg Vorbis streams at once (music in stereo, voice,
// sound effect and voice effect in mono, each looping) for one minute of output, beside decoding the
// same four streams with libvorbisfile alone.  The counter `coreShare` is the share of one core that
// one second of audio takes (processor seconds ÷ audio seconds); the goal is under 1 %.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/OggSample.h"
#include "lib/PhraseSample.h"
#include "sound/Mixer.h"
#include "sound/OggClipDecoder.h"
#include "sound/PcmSource.h"

namespace {

using namespace tsumugi;

constexpr double kAudioSeconds = 60.0;
constexpr size_t kBlock = 1024;  // frames per pull, as the SDL device asks

struct Stream {
    const char* file;
    int channels;
    const char* notes;
    int channel;
};

constexpr Stream kStreams[] = {
    {"music.ogg", 2, "C5:0.3 E5:0.3 G5:0.3 C6:0.6 B5:0.3 G5:0.3 E5:0.6 F5:0.3 A5:0.3 C6:0.9", kMusicChannel},
    {"voice.ogg", 1, "A4:0.12 C5:0.12 B4:0.1 G4:0.12 A4:0.12 C5:0.18 E5:0.25 D5:0.3", kVoiceChannel},
    {"effect.ogg", 1, "G6:0.05 E6:0.05 C6:0.05 G5:0.05 E5:0.12 r:0.5", kSeChannel},
    {"vse.ogg", 1, "C3:1.0 D3:1.0 C3:1.0 Bb2:1.0", kVseChannel},
};

const std::string& Folder() {
    static const std::string folder = [] {
        std::string dir = "/tmp/tsumugi-soundbench-" + std::to_string(::getpid());
        std::string error;
        ::mkdir(dir.c_str(), 0755);
        for (const Stream& s : kStreams) {
            auto notes = tool::ParseNotes(s.notes, error);
            auto ogg = tool::EncodeOgg(tool::RenderPhrase(*notes, 44100, tool::Timbre::Soft), 44100,
                                       s.channels, error);
            std::ofstream(dir + "/" + s.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(ogg->data()), static_cast<std::streamsize>(ogg->size()));
        }
        return dir;
    }();
    return folder;
}

void ReportShare(benchmark::State& state) {
    state.counters["audioSeconds"] = kAudioSeconds;
    // The inverse of the audio seconds made per second: the share of one core a second of audio takes.
    state.counters["coreShare"] = benchmark::Counter(
        kAudioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void MixFourStreams(benchmark::State& state) {
    const std::string& dir = Folder();
    std::vector<int16_t> out(kBlock * 2);
    const size_t blocks = static_cast<size_t>(kAudioSeconds * 44100) / kBlock;
    for (auto _ : state) {
        Mixer mixer(nullptr);
        std::string error;
        for (const Stream& s : kStreams)
            mixer.Play(s.channel, OpenSoundFile(dir + "/" + s.file, error), kEndlessLoops, -600);
        for (size_t b = 0; b < blocks; ++b) {
            std::fill(out.begin(), out.end(), int16_t{0});
            mixer.Mix(out.data(), kBlock);
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportShare(state);
}
BENCHMARK(MixFourStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same four streams decoded by libvorbisfile alone, looping, for the same minute.
void DecodeFourStreamsAlone(benchmark::State& state) {
    const std::string& dir = Folder();
    std::vector<uint8_t> buffer(kBlock * 4);
    for (auto _ : state) {
        for (const Stream& s : kStreams) {
            OggClipDecoder decoder;
            std::string error;
            decoder.OpenFile(dir + "/" + s.file, error);
            const size_t want =
                static_cast<size_t>(kAudioSeconds * 44100) * static_cast<size_t>(s.channels) * 2;
            size_t got = 0;
            while (got < want) {
                const long n = decoder.Read(std::span<uint8_t>(buffer.data(), buffer.size()));
                if (n <= 0) {
                    decoder.Rewind();
                    continue;
                }
                got += static_cast<size_t>(n);
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    ReportShare(state);
}
BENCHMARK(DecodeFourStreamsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
