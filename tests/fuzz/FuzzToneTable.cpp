// Tone-table files: the TPF looked up by several names (including the empty name and one that is
// always at index 0 of the seeds), the AMP form, and the toolkit's TPF listing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/ToneTable.h"
#include "lib/ToneTableWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    const ArchiveFile file = ArchiveFile::FromBytes(std::vector<uint8_t>(data, data + size));
    for (const char* name : {"NIGHT", "EVE", "", "A"})
        FindTpfTable(file, name);
    ReadAmpTable(file);
    tool::ReadTpf(std::span<const uint8_t>(data, size));
    return 0;
}
