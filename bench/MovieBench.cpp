// Movie playback's cost: an 800 × 600 MPEG-1 movie decoded, converted into the game area and presented
// through the renderer frame by frame as the movie player does, beside FFmpeg decoding the same video
// alone.  Counters: `fps`, the frames handled per second, and `coreShare`, the share of one core that
// one second of movie takes (processor seconds ÷ movie seconds; under 1 means faster than real time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "app/Engine.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "lib/MovieWriter.h"
#include "movie/MovieDecoder.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace tsumugi;

// Four seconds at 25 frames a second; Report divides by kMovieSeconds, so it must match the length
// of the movie that the constructor writes.
constexpr int kFps = 25;
constexpr double kMovieSeconds = 4.0;
constexpr int kFrames = static_cast<int>(kMovieSeconds * kFps);

// Builds an 800 × 600 opaque frame whose colours change with x, y and the hue, for example hue 40
// at x = 400 gives red 400 × 255 / 800 + 40 = 167; the casts to uint8_t wrap larger sums, and the
// blue channel also mixes in x ^ y.
ArgbImage Gradient(int hue) {
    ArgbImage image{800, 600, {}};
    // Reserving all 480 000 pixels up front keeps push_back from reallocating inside the loop.
    image.pixels.reserve(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            image.pixels.push_back(MakeArgb(255, static_cast<uint8_t>(x * 255 / 800 + hue),
                                            static_cast<uint8_t>(y * 255 / 600),
                                            static_cast<uint8_t>(hue * 3 + (x ^ y))));
    return image;
}

// The headless engine with an 800 × 600 renderer, and the movie in a temporary folder.
class MovieEngine {
  public:
    // Writes four one-second shots with hues 0, 40, 80 and 120 and one-second fades, and throws if
    // writing fails. Only then does it move into the folder and install the headless platform
    // before the window, engine reset and renderer, which use it.
    MovieEngine() {
        m_dir = std::filesystem::temp_directory_path() / ("tsumugi-moviebench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        tool::MovieRecipe recipe;
        recipe.width = 800;
        recipe.height = 600;
        recipe.fps = kFps;
        recipe.fadeSeconds = 1.0;
        for (int i = 0; i < 4; ++i)
            recipe.shots.push_back({Gradient(i * 40), kMovieSeconds / 4});
        std::string error;
        m_movie = (m_dir / "OP.MPG").string();
        if (!tool::WriteMovie(m_movie, recipe, error)) throw std::runtime_error(error);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        m_platform =
            std::make_unique<platform::headless::HeadlessPlatform>(platform::headless::HeadlessConfig{});
        platform::SetPlatform(m_platform.get());
        m_platform->CreateMainWindow({});
        ResetEngine();
        CreateRenderer(800, 600);
        // Picture problems are reported to an empty function, so they are dropped.
        g_Renderer->Pictures().SetProblemReporter([](const std::string&) {});
        g_Renderer->InitScene();
    }
    // Undoes the constructor in reverse: the engine is reset while the platform is still
    // installed, and the working folder is restored before the temporary one is deleted.
    ~MovieEngine() {
        ResetEngine();
        platform::SetPlatform(nullptr);
        m_platform.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }
    const std::string& Movie() const { return m_movie; }

  private:
    std::filesystem::path m_dir, m_previous;
    std::string m_movie;
    std::unique_ptr<platform::headless::HeadlessPlatform> m_platform;
};

// A function-local static, built on first use, so both benchmarks share one written movie and one
// renderer.
MovieEngine& Engine() {
    static MovieEngine engine;
    return engine;
}

// With kIsIterationInvariantRate, each value is multiplied by the iterations and divided by the
// measured time. For example, 100 frames in 0.5 s a pass gives 200 fps, and kInvert turns 4 movie
// seconds into 0.5 / 4 = 0.125 of a core.
void Report(benchmark::State& state, int frames) {
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["coreShare"] = benchmark::Counter(
        kMovieSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the player does for each frame: decode, convert into the game area, compose and present.
void DecodeAndPresent(benchmark::State& state) {
    MovieEngine& engine = Engine();
    int frames = 0;
    for (auto _ : state) {
        std::string error;
        auto decoder = MovieDecoder::Open(engine.Movie(), error);
        if (!decoder) {
            state.SkipWithError(error.c_str());
            return;
        }
        MovieFrame frame;
        // The count restarts on each pass, so Report gets the frames of the last pass alone.
        frames = 0;
        while (decoder->NextFrame(800, 600, frame)) {
            // A frame the renderer refuses is neither drawn nor counted, and decoding goes on.
            if (g_Renderer->BeginFrame() < 0) continue;
            const FrameSurface& target = g_Renderer->Target();
            // Source rows are 800 pixels apart, while each destination row comes from Row(y) and
            // takes target.width pixels.
            for (int y = 0; y < target.height; ++y)
                std::copy_n(frame.pixels.data() + static_cast<size_t>(y) * 800, target.width, target.Row(y));
            g_Renderer->EndFrame();
            ++frames;
        }
    }
    Report(state, frames);
}
// With UseRealTime, the wall-clock time of each pass decides how many iterations run.
BENCHMARK(DecodeAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: libavformat and libavcodec decoding the same video to YUV frames, nothing else.
void DecodeAlone(benchmark::State& state) {
    MovieEngine& engine = Engine();
    int frames = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, engine.Movie().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("cannot open the movie");
            return;
        }
        const AVCodec* codec = nullptr;
        // Gets the index of the video stream and its decoder, which the packet filter below then
        // uses.
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        frames = 0;
        // After each accepted video packet, every frame the decoder has ready is drained before
        // the next packet is read.
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
                while (avcodec_receive_frame(context, frame) == 0)
                    ++frames;
            av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining, so frames it still holds back are received
        // and counted too.
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) == 0)
            ++frames;
        // Everything is freed on each pass, so each iteration reopens the file from the start.
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    Report(state, frames);
}
BENCHMARK(DecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
