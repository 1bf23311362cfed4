/*
 * Stores and loads the saved-fights file, encoding entries to and decoding them from a fixed
 * little-endian layout and reading or replacing the whole file at once. ReadSavedFights checks
 * that the file is a regular file of bounded size, reads it and hands the bytes to
 * DecodeSavedFights. WriteSavedFights encodes the list and replaces the file through a durable
 * write, or removes the file for an empty list. RecordDigest gives the value entries are matched
 * to their records by.
 */
#include "battle/SavedFights.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/LittleEndian.h"
#include "save/DurableWrite.h"
#include "save/SaveFolder.h"

namespace tsumugi {
namespace {

constexpr std::array<uint8_t, 4> kSavedFightsMagic = {'B', 'T', 'L', 'S'};
constexpr uint32_t kSavedFightsVersion = 1;
constexpr size_t kHeaderBytes = 12;
// 12 + 210 × 292 = 61,332 bytes, the largest file the decoder can accept; anything larger is
// refused before a buffer is made.
constexpr size_t kMaxFileBytes = kHeaderBytes + kMaxSavedFights * kSavedFightBytes;

uint64_t Read64(const uint8_t* p) {
    // The low word comes first, matching the little-endian layout of the other fields.
    return static_cast<uint64_t>(le::Read32(p)) | static_cast<uint64_t>(le::Read32(p + 4)) << 32;
}

void Write64(uint8_t* p, uint64_t v) {
    le::Write32(p, static_cast<uint32_t>(v));
    le::Write32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace

uint64_t RecordDigest(std::span<const uint8_t> record) {
    // FNV-1a's 64-bit offset basis and prime; an empty record digests to the basis itself.
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t byte : record) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<uint8_t> EncodeSavedFights(const std::vector<SavedFight>& fights) {
    std::vector<uint8_t> bytes(kHeaderBytes + fights.size() * kSavedFightBytes);
    std::copy(kSavedFightsMagic.begin(), kSavedFightsMagic.end(), bytes.begin());
    le::Write32(bytes.data() + 4, kSavedFightsVersion);
    le::Write32(bytes.data() + 8, static_cast<uint32_t>(fights.size()));
    // Each entry holds the kind at 0, the slot at 4, the digest at 8, the screens at 16 and the
    // progress block at 20. The generator state follows at 88 and the pool from 92, 292 bytes in
    // all.
    uint8_t* p = bytes.data() + kHeaderBytes;
    for (const SavedFight& f : fights) {
        le::Write32(p, static_cast<uint32_t>(f.kind));
        le::Write32(p + 4, f.slot);
        Write64(p + 8, f.digest);
        le::Write32(p + 16, f.screens);
        std::copy(f.progress.begin(), f.progress.end(), p + 20);
        uint8_t* r = p + 20 + kBattleProgressBytes;
        le::Write32(r, f.random.generator);
        // Pool values are written as their unsigned bits and read back with ReadS32, so negative
        // values survive the round trip.
        for (size_t i = 0; i < f.random.pool.size(); ++i)
            le::Write32(r + 4 + 4 * i, static_cast<uint32_t>(f.random.pool[i]));
        p += kSavedFightBytes;
    }
    return bytes;
}

std::string DecodeSavedFights(std::span<const uint8_t> bytes, std::vector<SavedFight>& fights) {
    if (bytes.size() < kHeaderBytes)
        return "saved fights: the file is " + std::to_string(bytes.size()) + " bytes";
    if (!std::equal(kSavedFightsMagic.begin(), kSavedFightsMagic.end(), bytes.begin()))
        return "saved fights: the file does not start with BTLS";
    if (le::Read32(bytes.data() + 4) != kSavedFightsVersion)
        return "saved fights: version " + std::to_string(le::Read32(bytes.data() + 4)) + " is unknown";
    const uint32_t count = le::Read32(bytes.data() + 8);
    // The count is bounded before it is multiplied, so count × 292 cannot wrap for a huge header
    // value.
    if (count > kMaxSavedFights)
        return "saved fights: " + std::to_string(count) + " entries, more than " +
               std::to_string(kMaxSavedFights);
    if (bytes.size() != kHeaderBytes + count * kSavedFightBytes)
        return "saved fights: " + std::to_string(count) + " entries do not fill " +
               std::to_string(bytes.size()) + " bytes";
    // Entries are built in a separate vector and moved out only after all of them pass, so any
    // error leaves `fights` unchanged.
    std::vector<SavedFight> read(count);
    const uint8_t* p = bytes.data() + kHeaderBytes;
    for (uint32_t n = 0; n < count; ++n, p += kSavedFightBytes) {
        SavedFight& f = read[n];
        const uint32_t kind = le::Read32(p);
        if (kind > static_cast<uint32_t>(SavedFightKind::Quick))
            return "saved fights: entry " + std::to_string(n) + " has the unknown kind " +
                   std::to_string(kind);
        f.kind = static_cast<SavedFightKind>(kind);
        f.slot = le::Read32(p + 4);
        // Slot entries need a slot below 200; a quick-save entry must carry slot 0.
        if (f.slot >= (f.kind == SavedFightKind::Slot ? kSavedFightSlots : 1))
            return "saved fights: entry " + std::to_string(n) + " names slot " + std::to_string(f.slot);
        f.digest = Read64(p + 8);
        f.screens = le::Read32(p + 16);
        // The three marks are 1, 2 and 4, so any value above 7 has a bit that no mark names.
        if (f.screens > (FIGHT_GAUGE | FIGHT_GAUGE_SHOWN | FIGHT_PANEL))
            return "saved fights: entry " + std::to_string(n) + " has the screen marks " +
                   std::to_string(f.screens);
        std::copy(p + 20, p + 20 + kBattleProgressBytes, f.progress.begin());
        const uint8_t* r = p + 20 + kBattleProgressBytes;
        f.random.generator = le::Read32(r);
        for (size_t i = 0; i < f.random.pool.size(); ++i)
            f.random.pool[i] = le::ReadS32(r + 4 + 4 * i);
    }
    fights = std::move(read);
    return {};
}

SavedFightsRead ReadSavedFights() {
    SavedFightsRead read;
    const auto path = SaveFilePath(kSavedFightsFileName, false);
    // Without a save path there is nothing to read, and no problem is reported.
    if (!path) return read;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) {
        // A missing file is not a problem; every other open failure is.
        if (errno != ENOENT) read.problem = std::string("saved fights: ") + std::strerror(errno);
        return read;
    }
    struct stat st;
    std::vector<uint8_t> bytes;
    // Non-regular and oversized files are refused before reading; an empty regular file reaches
    // the decoder and fails its size check.
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        read.problem = "saved fights: the file is not a file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        read.problem = "saved fights: the file is " + std::to_string(st.st_size) + " bytes, too large";
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
        if (std::ferror(f) != 0 || got != bytes.size())
            read.problem = "saved fights: the file could not be read";
    }
    std::fclose(f);
    if (read.problem.empty()) read.problem = DecodeSavedFights(bytes, read.fights);
    return read;
}

std::string WriteSavedFights(const std::vector<SavedFight>& fights) {
    if (fights.empty()) {
        const auto path = SaveFilePath(kSavedFightsFileName, false);
        // A missing path or an already missing file counts as removed.
        if (!path || ::unlink(path->c_str()) == 0 || errno == ENOENT) return {};
        return std::string("saved fights: the file cannot be removed: ") + std::strerror(errno);
    }
    const auto path = SaveFilePath(kSavedFightsFileName, true);
    if (!path) return "saved fights: the save folder cannot be made";
    const std::vector<uint8_t> bytes = EncodeSavedFights(fights);
    // The durable write reports the step that failed and its errno, and both go into the problem
    // line.
    const DurableWriteResult written = ReplaceFileDurably(*path, bytes);
    if (!written.ok) return "saved fights: " + written.step + ": " + std::strerror(written.error);
    return {};
}

}  // namespace tsumugi
