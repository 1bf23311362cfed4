/*
 * Draws a deterministic test picture: a colour gradient, twelve random rectangles and ellipses
 * over it, and a noisy strip in the lower quarter. One xorshift generator, seeded once, picks the
 * shapes first and then supplies the noise pixel by pixel, so the picture depends only on width,
 * height and seed.
 */
#include "lib/SamplePicture.h"

#include <algorithm>
#include <cstddef>

namespace tsumugi::tool {
namespace {

// xorshift32: small, fast and the same on every platform.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Returns lo..hi inclusive; at the call sites width and height are at least 1 and the upper
    // limits are raised to 8, so hi is never below lo.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

struct Shape {
    bool circle;
    int x0, y0, x1, y1;  // bounding box; a circle fills the ellipse inside it
    uint8_t b, g, r;
};

bool Inside(const Shape& s, int x, int y) {
    if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
    if (!s.circle) return true;
    const double rx = (s.x1 - s.x0) / 2.0, ry = (s.y1 - s.y0) / 2.0;
    // Pixel centres are scaled by the radii; for a box from 0 to 8, rx is 4 and pixel 0 gives dx =
    // (0.5 - 4) / 4 = -0.875.
    const double dx = (x + 0.5 - s.x0 - rx) / rx, dy = (y + 0.5 - s.y0 - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

std::vector<uint8_t> MakeSamplePicture(int width, int height, uint32_t seed) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (pixels.empty()) return pixels;
    // Or-ing in 1 keeps the state nonzero; xorshift started at 0 stays 0 forever.
    Random random{seed | 1u};
    std::vector<Shape> shapes;
    for (int k = 0; k < 12; ++k) {
        Shape s{};
        s.circle = (random.Next() & 1) != 0;
        s.x0 = random.Range(0, width - 1);
        s.y0 = random.Range(0, height - 1);
        s.x1 = std::min(width, s.x0 + random.Range(8, std::max(8, width / 3)));
        s.y1 = std::min(height, s.y0 + random.Range(8, std::max(8, height / 3)));
        s.b = static_cast<uint8_t>(random.Next());
        s.g = static_cast<uint8_t>(random.Next());
        s.r = static_cast<uint8_t>(random.Next());
        shapes.push_back(s);
    }
    // A strip of fine texture (grass, cloth) where the low bits are noise.
    const int noiseTop = height * 3 / 4;
    const int noiseLeft = width / 5;
    const int noiseRight = width * 2 / 5;

    uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            int b = 96 + 128 * y / height;
            int g = 48 + 160 * (x + y) / (width + height);
            int r = 200 - 120 * x / width;
            // Walking the shapes from last to first and stopping at the first hit makes later
            // shapes cover earlier ones.
            for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
                if (!Inside(*it, x, y)) continue;
                b = it->b;
                g = it->g;
                r = it->r;
                break;
            }
            if (y >= noiseTop && x >= noiseLeft && x < noiseRight) {
                const uint32_t n = random.Next();
                // Each channel moves by -8 to +7, taken from its own 4 bits of one random number,
                // before clamping.
                b += static_cast<int>(n & 15) - 8;
                g += static_cast<int>((n >> 4) & 15) - 8;
                r += static_cast<int>((n >> 8) & 15) - 8;
            }
            p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            p[3] = 0xFF;
        }
    }
    return pixels;
}

}  // namespace tsumugi::tool
