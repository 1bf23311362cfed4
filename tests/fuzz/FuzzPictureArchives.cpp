// The picture archives through the whole picture store.  The first byte chooses which file the rest
// of the input is — 0 "CG\EV.CGF", 1 "CG\ST.CGF", 2 "CG\EVB.CGF", 3 "CG\EVINFO.BIN" — beside a small
// valid game folder (an EV archive, a composite table over it and the substitutes).  Every name of the
// directories and the composite table is loaded, composites included, and sheet parts are cut from
// each, so damaged directories, blocks and pictures all meet the code that reads them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/PictureSheet.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/CompositeTableWriter.h"
#include "lib/IafWriter.h"
#include "lib/MaskedArchiveWriter.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>, std::less<>>;

tsumugi::ArgbImage Picture(int width, int height, uint32_t seed) {
    tsumugi::ArgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = static_cast<uint32_t>((k + seed) * 0x01030507u) | ((k % 5) ? 0xFF000000u : 0u);
    return image;
}

// The fixed files: EV.CGF with pictures A (base), B and C (parts) at different offsets, a composite
// table over them, and the substitutes.
Files FixedFolder() {
    using namespace tsumugi;
    using namespace tsumugi::tool;
    Files files;
    std::string error;
    MaskedArchiveWriter ev;
    const ArgbImage a = Picture(24, 16, 1), b = Picture(10, 6, 2), c = Picture(40, 3, 3);
    ev.AddMask("A_M", MakeMaskBmp(a), {100, 200, 400, 0}, PackMethod::Lzss, error);
    ev.AddPicture("A", MakeColourBmp(a), PackMethod::Lzss, error);
    ev.AddMask("B_M", MakeMaskBmp(b), {95, 210, 400, 0}, PackMethod::RunLength, error);
    ev.AddPicture("B", MakeColourBmp(b), PackMethod::Stored, error);
    ev.AddMask("C_M", MakeMaskBmp(c), {110, 190, 400, 0}, PackMethod::Lzss, error);
    ev.AddPicture("C", MakeColourBmp(c), PackMethod::Lzss, error);
    files["CG\\EV.CGF"] = ev.Build();
    files["CG\\EVINFO.BIN"] = *MakeCompositeTable({{"AB", "A", {"B"}}, {"ABC", "A", {"B", "C", "B"}}}, error);
    files["dummy.iaf"] = *MakeIafRecord(MakeBmpPicture(Picture(4, 4, 4), true), {0, 0, 400, 0});
    files["sdummy.iaf"] = *MakeIafRecord(MakeBmpPicture(Picture(4, 4, 5), false), {0, 0, 0, 0});
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    if (size < 1) return 0;
    static const Files fixed = FixedFolder();
    static Files files;
    static PictureStore store(
        [](std::string_view path) -> std::optional<ArchiveFile> {
            const auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return ArchiveFile::FromBytes(it->second);
        },
        [](const std::string&) {});
    static const char* const kFileOfKind[] = {"CG\\EV.CGF", "CG\\ST.CGF", "CG\\EVB.CGF", "CG\\EVINFO.BIN"};

    files = fixed;
    files[kFileOfKind[data[0] % 4]] = std::vector<uint8_t>(data + 1, data + size);
    store.Reopen();

    std::vector<std::string> names;
    for (size_t i = 0; i < store.EvArchive().Count() && names.size() < 48; ++i)
        names.emplace_back(store.EvArchive().NameAt(i));
    for (size_t i = 0; i < store.StArchive().Count() && names.size() < 96; ++i)
        names.emplace_back(store.StArchive().NameAt(i));
    for (size_t i = 0; i < store.EvbArchive().Count() && names.size() < 144; ++i) {
        std::string name(store.EvbArchive().NameAt(i));
        if (name.size() > 4) name.resize(name.size() - 4);
        names.push_back(name);
    }
    for (size_t i = 0; i < store.Composites().Count() && names.size() < 192; ++i)
        names.push_back(store.Composites().At(i).name);

    PictureSheet sheet(store);
    for (const std::string& name : names) {
        const PictureLoad load = store.LoadPicture("CG\\" + name);
        if (load.size > kPictureBufferBytes) __builtin_trap();
        sheet.LoadPictureRect("CG\\" + name, -3, 2, 9, 7);
        const SheetRect rects[] = {{0, 0, 5, 2}, {-1, 3, 7, 1}};
        sheet.LoadPictureRects("CG\\" + name, rects);
    }
    // Twice, so that the second round is served from the cache.
    for (const std::string& name : names)
        store.LoadComposite("CG\\" + name, store.PartBuffer());
    return 0;
}
