// The picture store: turns a picture name (a path without extension, "CG\EV01") into an unpacked
// in-memory picture (BmpImage.h) plus its four picture numbers.  The renderer owns one; it opens the
// archives "CG\EV.CGF", "CG\ST.CGF", "CG\EVB.CGF" and the composite table "CG\EVINFO.BIN" when it is
// built, keeps their directories in memory and the three archives open, and holds the picture cache
// and the three work buffers (decode, part, packed) of 4 MiB each.
//
// Lookup of one picture (LoadSingle): a loose "NAME.PNG"; then "CG\EV.CGF" and "CG\ST.CGF" (colour and
// shared mask); then "CG\EVB.CGF"; then the cache; then a loose "NAME.IAF"; and when the name is found
// nowhere, the substitute "sdummy.iaf" or "dummy.iaf" chosen by the base name's first letters, cached
// under the requested name.  LoadComposite adds the composite table on top.
//
// Every file is untrusted: a damaged archive directory leaves that archive empty; a block or record
// whose sizes run past its file or buffer, a packed block that decodes short, or a picture whose BMP
// headers disagree with its bytes gives the substitute picture (not cached under the name); when the
// substitute is missing or damaged too the result is the empty picture.  A loose PNG that cannot be
// read, is larger than 4,194,304 bytes or larger than 1024 × 1024 also gives the empty picture (with
// the numbers of a PNG); the name is not looked for further.
//
// The empty picture: the target holds a valid 1 × 1 picture, colour black, mask 255 (fully
// transparent), kEmptyPictureBytes long, numbers (0, 0, 400, 0), and the result's IsEmpty() is true.
// The renderer should show nothing for it (clear the slot); code that uses it regardless stays safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ZeroedBuffer.h"
#include "gfx/ArchiveFile.h"
#include "gfx/ArgbImage.h"
#include "gfx/CompositeTable.h"
#include "gfx/IafArchive.h"
#include "gfx/MaskedArchive.h"
#include "gfx/PictureBlock.h"
#include "gfx/PictureCache.h"

namespace tsumugi {

// ---- Process-wide state owned by the picture store (reset by ResetPictureStoreGlobals) ----
// Set while a window-frame picture (IsWindowFrameName) is being loaded: its alpha 254 follows the
// player's window transparency when it becomes a texture.
extern bool g_FollowsWindowAlpha;
void ResetPictureStoreGlobals();

// The work buffers' size: 4 MiB (4,194,304 bytes) plus 128, so that the largest PNG picture
// (1024 × 1024: 4 MiB of colour and mask pixels and two 54-byte headers) fits.
constexpr size_t kPictureBufferBytes = 4194304 + 128;
// The empty picture's bytes: a 57-byte colour image and a 55-byte mask.
constexpr size_t kEmptyPictureBytes = 112;

// The part of a name after its last backslash (the whole name without one).  Shift-JIS aware: a
// backslash byte that is the second half of a double-byte character does not split.
std::string_view PictureBaseName(std::string_view name);
// One of the twelve window-frame pictures ("___MSGDLG512", "WAKU00", "BLOGWB", ...), exact case.
bool IsWindowFrameName(std::string_view baseName);
// "sdummy.iaf" for base names beginning (in any case) with "VST", "C", "F", or "B" not followed by
// "G"; "dummy.iaf" for all others.
const char* SubstituteFileFor(std::string_view baseName);

enum class PictureOrigin : uint8_t {
    Empty,
    Png,
    EvArchive,
    StArchive,
    EvbArchive,
    Cache,
    LooseIaf,
    Substitute
};
const char* DescribePictureOrigin(PictureOrigin origin);

struct PictureLoad {
    uint32_t size = 0;  // bytes of the picture at the front of the target (colour image and mask)
    PictureNumbers numbers;
    PictureOrigin origin = PictureOrigin::Empty;
    bool IsEmpty() const { return origin == PictureOrigin::Empty; }
};

class PictureStore {
  public:
    // Opens the archives and reads the composite table (a missing or damaged file leaves that one
    // empty) and starts with an empty cache.  Allocates the buffers once.  Problems go to `reporter`
    // (SetProblemReporter), one line each; without one, to stderr.
    explicit PictureStore(PictureFileOpener opener = OpenGameFile,
                          std::function<void(const std::string&)> reporter = nullptr);
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Closes the archives, opens them and the composite table again through the opener and empties
    // the cache, as construction does (for a game folder whose files changed: tools, fuzzing).
    void Reopen();

    // The renderer's LoadPicture: remembers the name, loads it with LoadComposite into the decode
    // buffer and keeps its numbers (Numbers()).
    PictureLoad LoadPicture(std::string_view name);
    // Composite table first, then LoadSingle; sets g_FollowsWindowAlpha.  `target` must not overlap the
    // packed buffer (the result is then the empty picture); it may be the part buffer.
    PictureLoad LoadComposite(std::string_view name, std::span<uint8_t> target);
    // The lookup of one picture (above) into `target`.  Same rule on `target`.
    PictureLoad LoadSingle(std::string_view name, std::span<uint8_t> target);

    // The work buffers, kPictureBufferBytes each.  The decode buffer receives LoadPicture; the part
    // buffer receives the parts of composites and LoadPictureRect's results; the packed buffer holds
    // packed data as read (a renderer must not keep anything in it across a load).
    std::span<uint8_t> DecodeBuffer() { return m_decodeBuffer; }
    std::span<uint8_t> PartBuffer() { return m_partBuffer; }
    std::span<uint8_t> PackedBuffer() { return m_packedBuffer; }

    // The result of the last LoadPicture: its numbers, its name and its bytes in the decode buffer.
    const PictureNumbers& Numbers() const { return m_pictureNumbers; }
    const std::string& LastPictureName() const { return m_lastPictureName; }
    std::span<const uint8_t> DecodedPicture() const;
    // Whether the decode buffer still holds the picture last loaded into it under `name`.  Code that
    // writes into the decode buffer for other purposes (glyph outlines) calls InvalidateDecodeBuffer.
    bool DecodeBufferHolds(std::string_view name) const;
    void InvalidateDecodeBuffer();

    // The text-box picture name that the message window remembers to avoid reloading; LoadComposite
    // clears it whenever it loads another name.
    const std::string& TextBoxPictureName() const { return m_textBoxPictureName; }
    void SetTextBoxPictureName(std::string name) { m_textBoxPictureName = std::move(name); }

    PictureCache& Cache() { return m_cache; }
    const MaskedArchive& EvArchive() const { return m_ev; }
    const MaskedArchive& StArchive() const { return m_st; }
    const IafArchive& EvbArchive() const { return m_evb; }
    const CompositeTable& Composites() const { return m_composites; }

    // What went wrong in the last load that met damaged data or a missing substitute ("" otherwise).
    const std::string& LastProblem() const { return m_lastProblem; }
    // Where problems are reported as they happen; the default writes one line to stderr.
    void SetProblemReporter(std::function<void(const std::string&)> reporter) {
        m_reporter = std::move(reporter);
    }

  private:
    PictureLoad Single(std::string_view name, std::span<uint8_t> target);
    std::optional<PictureLoad> FromMaskedArchive(const MaskedArchive& archive, size_t index,
                                                 std::string_view name, std::span<uint8_t> target,
                                                 PictureOrigin origin);
    std::optional<PictureLoad> FromCache(int index, std::span<uint8_t> target);
    std::optional<PictureLoad> FromIafRecord(const std::optional<PackedBlockInfo>& info,
                                             std::span<uint8_t> target, PictureOrigin origin);
    PictureLoad FromPng(std::string_view name, const ArchiveFile& file, std::span<uint8_t> target);
    PictureLoad LooseOrSubstitute(std::string_view name, std::string_view baseName,
                                  std::span<uint8_t> target);
    PictureLoad Substitute(std::string_view name, std::string_view baseName, std::span<uint8_t> target,
                           bool cacheUnderName);
    PictureLoad EmptyPicture(std::span<uint8_t> target);
    std::optional<size_t> UnpackBlock(std::span<const uint8_t> packed, uint32_t sizeWord,
                                      std::span<uint8_t> target);
    void Problem(std::string_view name, const std::string& what);
    void NoteTarget(std::span<uint8_t> target, std::string_view name, const PictureLoad& load);
    bool OverlapsPacked(std::span<uint8_t> target) const;

    PictureFileOpener m_open;
    MaskedArchive m_ev;
    MaskedArchive m_st;
    IafArchive m_evb;
    CompositeTable m_composites;
    PictureCache m_cache;

    ZeroedBuffer<uint8_t> m_decodeBuffer;
    ZeroedBuffer<uint8_t> m_partBuffer;
    ZeroedBuffer<uint8_t> m_packedBuffer;
    ZeroedBuffer<uint8_t> m_spareBuffer;  // parts of a composite loaded into the part buffer itself
    // The last loose PNG decoded: its file bytes and its pixels, kept for the next load of the same file
    // and as the memory the next one is decoded into.
    std::vector<uint8_t> m_pngFile;
    ArgbImage m_pngImage;

    PictureNumbers m_pictureNumbers;
    std::string m_lastPictureName;
    std::string m_decodedName;  // what the decode buffer holds, "" when unknown
    size_t m_decodedSize = 0;
    bool m_decodedValid = false;
    std::string m_textBoxPictureName;
    std::string m_lastProblem;
    std::function<void(const std::string&)> m_reporter;
};

}  // namespace tsumugi
