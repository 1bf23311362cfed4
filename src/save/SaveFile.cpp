/*
 * Derives the expected header and record size from the game definition, then checks a save file's
 * bytes against them before records are sliced out. CheckSaveFile accepts an empty slot file;
 * otherwise it demands the exact header and whole records, exactly 200 for slots and at most 10
 * quick saves. SaveFileRecord and MaxSaveFileBytes use the same header-then-records arithmetic.
 */
#include "save/SaveFile.h"

#include <algorithm>
#include <cstring>

namespace tsumugi {

SaveFileShape SaveFileShapeOf(std::string_view saveId, int32_t saveIdLength, int32_t saveFileSize) {
    SaveFileShape shape;
    const size_t length = saveIdLength > 0 ? static_cast<size_t>(saveIdLength) : 0;
    shape.header.assign(length, '\0');
    // Copies the shorter of the two, so a longer identification is cut and a shorter one leaves
    // zero padding.
    std::memcpy(shape.header.data(), saveId.data(), std::min(length, saveId.size()));
    shape.recordBytes = saveFileSize > 0 ? static_cast<size_t>(saveFileSize) : 0;
    return shape;
}

SaveFileCheck CheckSaveFile(std::span<const uint8_t> file, const SaveFileShape& shape, SaveFileKind kind) {
    SaveFileCheck check;
    const bool slots = kind == SaveFileKind::Slots;
    if (slots && file.empty()) {
        check.ok = true;
        return check;
    }
    // Checked before the divisions below, which need a nonzero record size.
    if (shape.recordBytes == 0) {
        check.problem = "the game definition gives no record size";
        return check;
    }
    const size_t header = shape.header.size();
    if (file.size() < header || std::memcmp(file.data(), shape.header.data(), header) != 0) {
        check.problem = "its header is not this game's save identification";
        return check;
    }
    const size_t body = file.size() - header;
    check.records = body / shape.recordBytes;
    // Example: a 40-byte header, 100-byte records and a 350-byte file give a 310-byte body, 3
    // records and 10 bytes left over.
    if (body % shape.recordBytes != 0) {
        check.problem = "it ends inside a record (" + std::to_string(body % shape.recordBytes) +
                        " bytes after record " + std::to_string(check.records) + ")";
        return check;
    }
    if (slots && check.records != kSaveSlotCount) {
        check.problem = "it holds " + std::to_string(check.records) + " records, not 200";
        return check;
    }
    if (!slots && check.records > kQuickSaveRoom) {
        check.problem = "it holds " + std::to_string(check.records) + " quick saves, more than 10";
        return check;
    }
    check.ok = true;
    return check;
}

std::span<const uint8_t> SaveFileRecord(std::span<const uint8_t> file, const SaveFileShape& shape, size_t i) {
    // Computed in 64 bits so a large index cannot wrap; comparing the remaining length avoids
    // overflowing start plus recordBytes.
    const uint64_t start = shape.header.size() + static_cast<uint64_t>(i) * shape.recordBytes;
    if (shape.recordBytes == 0 || start > file.size() || file.size() - start < shape.recordBytes) return {};
    return file.subspan(static_cast<size_t>(start), shape.recordBytes);
}

uint64_t MaxSaveFileBytes(const SaveFileShape& shape) {
    return shape.header.size() + static_cast<uint64_t>(kSaveSlotCount) * shape.recordBytes;
}

}  // namespace tsumugi
