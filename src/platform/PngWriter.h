// Writes 32-bit frames as PNG files (frame dumps, screenshots in tests).
#pragma once

#include <string>

#include "platform/Platform.h"

namespace tsumugi::platform {

// Writes `frame` (0xAARRGGBB pixels) to `path`; with keepAlpha the alpha channel is stored, otherwise
// the picture is opaque RGB.  False when the file cannot be written.
bool WritePng(const std::string& path, const FrameView& frame, bool keepAlpha = false);

}  // namespace tsumugi::platform
