// Composing one 800x600 frame the way a scene is drawn — an opaque background, three characters with
// soft-edged masks, the cut-in band and a half-transparent message-window layer — with our sprite
// drawing (the scene at once as the renderer draws it, and sprite by sprite), and the same composition
// done by pixman (premultiplied OVER) in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gfx/SpriteDraw.h"
#include "gfx/Texture.h"
#include "lib/SamplePicture.h"

#if defined(TSUMUGI_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using tsumugi::FrameSurface;
using tsumugi::Texture;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A picture: 0xAARRGGBB, not premultiplied, and where it is drawn.
struct Layer {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    std::vector<uint32_t> pixels;
};

// Sample colours with an alpha shape: 255 inside, 0 outside, a soft ramp of `feather` pixels between.
template <typename Inside>
Layer MakeLayer(int width, int height, int x, int y, uint32_t seed, Inside distanceInside) {
    Layer layer{width, height, x, y, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    const auto sample = tsumugi::tool::MakeSamplePicture(width, height, seed);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const size_t i = static_cast<size_t>(py) * width + px;
            const uint32_t rgb = sample[i * 4] | sample[i * 4 + 1] << 8 | sample[i * 4 + 2] << 16;
            const uint32_t alpha = distanceInside(px, py);
            layer.pixels[i] = alpha << 24 | rgb;
        }
    }
    return layer;
}

// A standing character: an ellipse with an 8-pixel soft edge.
Layer Character(int x, uint32_t seed) {
    const int w = 360, h = 560;
    return MakeLayer(w, h, x, kHeight - h, seed, [=](int px, int py) {
        const double dx = (px - w / 2.0) / (w / 2.0 - 10), dy = (py - h / 2.0) / (h / 2.0 - 10);
        const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * (w / 2.0 - 10) / 8.0;
        return static_cast<uint32_t>(std::clamp(edge, 0.0, 1.0) * 255.0 + 0.5);
    });
}

const std::vector<Layer>& Scene() {
    static const std::vector<Layer> scene = [] {
        std::vector<Layer> layers;
        layers.push_back(MakeLayer(kWidth, kHeight, 0, 0, 1, [](int, int) { return 255u; }));
        layers.push_back(Character(-40, 2));
        layers.push_back(Character(220, 3));
        layers.push_back(Character(480, 4));
        // The cut-in: a band across the screen whose top and bottom fade over 12 pixels.
        layers.push_back(MakeLayer(kWidth, 300, 0, 150, 5, [](int, int py) {
            const int d = std::min(py, 299 - py);
            return static_cast<uint32_t>(std::min(255, d * 255 / 12));
        }));
        // The message window: half transparent throughout.
        layers.push_back(MakeLayer(760, 160, 20, 420, 6, [](int, int) { return 180u; }));
        return layers;
    }();
    return scene;
}

std::vector<Texture> OurTextures() {
    std::vector<Texture> textures;
    for (const Layer& layer : Scene()) {
        auto t = Texture::Create(layer.width, layer.height);
        for (int y = 0; y < layer.height; ++y) {
            std::copy_n(layer.pixels.data() + static_cast<size_t>(y) * layer.width, layer.width,
                        t->MutableRow(y));
        }
        t->Touched({0, 0, layer.width, layer.height});
        textures.push_back(std::move(*t));
    }
    return textures;
}

// As the renderer draws a scene: all its sprites at once (DrawSprites), so that what the opaque middle
// of the cut-in band covers is not drawn beneath it.
void ComposeOurs(const std::vector<Texture>& textures, std::vector<uint32_t>& frame) {
    const FrameSurface target{frame.data(), kWidth, kHeight, kWidth};
    const auto& scene = Scene();
    std::vector<tsumugi::Sprite> sprites;
    for (size_t i = 0; i < textures.size(); ++i)
        sprites.push_back({&textures[i], static_cast<float>(scene[i].x), static_cast<float>(scene[i].y)});
    tsumugi::DrawSprites(target, sprites);
}

// The same sprites drawn one by one (DrawSprite), every pixel of every layer.
void ComposeOneByOne(const std::vector<Texture>& textures, std::vector<uint32_t>& frame) {
    const FrameSurface target{frame.data(), kWidth, kHeight, kWidth};
    const auto& scene = Scene();
    for (size_t i = 0; i < textures.size(); ++i) {
        tsumugi::DrawSprite(target, textures[i], static_cast<float>(scene[i].x),
                            static_cast<float>(scene[i].y), 0xFFFFFFFFu);
    }
}

// Composes frame after frame with `compose`.
void ComposeFrames(benchmark::State& state,
                   void (*compose)(const std::vector<Texture>&, std::vector<uint32_t>&)) {
    const auto textures = OurTextures();
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    for (auto _ : state) {
        compose(textures, frame);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ComposeFrame_Ours(benchmark::State& state) {
    ComposeFrames(state, ComposeOurs);
}
BENCHMARK(BM_ComposeFrame_Ours)->Unit(benchmark::kMicrosecond);

void BM_ComposeFrame_OursOneByOne(benchmark::State& state) {
    ComposeFrames(state, ComposeOneByOne);
}
BENCHMARK(BM_ComposeFrame_OursOneByOne)->Unit(benchmark::kMicrosecond);

#if defined(TSUMUGI_HAVE_PIXMAN)

// pixman composes premultiplied pixels; the background has no alpha, so pixman copies it.
struct PixmanScene {
    std::vector<std::vector<uint32_t>> bits;
    std::vector<pixman_image_t*> images;
    PixmanScene() {
        bool first = true;
        for (const Layer& layer : Scene()) {
            std::vector<uint32_t> premultiplied(layer.pixels.size());
            for (size_t i = 0; i < layer.pixels.size(); ++i) {
                const uint32_t p = layer.pixels[i], a = p >> 24;
                auto mul = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
                premultiplied[i] = (a << 24) | mul(16) | mul(8) | mul(0);
            }
            bits.push_back(std::move(premultiplied));
            images.push_back(pixman_image_create_bits(first ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, layer.width,
                                                      layer.height, bits.back().data(), layer.width * 4));
            first = false;
        }
    }
    ~PixmanScene() {
        for (auto* image : images)
            pixman_image_unref(image);
    }
    void Compose(pixman_image_t* dst) const {
        const auto& scene = Scene();
        for (size_t i = 0; i < images.size(); ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, images[i], nullptr, dst, 0, 0, 0, 0, scene[i].x,
                                     scene[i].y, scene[i].width, scene[i].height);
        }
    }
};

void BM_ComposeFrame_Pixman(benchmark::State& state) {
    PixmanScene scene;
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
    for (auto _ : state) {
        scene.Compose(dst);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ComposeFrame_Pixman)->Unit(benchmark::kMicrosecond);

// Ours (the scene at once, and sprite by sprite) and pixman's composed back to back inside one
// benchmark; the counters are pixman's time / ours (above 1: ours is faster).  The frames must agree
// within rounding (premultiplying rounds once more).
void BM_ComposeFrame_Ratio(benchmark::State& state) {
    const auto textures = OurTextures();
    PixmanScene scene;
    std::vector<uint32_t> ours(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    std::vector<uint32_t> oneByOne(ours.size(), 0xFF000000u);
    std::vector<uint32_t> theirs(ours.size(), 0xFF000000u);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, theirs.data(), kWidth * 4);
    const std::function<void()> runs[3] = {[&] { ComposeOurs(textures, ours); },
                                           [&] { ComposeOneByOne(textures, oneByOne); },
                                           [&] { scene.Compose(dst); }};
    double seconds[3] = {0, 0, 0};
    uint64_t round = 0;
    for (auto _ : state) {
        // Rotate which one goes first, so that none always finds the caches filled by another.
        ++round;
        for (int k = 0; k < 3; ++k) {
            const int which = static_cast<int>((round + static_cast<uint64_t>(k)) % 3);
            const auto t0 = std::chrono::steady_clock::now();
            runs[which]();
            benchmark::ClobberMemory();
            seconds[which] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    pixman_image_unref(dst);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] != oneByOne[i]) worst = 256;
        for (int shift = 0; shift < 24; shift += 8) {
            worst = std::max(worst, std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) -
                                             static_cast<int>((theirs[i] >> shift) & 0xFF)));
        }
    }
    if (worst > 3) state.SkipWithError("the compositions disagree");
    state.counters["pixman/ours"] = seconds[0] > 0 ? seconds[2] / seconds[0] : 0;
    state.counters["pixman/one by one"] = seconds[1] > 0 ? seconds[2] / seconds[1] : 0;
    state.counters["max channel difference"] = worst;
    // Each one's time a frame inside the rotation, where it finds the caches filled by the others.
    const double frames = static_cast<double>(std::max<uint64_t>(round, 1));
    state.counters["ours us"] = seconds[0] * 1e6 / frames;
    state.counters["one by one us"] = seconds[1] * 1e6 / frames;
    state.counters["pixman us"] = seconds[2] * 1e6 / frames;
}
BENCHMARK(BM_ComposeFrame_Ratio)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
