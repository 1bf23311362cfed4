/*
 * Loads pictures by name into caller-given buffers. Single tries, in order, a PNG file, the EV and
 * ST masked archives, the EVB archive, a cache of packed blocks, a loose IAF file and finally a
 * substitute file. LoadComposite first consults the composite table and pastes the listed parts
 * over the base picture. The packed buffer is shared scratch for every read and unpack, so no
 * target may overlap it, and NoteTarget records which name the decode buffer holds. Problems go to
 * the reporter and the trace, and Reopen resets the archives, cache and memos.
 */
#include "gfx/PictureStore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "gfx/BmpImage.h"
#include "gfx/PictureCompose.h"
#include "gfx/PngPicture.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"

namespace tsumugi {

// Set by each LoadComposite to whether the base name is one of the window frame names; cleared by
// the constructor and ResetPictureStoreGlobals.
bool g_FollowsWindowAlpha = false;

void ResetPictureStoreGlobals() {
    g_FollowsWindowAlpha = false;
}

namespace {

// Matched exactly and case-sensitively against the part of the name after the last backslash.
constexpr std::array<std::string_view, 12> kWindowFrameNames = {
    "___MSGDLG512", "___MSGDLG", "WAKU00", "WAKU01", "WAKU10", "WAKU11",
    "WAKU20",       "WAKU21",    "WAKU_S", "BLOGWB", "BLOGWP", "WAKUB_BASE"};

// Animated backgrounds are large and shown once; caching them would flush everything else.
constexpr std::string_view kUncachedPrefix = "BGGAMETM";

// Only ASCII letters change; every other byte, Shift JIS bytes included, passes through unchanged.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares address ranges as half-open intervals; an empty span never overlaps anything.
bool Overlaps(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.empty() || b.empty()) return false;
    const auto a0 = reinterpret_cast<uintptr_t>(a.data()), b0 = reinterpret_cast<uintptr_t>(b.data());
    return a0 < b0 + b.size() && b0 < a0 + a.size();
}

// Clamps an offset difference to plus or minus 2^30 so that the conversion to int cannot wrap,
// even for extreme trailer offsets.
int ClampOffset(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30));
}

}  // namespace

std::string_view PictureBaseName(std::string_view name) {
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        // A Shift JIS lead byte skips its trail byte, so a trail byte equal to the backslash code
        // is not taken as a folder separator. Example: "CG\BG01" gives "BG01", and a name without
        // a backslash comes back whole.
        if (platform::IsSjisLeadByte(c)) {
            ++i;
        } else if (c == '\\') {
            start = i + 1;
        }
    }
    return name.substr(start);
}

bool IsWindowFrameName(std::string_view baseName) {
    return std::find(kWindowFrameNames.begin(), kWindowFrameNames.end(), baseName) != kWindowFrameNames.end();
}

const char* SubstituteFileFor(std::string_view baseName) {
    // Letters are compared case-insensitively; missing letters count as NUL, so an empty name gets
    // dummy.iaf.
    const char first = baseName.empty() ? '\0' : Upper(baseName[0]);
    const char second = baseName.size() > 1 ? Upper(baseName[1]) : '\0';
    const char third = baseName.size() > 2 ? Upper(baseName[2]) : '\0';
    // For example, "b01", "CHR" and "VST1" get sdummy.iaf, while "BG01" and "EV01" get dummy.iaf.
    const bool standing = (first == 'V' && second == 'S' && third == 'T') || first == 'C' || first == 'F' ||
                          (first == 'B' && second != 'G');
    return standing ? "sdummy.iaf" : "dummy.iaf";
}

const char* DescribePictureOrigin(PictureOrigin origin) {
    switch (origin) {
        case PictureOrigin::Empty:
            return "empty";
        case PictureOrigin::Png:
            return "png";
        case PictureOrigin::EvArchive:
            return "ev";
        case PictureOrigin::StArchive:
            return "st";
        case PictureOrigin::EvbArchive:
            return "evb";
        case PictureOrigin::Cache:
            return "cache";
        case PictureOrigin::LooseIaf:
            return "iaf";
        case PictureOrigin::Substitute:
            return "substitute";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

PictureStore::PictureStore(PictureFileOpener opener, std::function<void(const std::string&)> reporter)
    : m_open(std::move(opener)),
      m_decodeBuffer(kPictureBufferBytes),
      m_partBuffer(kPictureBufferBytes),
      m_packedBuffer(kPictureBufferBytes),
      m_reporter(std::move(reporter)) {
    // Without a reporter, problems are printed to standard error behind a "tsumugi:" prefix.
    if (!m_reporter) {
        m_reporter = [](const std::string& line) { std::fprintf(stderr, "tsumugi: %s\n", line.c_str()); };
    }
    g_FollowsWindowAlpha = false;
    Reopen();
}

void PictureStore::Reopen() {
    // Cached blocks, the composite table and the PNG memo all belong to the old files, so all of
    // them are dropped before reopening.
    m_st.Close();
    m_evb.Close();
    m_ev.Close();
    m_composites.Clear();
    m_cache.Clear();
    m_pngFile.clear();
    m_pngImage.width = m_pngImage.height = 0;
    InvalidateDecodeBuffer();
    // A missing archive is skipped silently; only a file that opens but whose directory fails to
    // load is reported.
    if (auto file = m_open("CG\\ST.CGF"); file && !m_st.Open(std::move(*file))) {
        Problem("CG\\ST.CGF", "the directory does not fit in the file; the archive is not used");
    }
    if (auto file = m_open("CG\\EVB.CGF"); file && !m_evb.Open(std::move(*file))) {
        Problem("CG\\EVB.CGF", "the directory does not fit in the file; the archive is not used");
    }
    // EVINFO.BIN fills the composite table; its Load returns a non-empty message when there is a
    // problem.
    if (auto file = m_open("CG\\EVINFO.BIN")) {
        if (const std::string problem = m_composites.Load(*file); !problem.empty())
            Problem("CG\\EVINFO.BIN", problem);
    }
    if (auto file = m_open("CG\\EV.CGF"); file && !m_ev.Open(std::move(*file))) {
        Problem("CG\\EV.CGF", "the directory does not fit in the file; the archive is not used");
    }
}

// The message stays readable until the next LoadComposite or LoadSingle clears it; the trace gets
// the name converted from Shift JIS to UTF-8.
void PictureStore::Problem(std::string_view name, const std::string& what) {
    m_lastProblem = "picture " + std::string(name) + ": " + what;
    if (m_reporter) m_reporter(m_lastProblem);
    platform::trace::Emit("warning", {{"what", what}, {"file", platform::SjisToUtf8(name)}});
}

bool PictureStore::OverlapsPacked(std::span<uint8_t> target) const {
    return Overlaps(target, m_packedBuffer);
}

std::span<const uint8_t> PictureStore::DecodedPicture() const {
    // Empty whenever NoteTarget or InvalidateDecodeBuffer has marked the decode buffer's contents
    // unknown.
    return std::span<const uint8_t>(m_decodeBuffer).first(m_decodedValid ? m_decodedSize : 0);
}

bool PictureStore::DecodeBufferHolds(std::string_view name) const {
    return m_decodedValid && m_decodedName == name;
}

void PictureStore::InvalidateDecodeBuffer() {
    m_decodedValid = false;
    m_decodedName.clear();
    m_decodedSize = 0;
}

void PictureStore::NoteTarget(std::span<uint8_t> target, std::string_view name, const PictureLoad& load) {
    // A target wholly outside the decode buffer leaves the record alone; a target that overlaps it
    // without starting at its front leaves it partly overwritten, so the record is dropped.
    if (!Overlaps(target, m_decodeBuffer)) return;
    if (target.data() != m_decodeBuffer.data()) {
        InvalidateDecodeBuffer();
        return;
    }
    // The record is set even for an empty load, using that load's size.
    m_decodedValid = true;
    m_decodedName = name;
    m_decodedSize = load.size;
}

PictureLoad PictureStore::LoadPicture(std::string_view name) {
    // Also keeps the trailer numbers of the last picture loaded this way.
    m_lastPictureName = name;
    const PictureLoad load = LoadComposite(name, m_decodeBuffer);
    m_pictureNumbers = load.numbers;
    return load;
}

PictureLoad PictureStore::LoadComposite(std::string_view name, std::span<uint8_t> target) {
    m_lastProblem.clear();
    // A remembered text-box picture name survives only while that same name is loaded again.
    if (m_textBoxPictureName != name) m_textBoxPictureName.clear();
    const std::string_view baseName = PictureBaseName(name);
    g_FollowsWindowAlpha = IsWindowFrameName(baseName);
    // Reads and unpacks go through the packed buffer, so an overlapping target would be
    // overwritten mid-load; such a target gets the empty picture instead.
    if (OverlapsPacked(target)) {
        Problem(name, "the target overlaps the packed buffer");
        return EmptyPicture(target);
    }
    // A name that is absent from the composite table loads as one picture.
    const CompositeEntry* entry = m_composites.Find(baseName);
    if (!entry) {
        const PictureLoad load = Single(name, target);
        NoteTarget(target, name, load);
        return load;
    }
    // Copy what the loads below need: they may not keep pointers into the table, but be plain about it.
    const std::string folder(name.substr(0, name.size() - baseName.size()));
    const CompositeEntry composite = *entry;
    // folder keeps the requested name's prefix, up to and including the last backslash, so the
    // base and its parts load from the same folder.
    const PictureLoad base = Single(folder + composite.base, target);
    if (!base.IsEmpty()) {
        std::span<uint8_t> partTarget = m_partBuffer;
        // Each part needs a buffer apart from the target, because composing reads the part while
        // writing the target. When the target overlaps the part buffer, the spare buffer is
        // allocated on first use and reused.
        if (Overlaps(target, m_partBuffer)) {
            if (m_spareBuffer.empty()) m_spareBuffer.Reset(kPictureBufferBytes);
            partTarget = m_spareBuffer;
        }
        for (int k = 0; k < composite.partCount; ++k) {
            const PictureLoad part = Single(folder + composite.parts[static_cast<size_t>(k)], partTarget);
            // A part that fails to load is skipped, and the remaining parts still compose.
            if (part.IsEmpty()) continue;
            // Parts are placed relative to the base's trailer offsets. For example, a base at
            // (100,50) and a part at (130,80) compose at (30,30).
            const int x = ClampOffset(int64_t{part.numbers.offsetX} - base.numbers.offsetX);
            const int y = ClampOffset(int64_t{part.numbers.offsetY} - base.numbers.offsetY);
            ComposePart(target.first(base.size), partTarget.first(part.size), x, y);
        }
    }
    // The result keeps the base's size and numbers, since the parts are drawn within it; an empty
    // base gets no parts.
    NoteTarget(target, name, base);
    return base;
}

PictureLoad PictureStore::LoadSingle(std::string_view name, std::span<uint8_t> target) {
    // Works like LoadComposite, but without the composite table, the window-frame flag or the
    // text-box name.
    m_lastProblem.clear();
    if (OverlapsPacked(target)) {
        Problem(name, "the target overlaps the packed buffer");
        return EmptyPicture(target);
    }
    const PictureLoad load = Single(name, target);
    NoteTarget(target, name, load);
    return load;
}

PictureLoad PictureStore::Single(std::string_view name, std::span<uint8_t> target) {
    const std::string_view baseName = PictureBaseName(name);
    // A PNG file of the same name wins over every archive, and once it exists its failure is
    // final: FromPng returns the empty picture rather than falling through.
    if (auto png = m_open(std::string(name) + ".PNG")) return FromPng(name, *png, target);

    // This lookup by the whole name serves the EVB and plain-cache steps; the masked archives do
    // their own lookups.
    const int cached = m_cache.Find(name);
    const std::pair<const MaskedArchive*, PictureOrigin> maskedArchives[] = {
        {&m_ev, PictureOrigin::EvArchive}, {&m_st, PictureOrigin::StArchive}};
    // EV is searched before ST, and the first archive holding the base name decides. If that load
    // fails, the uncached substitute is used without trying the other archive or a loose file.
    for (const auto& [archive, origin] : maskedArchives) {
        const int index = archive->Find(baseName);
        if (index < 0) continue;
        if (auto load = FromMaskedArchive(*archive, static_cast<size_t>(index), name, target, origin))
            return *load;
        return Substitute(name, baseName, target, false);
    }

    // EVB entries carry the .IAF extension. A block cached under the whole name is preferred over
    // reading the archive, and a fresh read is cached only when it succeeds.
    const int evbIndex = m_evb.Find(std::string(baseName) + ".IAF");
    if (evbIndex >= 0) {
        std::optional<PictureLoad> load;
        if (cached >= 0) {
            load = FromCache(cached, target);
        } else {
            const auto info = m_evb.ReadRecord(static_cast<size_t>(evbIndex), m_packedBuffer);
            load = FromIafRecord(info, target, PictureOrigin::EvbArchive);
            if (load) m_cache.Put(name, std::span(m_packedBuffer).first(info->BlockBytes()));
        }
        if (load) return *load;
        Problem(name, "damaged entry in CG\\EVB.CGF");
        return Substitute(name, baseName, target, false);
    }

    // Otherwise a block cached under the whole name is used before any loose file is looked for; a
    // damaged one falls to an uncached substitute.
    if (cached >= 0) {
        if (auto load = FromCache(cached, target)) return *load;
        return Substitute(name, baseName, target, false);
    }
    return LooseOrSubstitute(name, baseName, target);
}

std::optional<size_t> PictureStore::UnpackBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                                std::span<uint8_t> target) {
    return UnpackPictureBlock(packed, sizeWord, target);
}

std::optional<PictureLoad> PictureStore::FromCache(int index, std::span<uint8_t> target) {
    // Cache entries hold the packed block followed by its trailer. Take copies the entry into the
    // packed buffer, and an entry shorter than the trailer is rejected.
    const auto length = m_cache.Take(index, m_packedBuffer);
    if (!length || *length < kPictureTrailerBytes) return std::nullopt;
    const size_t packedSize = *length - kPictureTrailerBytes;
    const PictureTrailer trailer = ReadPictureTrailer(m_packedBuffer.data() + packedSize);
    const auto size = UnpackBlock(std::span(m_packedBuffer).first(packedSize), trailer.sizeWord, target);
    // The unpacked bytes must also parse as a picture, so a block that unpacks into something
    // unreadable counts as a failure.
    if (!size || !PictureView::Parse(target.first(*size))) return std::nullopt;
    return PictureLoad{static_cast<uint32_t>(*size), trailer.numbers, PictureOrigin::Cache};
}

std::optional<PictureLoad> PictureStore::FromIafRecord(const std::optional<PackedBlockInfo>& info,
                                                       std::span<uint8_t> target, PictureOrigin origin) {
    // info is empty when reading the record failed.
    if (!info) return std::nullopt;
    const auto size =
        UnpackBlock(std::span(m_packedBuffer).first(info->packedSize), info->trailer.sizeWord, target);
    if (!size || !PictureView::Parse(target.first(*size))) return std::nullopt;
    return PictureLoad{static_cast<uint32_t>(*size), info->trailer.numbers, origin};
}

std::optional<PictureLoad> PictureStore::FromMaskedArchive(const MaskedArchive& archive, size_t index,
                                                           std::string_view name, std::span<uint8_t> target,
                                                           PictureOrigin origin) {
    const char* archiveName = origin == PictureOrigin::EvArchive ? "CG\\EV.CGF" : "CG\\ST.CGF";
    // A name that points straight at a mask entry is refused, which sends Single to the
    // substitute.
    if (archive.IsMaskEntry(index)) {
        Problem(name, std::string("names a mask entry of ") + archiveName + ", not a picture");
        return std::nullopt;
    }
    // A picture with no mask entry before it takes entry 0 as its mask entry, read in the mask layout;
    // when entry 0 is a plain picture its block does not read as a mask and is reported as damaged below.
    const size_t maskIndex = archive.MaskEntryFor(index);

    // The colour image, cached under the whole name.
    size_t colourSize = 0;
    // The colour image lands at the front of target and the mask right after it, so together they
    // read as one picture, colour first.
    if (const int cached = m_cache.Find(name); cached >= 0) {
        const auto length = m_cache.Take(cached, m_packedBuffer);
        if (!length) return std::nullopt;
        const size_t packedSize = *length - kPictureTrailerBytes;
        const PictureTrailer trailer = ReadPictureTrailer(m_packedBuffer.data() + packedSize);
        const auto size = UnpackBlock(std::span(m_packedBuffer).first(packedSize), trailer.sizeWord, target);
        if (!size) return std::nullopt;
        colourSize = *size;
    } else {
        const auto info = archive.ReadColourBlock(index, m_packedBuffer);
        const auto size = info ? UnpackBlock(std::span(m_packedBuffer).first(info->packedSize),
                                             info->trailer.sizeWord, target)
                               : std::nullopt;
        if (!size) {
            Problem(name, std::string("damaged colour block in ") + archiveName);
            return std::nullopt;
        }
        colourSize = *size;
        // BlockBytes covers the packed bytes plus the trailer, which is the layout FromCache
        // expects.
        m_cache.Put(name, std::span(m_packedBuffer).first(info->BlockBytes()));
    }
    const auto colour = BmpImage::Parse(target.first(colourSize));
    // The declared file size must equal the unpacked size, because the mask is placed at exactly
    // that offset.
    if (!colour || colour->fileSize != colourSize) {
        Problem(name, std::string("the colour image's headers disagree with its bytes in ") + archiveName);
        return std::nullopt;
    }

    // The mask and the numbers, cached under the mask entry's own name.
    const std::string maskName(archive.NameAt(maskIndex));
    const std::span<uint8_t> maskTarget = target.subspan(colourSize);
    size_t maskSize = 0;
    // The returned numbers come from the mask block's trailer, not the colour block's.
    PictureNumbers numbers;
    // Masks are cached under the mask entry's own name, so pictures that share a mask entry share
    // one cache entry.
    if (const int cached = m_cache.Find(maskName); cached >= 0) {
        const auto length = m_cache.Take(cached, m_packedBuffer);
        if (!length) return std::nullopt;
        const size_t packedSize = *length - kPictureTrailerBytes;
        const PictureTrailer trailer = ReadPictureTrailer(m_packedBuffer.data() + packedSize);
        const auto size =
            UnpackBlock(std::span(m_packedBuffer).first(packedSize), trailer.sizeWord, maskTarget);
        if (!size) return std::nullopt;
        maskSize = *size;
        numbers = trailer.numbers;
    } else {
        const auto info = archive.ReadMaskBlock(maskIndex, m_packedBuffer);
        const auto size = info ? UnpackBlock(std::span(m_packedBuffer).first(info->packedSize),
                                             info->trailer.sizeWord, maskTarget)
                               : std::nullopt;
        if (!size) {
            Problem(name, "damaged mask block " + maskName + " in " + archiveName);
            return std::nullopt;
        }
        maskSize = *size;
        numbers = info->trailer.numbers;
        m_cache.Put(maskName, std::span(m_packedBuffer).first(info->BlockBytes()));
    }
    // The combined bytes must parse with a mask present; otherwise the pair does not match.
    const auto picture = PictureView::Parse(target.first(colourSize + maskSize));
    if (!picture || !picture->mask) {
        Problem(name, "the mask " + maskName + " does not match the picture in " + archiveName);
        return std::nullopt;
    }
    return PictureLoad{static_cast<uint32_t>(colourSize + maskSize), numbers, origin};
}

PictureLoad PictureStore::FromPng(std::string_view name, const ArchiveFile& file, std::span<uint8_t> target) {
    // A PNG has no trailer, so its numbers are fixed: zero offsets and the mask marker.
    const PictureNumbers numbers{0, 0, kMaskMarker, 0};
    std::string error = "larger than 4,194,304 bytes";
    // A file over kMaxPngFileBytes is not read at all; a smaller one is read into the packed
    // buffer.
    if (file.Size() <= kMaxPngFileBytes) {
        const auto bytes = std::span(m_packedBuffer).first(static_cast<size_t>(file.Size()));
        if (!file.ReadAt(0, bytes)) {
            error = "cannot be read";
        } else {
            // The same file again (an interface sheet cut into faces one by one) is not decoded again.
            // A failed decode leaves the image empty, so no stale file bytes can match.
            const bool same = m_pngImage.width > 0 && std::ranges::equal(bytes, m_pngFile);
            if (same || DecodePngInto(bytes, kMaxPngSide, m_pngImage, &error)) {
                if (!same) m_pngFile.assign(bytes.begin(), bytes.end());
                // WritePicture fails when the picture does not fit the target; the decoded image
                // stays memoised even then.
                if (auto size = WritePicture(m_pngImage, true, target))
                    return PictureLoad{static_cast<uint32_t>(*size), numbers, PictureOrigin::Png};
                error = "too large for the picture buffer";
            }
        }
    }
    // The problem is reported under the .PNG name, and the empty picture carries the same fixed
    // numbers.
    Problem(std::string(name) + ".PNG", error);
    PictureLoad empty = EmptyPicture(target);
    empty.numbers = numbers;
    return empty;
}

PictureLoad PictureStore::LooseOrSubstitute(std::string_view name, std::string_view baseName,
                                            std::span<uint8_t> target) {
    // The prefix test is case-sensitive; a name shorter than the prefix compares its whole text
    // and so is cacheable.
    const bool cacheable = baseName.substr(0, kUncachedPrefix.size()) != kUncachedPrefix;
    auto file = m_open(std::string(name) + ".IAF");
    // When no loose file exists, the substitute is cached under the requested name if cacheable,
    // so later loads of that name take it from the cache without looking for the IAF again.
    if (!file) return Substitute(name, baseName, target, cacheable);
    // A loose IAF file holds a single record, at offset 0.
    const auto info = ReadIafRecord(*file, 0, m_packedBuffer);
    if (auto load = FromIafRecord(info, target, PictureOrigin::LooseIaf)) {
        if (cacheable) m_cache.Put(name, std::span(m_packedBuffer).first(info->BlockBytes()));
        return *load;
    }
    Problem(std::string(name) + ".IAF", "damaged IAF file");
    // The substitute for a damaged file is not cached, so the file is tried again on the next
    // load.
    return Substitute(name, baseName, target, false);
}

PictureLoad PictureStore::Substitute(std::string_view name, std::string_view baseName,
                                     std::span<uint8_t> target, bool cacheUnderName) {
    const char* substitute = SubstituteFileFor(baseName);
    auto file = m_open(substitute);
    if (!file) {
        Problem(name, std::string("not found, and the substitute ") + substitute + " is missing");
        // Without a usable substitute, the target gets the empty picture and the problem is
        // reported under the requested name.
        return EmptyPicture(target);
    }
    const auto info = ReadIafRecord(*file, 0, m_packedBuffer);
    auto load = FromIafRecord(info, target, PictureOrigin::Substitute);
    if (!load) {
        Problem(name, std::string("not found, and the substitute ") + substitute + " is damaged");
        return EmptyPicture(target);
    }
    if (cacheUnderName) m_cache.Put(name, std::span(m_packedBuffer).first(info->BlockBytes()));
    return *load;
}

PictureLoad PictureStore::EmptyPicture(std::span<uint8_t> target) {
    PictureLoad load;
    load.numbers = PictureNumbers{0, 0, kMaskMarker, 0};
    // A target too small for the 1x1 picture is zeroed instead and gets size 0.
    if (target.size() < kEmptyPictureBytes) {
        std::fill(target.begin(), target.end(), uint8_t{0});
        return load;
    }
    // Otherwise the target gets a 1x1 picture whose single pixel is 0, written by the same
    // WritePicture call that the PNG path uses.
    ArgbImage transparent;
    transparent.width = 1;
    transparent.height = 1;
    transparent.pixels = {0};
    load.size = static_cast<uint32_t>(WritePicture(transparent, true, target).value_or(0));
    return load;
}

}  // namespace tsumugi
