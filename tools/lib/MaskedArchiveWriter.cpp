/*
 * Packs each image as soon as it is added and keeps the finished entry bytes. Build then writes a
 * 4-byte entry count, a directory of fixed-size name fields each followed by an offset word that
 * carries kMaskEntryFlag for mask entries, and the entry bytes in the order added. A mask entry's
 * bytes are its picture numbers, the packed length, the size word and the packed image; a plain
 * entry has the same without the numbers. The order of AddMask and AddPicture calls matters, since
 * a plain entry takes its mask from the closest mask entry before it.
 */
#include "lib/MaskedArchiveWriter.h"

#include <cstring>

#include "gfx/LittleEndian.h"
#include "gfx/MaskedArchive.h"

namespace tsumugi::tool {

bool MaskedArchiveWriter::AddMask(std::string_view name, std::span<const uint8_t> maskImage,
                                  const PictureNumbers& numbers, PackMethod method, std::string& error) {
    return Add(name, true, maskImage, numbers, method, error);
}

bool MaskedArchiveWriter::AddPicture(std::string_view name, std::span<const uint8_t> colourImage,
                                     PackMethod method, std::string& error) {
    return Add(name, false, colourImage, PictureNumbers{}, method, error);
}

bool MaskedArchiveWriter::Add(std::string_view name, bool mask, std::span<const uint8_t> image,
                              const PictureNumbers& numbers, PackMethod method, std::string& error) {
    // A name shorter than kMaskedNameBytes keeps at least one zero byte after it in its field, and
    // an embedded zero byte is refused because it would end the name early.
    if (name.empty() || name.size() >= kMaskedNameBytes || name.find('\0') != std::string_view::npos) {
        error = "entry name '" + std::string(name) + "' must be 1 to 27 bytes";
        return false;
    }
    const auto block = PackBlock(image, method);
    if (!block) {
        error = "picture '" + std::string(name) + "' is too long for a size word";
        return false;
    }
    Entry entry{std::string(name), mask, {}};
    // The head is the picture numbers (mask entries only) followed by two 32-bit words: the packed
    // length at head-8 and the size word at head-4.
    const size_t head = (mask ? kPictureNumbersBytes : 0) + 8;
    entry.data.resize(head + block->bytes.size());
    uint8_t* p = entry.data.data();
    if (mask) WritePictureNumbers(p, numbers);
    le::Write32(p + head - 8, static_cast<uint32_t>(block->bytes.size()));
    le::Write32(p + head - 4, block->sizeWord);
    std::memcpy(p + head, block->bytes.data(), block->bytes.size());
    m_entries.push_back(std::move(entry));
    return true;
}

std::vector<uint8_t> MaskedArchiveWriter::Build() const {
    size_t size = 4 + m_entries.size() * kMaskedEntryBytes;
    for (const auto& e : m_entries)
        size += e.data.size();
    // The offset word also carries kMaskEntryFlag, so offsets are held to 31 bits and the archive
    // to 0x7FFFFFFF bytes; past that Build returns an empty vector.
    if (size > 0x7FFFFFFFu) return {};
    std::vector<uint8_t> out(size);
    le::Write32(out.data(), static_cast<uint32_t>(m_entries.size()));
    size_t offset = 4 + m_entries.size() * kMaskedEntryBytes;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        uint8_t* dir = out.data() + 4 + i * kMaskedEntryBytes;
        std::memcpy(dir, e.name.data(), e.name.size());
        // The flag is ORed into the offset, which the size check above keeps clear of the flag
        // bit.
        le::Write32(dir + kMaskedNameBytes, static_cast<uint32_t>(offset) | (e.mask ? kMaskEntryFlag : 0u));
        std::memcpy(out.data() + offset, e.data.data(), e.data.size());
        offset += e.data.size();
    }
    return out;
}

}  // namespace tsumugi::tool
