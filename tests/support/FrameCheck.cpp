/*
 * Hashes frames with 64-bit FNV-1a, checks them against stored hashes, and writes a mismatching
 * frame as a PNG under the build folder. GameAreaPixel reads frame dumps whose game area is the
 * bottom 600 rows.
 */
#include "support/FrameCheck.h"

#include <cstdio>
#include <filesystem>

#include "platform/PngWriter.h"

namespace tsumugi::test {

std::string FrameHash(std::span<const uint32_t> pixels, int width, int height) {
    // The 64-bit FNV-1a offset basis; the multiplier below is the 64-bit FNV prime.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Each value is mixed one byte at a time, lowest byte first.
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    // Size goes in first, so the same pixels in a different shape hash differently.
    mix(static_cast<uint32_t>(width));
    mix(static_cast<uint32_t>(height));
    for (uint32_t p : pixels)
        mix(p);
    char text[17];
    // Sixteen hex digits plus the terminator fill the 17-byte buffer exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string CheckFrame(const std::string& name, std::span<const uint32_t> pixels, int width, int height,
                       const std::string& expected) {
    const std::string actual = FrameHash(pixels, width, height);
    if (actual == expected) return "";
    const std::string folder = std::string(TSUMUGI_BINARY_DIR) + "/frame-failures";
    std::error_code ec;
    // The error-code form does not throw; if the folder cannot be made, WritePng fails and the
    // message says so.
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + name + ".png";
    const bool written =
        !pixels.empty() && platform::WritePng(path, platform::FrameView{pixels.data(), width, height, width});
    return "frame " + name + " has hash " + actual + " (expected " + expected + ")" +
           (written ? "; written to " + path : "; no picture could be written");
}

uint32_t GameAreaPixel(const ArgbImage& frame, int x, int y) {
    // With a 20-row menu strip, a 620-row frame gives top 20, so game-area row 0 is frame row 20;
    // the OR forces full alpha.
    const int top = frame.height - 600;
    return frame.pixels[static_cast<size_t>((y + top) * frame.width + x)] | 0xFF000000u;
}

}  // namespace tsumugi::test
