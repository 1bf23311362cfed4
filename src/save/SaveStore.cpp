/*
 * Reads, checks and rewrites the two save files through the save-folder paths. ReadSaveFile caps a
 * read at MaxSaveFileBytes, checks it with CheckSaveFile and sorts failures into Unreadable,
 * Damaged or Foreign, dropping the bytes of any file that is not Ready. Each writer first reads
 * the current file and refuses unless it is Ready, or Missing for the two that add records. It
 * then builds the whole new file in memory and hands it to Replace, except that deleting the last
 * quick save removes the file. MoveSaveFileAside frees the slot-file name by moving it to an
 * unused numbered name.
 */
#include "save/SaveStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "save/SaveFolder.h"

namespace tsumugi {
namespace {

const char* EngineName(SaveFileKind kind) {
    return kind == SaveFileKind::Slots ? kSaveFileName : kQuickSaveFileName;
}

// lstat, so a dangling symbolic link still counts as present and its name is not reused.
bool HostExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file when it is a regular file no larger than `limit`.
bool ReadHostFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& problem) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        problem = std::string("it cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    // fstat on the open stream, so the type and size checked belong to the file actually read.
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        problem = "it is not a file";
        return false;
    }
    // The size limit is checked before resizing, so an oversized file never causes an allocation
    // of its size.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        problem = "it is larger than 200 records (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    // fread is skipped for an empty file, whose zero length then counts as a whole read.
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    const bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error || got != out.size()) {
        problem = "it could not be read whole";
        return false;
    }
    return true;
}

SaveWriteResult Refused(std::string problem) {
    SaveWriteResult result;
    result.problem = std::move(problem);
    return result;
}

SaveWriteResult Replace(const char* engineName, std::span<const uint8_t> bytes) {
    const auto path = SaveFilePath(engineName, true);
    if (!path) return Refused("the save folder cannot be made");
    const DurableWriteResult written = ReplaceFileDurably(*path, bytes);
    // The failing step and the errno text form the one-line problem.
    if (!written.ok) return Refused(written.step + ": " + std::strerror(written.error));
    SaveWriteResult result;
    result.ok = true;
    result.bytes = bytes.size();
    return result;
}

}  // namespace

SaveFileRead ReadSaveFile(const SaveFileShape& shape, SaveFileKind kind) {
    SaveFileRead read;
    const auto path = SaveFilePath(EngineName(kind), false);
    // No path or no file leaves the default Missing state with no records.
    if (!path || !HostExists(*path)) return read;
    if (!ReadHostFile(*path, MaxSaveFileBytes(shape), read.bytes, read.problem)) {
        read.state = SaveFileState::Unreadable;
        read.bytes.clear();
        return read;
    }
    const SaveFileCheck check = CheckSaveFile(read.bytes, shape, kind);
    if (check.ok) {
        read.state = SaveFileState::Ready;
        read.records = check.records;
        // An empty slot file stands for 200 empty slots (the engine fills it on its first write).
        if (kind == SaveFileKind::Slots && read.bytes.empty()) read.records = 0;
        return read;
    }
    // After a failed check, a matching header marks the file as this game's but damaged; anything
    // else counts as another game's.
    const size_t header = shape.header.size();
    const bool ours = read.bytes.size() >= header &&
                      std::equal(shape.header.begin(), shape.header.end(), read.bytes.begin());
    read.state = ours ? SaveFileState::Damaged : SaveFileState::Foreign;
    read.problem = check.problem;
    read.bytes.clear();
    return read;
}

std::span<const uint8_t> RecordOf(const SaveFileRead& file, const SaveFileShape& shape, size_t i) {
    if (file.state != SaveFileState::Ready || i >= file.records) return {};
    return SaveFileRecord(file.bytes, shape, i);
}

SaveWriteResult WriteSlotRecord(const SaveFileShape& shape, size_t slot, std::span<const uint8_t> record) {
    // Both checks come before any read, so a bad slot or size touches nothing on disk.
    if (slot >= kSaveSlotCount) return Refused("slot " + std::to_string(slot) + " is outside 0..199");
    if (shape.recordBytes == 0 || record.size() != shape.recordBytes)
        return Refused("the record is " + std::to_string(record.size()) + " bytes, the game's size is " +
                       std::to_string(shape.recordBytes));
    SaveFileRead file = ReadSaveFile(shape, SaveFileKind::Slots);
    if (file.state != SaveFileState::Ready && file.state != SaveFileState::Missing)
        return Refused("SaveData.SAV is left as it is: " + file.problem);
    std::vector<uint8_t> bytes = std::move(file.bytes);
    // Missing and the empty slot file both give zero records, so a fresh image of the header plus
    // 200 zeroed records is built.
    if (file.records == 0) {
        bytes.assign(shape.header.begin(), shape.header.end());
        bytes.resize(static_cast<size_t>(MaxSaveFileBytes(shape)), 0);
    }
    // Slot 3 with a 10-byte header and 100-byte records lands at byte 310; it is always in range
    // because a Ready non-empty slot file holds all 200 records.
    std::copy(record.begin(), record.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(shape.header.size() + slot * shape.recordBytes));
    return Replace(kSaveFileName, bytes);
}

SaveWriteResult AppendQuickSave(const SaveFileShape& shape, std::span<const uint8_t> record) {
    if (shape.recordBytes == 0 || record.size() != shape.recordBytes)
        return Refused("the record is " + std::to_string(record.size()) + " bytes, the game's size is " +
                       std::to_string(shape.recordBytes));
    SaveFileRead file = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    if (file.state != SaveFileState::Ready && file.state != SaveFileState::Missing)
        return Refused("SaveData.QSV is left as it is: " + file.problem);
    std::vector<uint8_t> bytes(shape.header.begin(), shape.header.end());
    // Keeps at most the newest nine so the new one makes ten; with 10 records, i runs 1..9 and
    // record 0, the oldest, is dropped.
    const size_t keep = std::min(file.records, kQuickSaveRoom - 1);
    for (size_t i = file.records - keep; i < file.records; ++i) {
        const auto old = RecordOf(file, shape, i);
        bytes.insert(bytes.end(), old.begin(), old.end());
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
    return Replace(kQuickSaveFileName, bytes);
}

SaveWriteResult DeleteQuickSave(const SaveFileShape& shape, size_t index) {
    const SaveFileRead file = ReadSaveFile(shape, SaveFileKind::QuickSaves);
    // Missing is refused here too, since there is nothing to delete.
    if (file.state != SaveFileState::Ready) return Refused("SaveData.QSV is left as it is: " + file.problem);
    if (index >= file.records) return Refused("there is no quick save " + std::to_string(index));
    // Removing the only quick save deletes the file rather than leaving a header with no records.
    if (file.records == 1) {
        const auto path = SaveFilePath(kQuickSaveFileName, false);
        if (!path || ::unlink(path->c_str()) != 0)
            return Refused(std::string("SaveData.QSV cannot be removed: ") + std::strerror(errno));
        SaveWriteResult result;
        result.ok = true;
        return result;
    }
    std::vector<uint8_t> bytes(shape.header.begin(), shape.header.end());
    for (size_t i = 0; i < file.records; ++i) {
        if (i == index) continue;
        const auto kept = RecordOf(file, shape, i);
        bytes.insert(bytes.end(), kept.begin(), kept.end());
    }
    return Replace(kQuickSaveFileName, bytes);
}

std::optional<std::string> MoveSaveFileAside() {
    const auto from = SaveFilePath(kSaveFileName, false);
    // No save folder: nothing to move.
    if (!from) return std::nullopt;
    // Tries SaveData_000 to SaveData_511 in turn; a name whose path cannot be formed or that
    // already exists is skipped.
    for (int n = 0; n <= 511; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "SAVE\\SaveData_%03d.SAV", n);
        const auto to = SaveFilePath(name, false);
        if (!to || HostExists(*to)) continue;
        // rename() would replace a file made in the meantime; link() refuses to, and the old name is
        // only removed once the new one holds the file.
        if (::link(from->c_str(), to->c_str()) == 0) {
            ::unlink(from->c_str());
        } else if (errno == EEXIST) {
            // Another file took this name between the check and the link, so the next number is
            // tried.
            continue;
        } else if (::rename(from->c_str(), to->c_str()) != 0) {
            // File systems without hard links (FAT and some network ones) can still rename.
            return std::nullopt;
        }
        // Returns the engine name, not the host path.
        return std::string(name);
    }
    return std::nullopt;
}

}  // namespace tsumugi
