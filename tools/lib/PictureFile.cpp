/*
 * Recognises a picture file by its leading bytes and converts it to an ArgbImage, recording which
 * kind it was and whether its alpha means anything. Signatures are tried in the order PNG, DDS,
 * BMP; bytes matching none go to the IAF unpacker, whose picture must then parse as a BMP picture.
 * ReadPictureFile loads the bytes from disk first.
 */
#include "lib/PictureFile.h"

#include <cstring>

#include "gfx/BmpImage.h"
#include "gfx/DdsImage.h"
#include "lib/BmpPicture.h"
#include "lib/HostFile.h"
#include "lib/IafWriter.h"
#include "lib/PngCodec.h"

namespace tsumugi::tool {

const char* PictureFileKindName(PictureFileKind kind) {
    switch (kind) {
        case PictureFileKind::Png:
            return "PNG";
        case PictureFileKind::Dds:
            return "DDS";
        case PictureFileKind::Bmp:
            return "BMP picture";
        case PictureFileKind::Iaf:
            return "IAF record";
    }
    return "?";
}

std::optional<LoadedPictureFile> DecodePictureFile(std::span<const uint8_t> bytes, std::string& error) {
    LoadedPictureFile out;
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The full 8-byte PNG signature is compared; ReadPng fills error itself when decoding fails.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        auto image = ReadPng(bytes, error);
        if (!image) return std::nullopt;
        out.kind = PictureFileKind::Png;
        out.image = std::move(*image);
        // A PNG is always treated as masked, whatever its actual alpha values.
        out.hasMask = true;
        return out;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0) {
        const auto dds = DdsImage::Parse(bytes);
        if (!dds) {
            error = "not a 32-bit DDS image of the engine's layout, or its pixels run past the file";
            return std::nullopt;
        }
        out.kind = PictureFileKind::Dds;
        out.image = ToArgb(*dds);
        out.hasMask = dds->hasAlpha;
        return out;
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto view = PictureView::Parse(bytes);
        if (!view) {
            error = "a BMP picture whose headers disagree with its bytes";
            return std::nullopt;
        }
        out.kind = PictureFileKind::Bmp;
        out.image = ToArgb(*view);
        out.hasMask = view->mask.has_value();
        return out;
    }
    // The fallback: anything that is not PNG, DDS or BMP is tried as an IAF record, and the
    // unpacker's own message is kept when it fails.
    auto iaf = UnpackIafRecord(bytes, error);
    if (!iaf) return std::nullopt;
    const auto view = PictureView::Parse(iaf->picture);
    if (!view) {
        error = "the IAF record's picture is not a valid BMP picture";
        return std::nullopt;
    }
    out.kind = PictureFileKind::Iaf;
    out.image = ToArgb(*view);
    out.hasMask = view->mask.has_value();
    out.numbers = iaf->numbers;
    out.sizeWord = iaf->sizeWord;
    return out;
}

std::optional<LoadedPictureFile> ReadPictureFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    // Files over 64 MiB (64 << 20 bytes) are refused by ReadHostFile; the path is prefixed only to
    // decode errors.
    if (!ReadHostFile(path, bytes, error, 64u << 20)) return std::nullopt;
    auto picture = DecodePictureFile(bytes, error);
    if (!picture) error = path + ": " + error;
    return picture;
}

}  // namespace tsumugi::tool
