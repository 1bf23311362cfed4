// Any picture file tsumugi-tool takes as input, recognised by its first bytes: a PNG, a DDS image, an
// in-memory BMP picture (colour image and optional mask), or an IAF record (unpacked).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gfx/ArgbImage.h"
#include "gfx/PictureBlock.h"

namespace tsumugi::tool {

enum class PictureFileKind : uint8_t { Png, Dds, Bmp, Iaf };
const char* PictureFileKindName(PictureFileKind kind);

struct LoadedPictureFile {
    PictureFileKind kind = PictureFileKind::Png;
    ArgbImage image;
    bool hasMask = false;                   // alpha carries information: a PNG or DDS, or a BMP with a mask
    std::optional<PictureNumbers> numbers;  // an IAF record's numbers
    uint32_t sizeWord = 0;                  // an IAF record's size word
};

// nullopt with the reason in `error` when the bytes are none of these or are damaged.
std::optional<LoadedPictureFile> DecodePictureFile(std::span<const uint8_t> bytes, std::string& error);
// The same from a host file.
std::optional<LoadedPictureFile> ReadPictureFile(const std::string& path, std::string& error);

}  // namespace tsumugi::tool
