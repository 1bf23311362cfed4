// Builds "CG\EV.CGF" / "CG\ST.CGF": mask entries (the shared mask and the picture numbers) and plain
// entries (colour images) in directory order; each plain entry shares the mask of the nearest mask
// entry before it.  The engine's MaskedArchive reads what this writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/PictureBlock.h"
#include "lib/PackedWriter.h"

namespace tsumugi::tool {

class MaskedArchiveWriter {
  public:
    // Both return false, with the reason in `error`, for a name longer than 27 bytes or data too long
    // for a size word.  `image` is the whole BMP file image (a mask image / a colour image).
    bool AddMask(std::string_view name, std::span<const uint8_t> maskImage, const PictureNumbers& numbers,
                 PackMethod method, std::string& error);
    bool AddPicture(std::string_view name, std::span<const uint8_t> colourImage, PackMethod method,
                    std::string& error);

    size_t Count() const { return m_entries.size(); }
    // The archive; empty when it would pass 2 GiB (offsets have 31 bits).
    std::vector<uint8_t> Build() const;

  private:
    struct Entry {
        std::string name;
        bool mask = false;
        std::vector<uint8_t> data;  // what lies at the entry's offset
    };
    bool Add(std::string_view name, bool mask, std::span<const uint8_t> image, const PictureNumbers& numbers,
             PackMethod method, std::string& error);
    std::vector<Entry> m_entries;
};

}  // namespace tsumugi::tool
