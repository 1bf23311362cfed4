/*
 * Builds screenshots and save thumbnails by composing the background and character pictures into
 * g_SceneImage rather than reading the screen. ComposeScene fills the priority map and scene
 * positions, loads the background into the buffer and layers the characters on it by priority.
 * SaveScreenshot checks free space, composes, converts the result to a padded BMP file and writes
 * it under the BMP folder. MakeThumbnail composes, crops to the screen size and box-averages the
 * scene into two reductions. Dialogs report each outcome, and g_ScreenshotRunning is set only
 * while a save runs.
 */
#include "gfx/Screenshot.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/BmpImage.h"
#include "gfx/LittleEndian.h"
#include "gfx/PictureCompose.h"
#include "gfx/Renderer.h"
#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"

namespace tsumugi {

// Sized on first use by SceneImage and released by ResetScreenshots; its contents persist from one
// composition to the next.
std::vector<uint8_t> g_SceneImage;
bool g_ScreenshotRunning = false;

namespace {

// Dialog texts are kept in UTF-8 and converted to Shift-JIS by Sjis before each display; their %s
// and %ld markers are replaced by hand with string replace, not by a printf call.
const char kFromDiscUtf8[] =
    "ゲームがDVD-"
    "ROMから起動されているためBMPファイルの保存ができません。\nBMPファイルの保存を行うためには、HDドライブ"
    "にインストールをして\nHDドライブからゲームを起動してください。\nインストールの方法につきましてはヘルプを"
    "ご参照くださ"
    "い。\n";
const char kSaveCaptionUtf8[] = "保存";
const char kCreatedUtf8[] = "%sを作成しました。";
const char kNoSpaceUtf8[] = "ドライブの空き容量が足りません。\nBMPファイルの保存を中止します。";
const char kScreenshotCaptionUtf8[] = "BMPファイルの作成";
const char kUnknownSpaceUtf8[] =
    "選択したドライブ(%s)の空き容量がわかりません。\nセーブを中止します。(エラーコード%ld)";

std::string Sjis(const char* utf8) {
    return platform::Utf8ToSjis(utf8);
}

// Resizes only when the size differs, so an existing composition is kept; after ResetScreenshots
// the buffer comes back zero-filled at kSceneImageBytes.
std::span<uint8_t> SceneImage() {
    if (g_SceneImage.size() != kSceneImageBytes) g_SceneImage.assign(kSceneImageBytes, 0);
    return g_SceneImage;
}

// Empty and "NULL" tags both mean there is no character at that position.
bool IsCharacter(const std::string& tag) {
    return !tag.empty() && tag != "NULL";
}

// The standard positions (1..5) of the three character records, by how many of them are used.
std::array<int, 3> LayoutPositions(const SceneLayout& layout) {
    const auto& c = layout.characters;
    // Example: tags "NULL", "A01", "B02" give used 2 with record 0 empty, so records 1 and 2 stand
    // at positions 2 and 4. With zero, one or three characters the positions stay 1, 3, 5.
    const int used = IsCharacter(c[0].tag) + IsCharacter(c[1].tag) + IsCharacter(c[2].tag);
    if (used == 2) {
        if (!IsCharacter(c[0].tag)) return {1, 2, 4};
        if (!IsCharacter(c[1].tag)) return {2, 3, 4};
        return {2, 4, 5};
    }
    return {1, 3, 5};
}

// A file image as a standard BMP file: the in-memory layout has rows of exactly width × bytes per pixel,
// while readers expect rows padded to four bytes.  Identical bytes when no padding is needed.
std::vector<uint8_t> AsBmpFile(const BmpImage& image) {
    const size_t row = image.RowBytes();
    // Rounds up to a multiple of four: a 641-pixel row of 3 bytes is 1923 bytes and becomes 1924.
    const size_t padded = (row + 3) & ~size_t{3};
    if (padded == row) return std::vector<uint8_t>(image.bytes.begin(), image.bytes.end());
    std::vector<uint8_t> out(image.bytes.begin(), image.bytes.begin() + image.pixelOffset);
    out.resize(image.pixelOffset + padded * static_cast<size_t>(image.height), 0);
    for (int r = 0; r < image.height; ++r) {
        std::memcpy(out.data() + image.pixelOffset + padded * static_cast<size_t>(r), image.StoredRow(r),
                    row);
    }
    // After padding, the BMP header's file size at byte 2 and image size at byte 34 are rewritten
    // to match the new length.
    le::Write32(out.data() + 2, static_cast<uint32_t>(out.size()));
    le::Write32(out.data() + 34, static_cast<uint32_t>(padded * static_cast<size_t>(image.height)));
    return out;
}

// Writes a file under the engine path, making its folder first when it is missing.
bool WriteScreenshotFile(const std::string& path, std::span<const uint8_t> bytes) {
    // Only the part before the first backslash is created, so the path can hold one folder level,
    // as in BMP\name.BMP.
    const auto slash = path.find('\\');
    if (slash != std::string::npos && !platform::fs::MakeDirectory(path.substr(0, slash))) return false;
    return platform::fs::WriteFileAtomic(path, bytes);
}

// The scene at the game area's size, top-left aligned (a smaller background leaves black, a larger one
// is cut), as 0xAARRGGBB pixels.
ArgbImage SceneAtScreenSize(int width, int height) {
    // Prefilled with opaque black so any part the scene does not cover stays black.
    ArgbImage out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF000000u)};
    if (g_SceneImage.empty()) return out;
    // Only the colour image counts: whatever follows it is left over from earlier pictures.
    const auto colour = BmpImage::Parse(g_SceneImage);
    if (!colour) return out;
    const ArgbImage scene = ToArgb(PictureView{*colour, std::nullopt});
    for (int y = 0; y < std::min(height, scene.height); ++y) {
        for (int x = 0; x < std::min(width, scene.width); ++x) {
            // Alpha is forced to opaque whatever the scene held.
            out.pixels[static_cast<size_t>(y) * width + x] = scene.At(x, y) | 0xFF000000u;
        }
    }
    return out;
}

// Reduces `scene` to w × h and writes it into the thumbnail (top row first at `topRow`).
void ReduceInto(const ArgbImage& scene, int w, int h, int topRow, std::span<uint8_t> thumbnail) {
    for (int ty = 0; ty < h; ++ty) {
        // Each thumbnail pixel covers rows y0..y1-1 of the scene, and the max keeps at least one
        // row when the scene is smaller than the thumbnail. For an 800-wide scene at w 120, tx 0
        // covers x 0..5 and tx 1 covers x 6..12.
        const int y0 = ty * scene.height / h;
        const int y1 = std::max(y0 + 1, (ty + 1) * scene.height / h);
        for (int tx = 0; tx < w; ++tx) {
            const int x0 = tx * scene.width / w;
            const int x1 = std::max(x0 + 1, (tx + 1) * scene.width / w);
            uint64_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const uint32_t p = scene.At(x, y);
                    sum[0] += p & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += (p >> 16) & 0xFF;
                }
            }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            // Stored rows run bottom-up.
            const int stored = kThumbnailHeight - 1 - (topRow + ty);
            // Scene row 0 of the first reduction lands in stored row 143, and the first row of the
            // second reduction (topRow 90) lands in stored row 53.
            uint8_t* out = thumbnail.data() + (static_cast<size_t>(stored) * kThumbnailWidth + tx) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

}  // namespace

// Values above 32 bits saturate at 0xFFFFFFFF instead of wrapping to a small number that would
// fail the size check.
uint32_t ClampFreeSpace(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t FreeSpace() {
    struct statvfs info {};
    // Free space is the blocks available to unprivileged users times the fragment size, measured
    // for the current directory.
    if (::statvfs(".", &info) == 0)
        return ClampFreeSpace(static_cast<uint64_t>(info.f_bavail) * info.f_frsize);
    // errno is saved before getcwd, which may change it.
    const long error = errno;
    char cwd[4096] = "";
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    std::string text = Sjis(kUnknownSpaceUtf8);
    const std::string folder = platform::Utf8ToSjis(cwd);
    text.replace(text.find("%s"), 2, folder);
    text.replace(text.find("%ld"), 3, std::to_string(error));
    ShowMessageDialog(text, Sjis(kSaveCaptionUtf8), MB_SET_OK);
    // A result of 0 makes every size check in SaveScreenshot fail, so the save is then reported as
    // not done.
    return 0;
}

ComposedScene ComposeScene(Renderer& renderer, SceneLayout& layout) {
    ComposedScene result;
    for (int k = 0; k < 3; ++k) {
        const int p = layout.characters[k].priority;
        // Only priorities 1..3 update the map, and other entries keep what earlier scenes left;
        // when two records share a priority, the later one wins.
        if (p >= 1 && p <= 3) layout.priorityMap[p] = static_cast<uint8_t>(k);
    }
    result.priorityMap = layout.priorityMap;
    const auto positions = LayoutPositions(layout);
    for (int k = 0; k < 3; ++k)
        result.sceneX[k] = layout.standardX[positions[k] - 1] + 400;
    // With no background the buffer is not touched and composed stays false.
    if (layout.backgroundTag.empty()) return result;

    const std::span<uint8_t> scene = SceneImage();
    renderer.Pictures().LoadComposite("CG\\" + layout.backgroundTag, scene);
    for (int p = 1; p <= 3; ++p) {
        const int k = layout.priorityMap[p];
        // Map bytes above 2 name no record and are skipped.
        if (k > 2 || !IsCharacter(layout.characters[k].tag)) continue;
        result.pictures[k] = "CG\\" + layout.characters[k].tag;
        // Each character is decoded into the renderer's decode buffer, which the next load
        // overwrites, so it is composed into the scene before the loop moves on.
        const std::span<uint8_t> part = renderer.DecodeBuffer();
        const PictureLoad load = renderer.Pictures().LoadComposite(result.pictures[k], part);
        if (load.IsEmpty()) continue;
        ComposePart(scene, part.first(load.size), result.sceneX[k] + load.numbers.offsetX - 400,
                    load.numbers.offsetY);
    }
    result.composed = true;
    return result;
}

uint32_t SaveScreenshot(Renderer& renderer, SceneLayout& layout) {
    // Started from disc: only the dialog is shown, and g_ScreenshotRunning is left unset.
    if (g_StartedFromDisc) {
        ShowMessageDialog(Sjis(kFromDiscUtf8), Sjis(kSaveCaptionUtf8), MB_SET_OK);
        return 0;
    }
    g_ScreenshotRunning = true;
    // Example: background BG01 with characters A01 and B02 gives BMP\BG01A01B02.BMP; empty
    // positions add nothing to the name.
    std::string path = "BMP\\" + layout.backgroundTag;
    uint32_t written = 0;
    if (!layout.backgroundTag.empty()) {
        for (const auto& c : layout.characters) {
            if (IsCharacter(c.tag)) path += c.tag;
        }
        path += ".BMP";
        // Free space is read before composing, and an unknown amount reads as 0, which fails the
        // size check below.
        const uint32_t free = FreeSpace();
        // The returned ComposedScene is dropped; the result is read back from g_SceneImage.
        ComposeScene(renderer, layout);
        const auto image = BmpImage::Parse(SceneImage());
        if (image) {
            const std::vector<uint8_t> file = AsBmpFile(*image);
            if (file.size() <= free && WriteScreenshotFile(path, file))
                written = static_cast<uint32_t>(file.size());
        }
    } else {
        // Without a background the picture "CG\" itself is written (the substitute picture).
        path += ".BMP";
        const uint32_t free = FreeSpace();
        // This picture is written as loaded, without the row padding that AsBmpFile adds.
        const PictureLoad load = renderer.LoadPicture("CG\\");
        if (load.size <= free && WriteScreenshotFile(path, renderer.DecodeBuffer().first(load.size))) {
            written = load.size;
        }
    }
    // Any failure, whether from space, parsing or writing, shows the no-space text.
    if (written != 0) {
        std::string text = Sjis(kCreatedUtf8);
        text.replace(text.find("%s"), 2, path);
        ShowMessageDialog(text, Sjis(kScreenshotCaptionUtf8), MB_SET_OK);
    } else {
        ShowMessageDialog(Sjis(kNoSpaceUtf8), Sjis(kScreenshotCaptionUtf8), MB_SET_OK);
    }
    g_ScreenshotRunning = false;
    return written;
}

std::span<const uint8_t> MakeThumbnail(Renderer& renderer, SceneLayout& layout) {
    ComposeScene(renderer, layout);
    const ArgbImage scene = SceneAtScreenSize(renderer.ScreenWidth(), renderer.ScreenHeight());
    std::span<uint8_t> thumbnail = renderer.ThumbnailBuffer().first(kThumbnailBytes);
    // The fill leaves black the columns 72..119 beside the smaller copy.
    std::fill(thumbnail.begin(), thumbnail.end(), 0);
    // Rows 0..89 get the scene at 120 × 90, and rows 90..143 get it at 72 × 54.
    ReduceInto(scene, 120, 90, 0, thumbnail);
    ReduceInto(scene, 72, 54, 90, thumbnail);
    // Every pixel, including the black ones, gets alpha 255.
    for (size_t i = 3; i < thumbnail.size(); i += 4)
        thumbnail[i] = 255;
    return thumbnail;
}

void ResetScreenshots() {
    // shrink_to_fit releases the memory, so the next SceneImage call allocates a zeroed buffer
    // again.
    g_SceneImage.clear();
    g_SceneImage.shrink_to_fit();
    g_ScreenshotRunning = false;
}

}  // namespace tsumugi
