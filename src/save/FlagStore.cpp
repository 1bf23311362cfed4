/*
 * Loads the two flag files into the engine's seen-picture, global and read-message flag arrays,
 * and writes them back. LoadFlagFiles first deletes temporary files left by interrupted writes,
 * then resets each array and fills it from its file, tracing whether the file was missing, read or
 * refused. It then assigns SaveDataFlags to g_SeenPicturesChanged. Both save functions go through
 * Write, which replaces the file with ReplaceFileDurably and traces the outcome with counts of set
 * flags.
 */
#include "save/FlagStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/GameDefinition.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "platform/FileSystem.h"
#include "platform/Trace.h"
#include "save/DurableWrite.h"
#include "save/FlagFiles.h"
#include "save/GlobalFlags.h"
#include "save/ReadFlags.h"
#include "save/SaveFolder.h"
#include "save/SeenPictures.h"

namespace tsumugi {
namespace {

// Trace names: the file name without the folder.
constexpr const char* kReadFlagTraceName = "f_mess.flg";
constexpr const char* kDataFlagTraceName = "f_data.flg";

// Uses the same clamp as ReadDataFlags, so the loaded flags, the counts and the saved image all
// cover the same number of picture bytes.
int PictureCount() {
    return std::clamp<int32_t>(g_EventPictureCount, 0, kSeenPictureRoom);
}

// Each stored flag byte keeps only its flag bit, so for loaded flags this is the number of flags
// set.
int CountSetBits(const uint8_t* bytes, size_t count) {
    int set = 0;
    for (size_t i = 0; i < count; ++i)
        set += std::popcount(bytes[i]);
    return set;
}

platform::trace::Fields DataCounts() {
    return {{"pictures", CountSetBits(g_SeenPictures.data(), static_cast<size_t>(PictureCount()))},
            {"global", CountSetBits(g_GlobalFlags.data(), g_GlobalFlags.size())}};
}

platform::trace::Fields ReadCounts() {
    return {{"messages", CountSetBits(g_ReadFlags.data(), g_ReadFlags.size())}};
}

// Reads one flag file whole; nullopt when it is missing.  A file larger than `limit` is cut to it, as
// the engine only ever reads that many bytes.
std::optional<std::vector<uint8_t>> ReadFlagFile(const char* engineName, size_t limit) {
    const auto path = SaveFilePath(engineName, false);
    if (!path) return std::nullopt;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return std::nullopt;
    // The buffer starts at `limit` bytes and shrinks to what fread returned, so a short file or a
    // read error yields fewer bytes rather than a failure.
    std::vector<uint8_t> bytes(limit);
    bytes.resize(std::fread(bytes.data(), 1, limit, f));
    std::fclose(f);
    return bytes;
}

void Write(const char* engineName, const char* traceName, std::span<const uint8_t> image,
           const platform::trace::Fields& counts) {
    const auto path = SaveFilePath(engineName, true);
    DurableWriteResult result;
    if (path) {
        result = ReplaceFileDurably(*path, image);
    } else {
        // A missing path still produces a "failed" trace, reported as EACCES at the "create" step.
        result.error = EACCES;
        result.step = "create";
    }
    platform::trace::Fields fields = {{"file", traceName}, {"op", result.ok ? "written" : "failed"}};
    fields["counts"] = counts;
    // For example "write: No space left on device" for a full disk.
    if (!result.ok) fields["error"] = result.step + ": " + std::strerror(result.error);
    platform::trace::Emit("flags", fields);
}

}  // namespace

void LoadFlagFiles() {
    if (const auto folder = SaveFolderPath(false)) {
        for (const std::string& name : RemoveInterruptedWrites(*folder))
            platform::trace::Emit("flags", {{"op", "recovered"}, {"removed", name}});
    }

    ResetSeenPictures();
    ResetGlobalFlags();
    const auto data = ReadFlagFile(kDataFlagFileName, kDataFlagFileBytes);
    if (!data) {
        platform::trace::Emit("flags", {{"file", kDataFlagTraceName}, {"op", "missing"}});
    } else {
        const DataFlags flags = ReadDataFlags(*data, PictureCount());
        // A refused file still gets copied, but ReadDataFlags then returns all-zero vectors, so
        // the reset state stands.
        std::copy(flags.pictures.begin(), flags.pictures.end(), g_SeenPictures.begin());
        std::copy(flags.global.begin(), flags.global.end(), g_GlobalFlags.begin());
        platform::trace::Fields fields = {{"file", kDataFlagTraceName},
                                          {"op", flags.plausible ? "read" : "refused"}};
        fields["counts"] = DataCounts();
        if (!flags.plausible) fields["why"] = "a long run of equal bytes: the file was damaged or edited";
        platform::trace::Emit("flags", fields);
    }
    // From here on, a change to the seen pictures saves the data flag file.
    g_SeenPicturesChanged = SaveDataFlags;

    ResetReadFlags();
    const auto read = ReadFlagFile(kReadFlagFileName, kReadFlagBytes);
    if (!read) {
        platform::trace::Emit("flags", {{"file", kReadFlagTraceName}, {"op", "missing"}});
    } else {
        // A short file keeps what it has; the messages past its end read as unread.
        std::copy(read->begin(), read->end(), g_ReadFlags.begin());
        platform::trace::Fields fields = {{"file", kReadFlagTraceName}, {"op", "read"}};
        fields["counts"] = ReadCounts();
        platform::trace::Emit("flags", fields);
    }
}

void SaveDataFlags() {
    const auto image =
        MakeDataFlagImage(std::span(g_SeenPictures.data(), static_cast<size_t>(PictureCount())),
                          g_GlobalFlags, [] { return static_cast<uint8_t>(Random(256)); });
    Write(kDataFlagFileName, kDataFlagTraceName, image, DataCounts());
}

void SaveReadFlags() {
    // When the game was started from disc and no save folder override is set, the read flags are
    // never written.
    if (g_StartedFromDisc && SaveFolderOverride().empty()) return;
    Write(kReadFlagFileName, kReadFlagTraceName, g_ReadFlags, ReadCounts());
}

}  // namespace tsumugi
