// How costs grow with the size of the game: picture archives ("CG\EV.CGF" and "CG\ST.CGF") of 100,
// 1 000 and 10 000 pictures, voice archives of 1 000 and 50 000 clips.  Opening the archives (the
// picture store's part of start-up) grows with the directory it reads; one picture lookup, one picture
// load and one voice-clip lookup should not grow at all.  Beside the lookup: the same name found by a
// walk over the directory from the front, the cost every lookup would pay without the index.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gfx/ArgbImage.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/MaskedArchiveWriter.h"
#include "lib/VoiceArchiveWriter.h"
#include "sound/VoiceArchive.h"

namespace {

using tsumugi::ArchiveFile;
using tsumugi::PictureStore;

std::string NameOf(const char* prefix, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%05d", prefix, k);
    return name;
}

// An archive of `count` 16 × 16 pictures named PREFIX00000.., all sharing one mask.
std::vector<uint8_t> BuildArchive(const char* prefix, int count) {
    tsumugi::ArgbImage image{16, 16, std::vector<uint32_t>(256)};
    for (size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = 0xFF000000u | static_cast<uint32_t>(k * 0x010203u);
    const auto colour = tsumugi::tool::MakeColourBmp(image);
    const auto mask = tsumugi::tool::MakeMaskBmp(image);
    tsumugi::tool::MaskedArchiveWriter writer;
    std::string error;
    writer.AddMask(std::string(prefix) + "MASK", mask, {0, 0, 400, 0}, tsumugi::tool::PackMethod::Lzss,
                   error);
    for (int k = 0; k < count; ++k)
        writer.AddPicture(NameOf(prefix, k), colour, tsumugi::tool::PackMethod::Lzss, error);
    return writer.Build();
}

// The two archives written to a folder of their own, opened from there as the engine opens them.
struct Archives {
    std::filesystem::path ev;
    std::filesystem::path st;
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const Archives& ArchivesOf(int count) {
    static std::map<int, Archives> built;
    auto it = built.find(count);
    if (it == built.end()) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("tsumugi-archives-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        std::filesystem::create_directories(dir);
        Archives a{dir / "EV.CGF", dir / "ST.CGF"};
        WriteFile(a.ev, BuildArchive("EV", count));
        WriteFile(a.st, BuildArchive("ST", count));
        std::atexit([] {
            for (const auto& [n, archives] : built)
                std::filesystem::remove_all(archives.ev.parent_path());
        });
        it = built.emplace(count, std::move(a)).first;
    }
    return it->second;
}

tsumugi::PictureFileOpener OpenerOf(const Archives& a) {
    return [&a](std::string_view path) -> std::optional<ArchiveFile> {
        if (path == "CG\\EV.CGF") return ArchiveFile::OpenHost(a.ev.string());
        if (path == "CG\\ST.CGF") return ArchiveFile::OpenHost(a.st.string());
        return std::nullopt;
    };
}

void Quiet(const std::string&) {}

void BM_OpenArchives(benchmark::State& state) {
    const Archives& a = ArchivesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PictureStore store(OpenerOf(a), Quiet);
        benchmark::DoNotOptimize(store.EvArchive().Count());
    }
}
BENCHMARK(BM_OpenArchives)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PictureLookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PictureStore store(OpenerOf(ArchivesOf(count)), Quiet);
    const std::string last = NameOf("ST", count - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.StArchive().Find(last));
    if (store.StArchive().Find(last) != count) state.SkipWithError("the last picture was not found");
}
BENCHMARK(BM_PictureLookup)->Arg(100)->Arg(1000)->Arg(10000);

void BM_PictureLookupByWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PictureStore store(OpenerOf(ArchivesOf(count)), Quiet);
    const std::string last = NameOf("ST", count - 1);
    const auto& archive = store.StArchive();
    for (auto _ : state) {
        int found = -1;
        for (size_t i = 0; i < archive.Count() && found < 0; ++i)
            if (archive.NameAt(i) == last) found = static_cast<int>(i);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PictureLookupByWalk)->Arg(100)->Arg(1000)->Arg(10000);

// A different picture each time, round the last 64, so the packed cache does not answer every load.
void BM_PictureLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PictureStore store(OpenerOf(ArchivesOf(count)), Quiet);
    std::vector<std::string> names;
    for (int k = std::max(0, count - 64); k < count; ++k)
        names.push_back("CG\\" + NameOf("EV", k));
    size_t next = 0;
    for (auto _ : state) {
        const auto load = store.LoadPicture(names[next]);
        if (load.IsEmpty()) {
            state.SkipWithError("a picture did not load");
            break;
        }
        next = (next + 1) % names.size();
    }
}
BENCHMARK(BM_PictureLoad)->Arg(100)->Arg(1000)->Arg(10000);

void BM_VoiceClipLookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<uint8_t>> clips(static_cast<size_t>(count), std::vector<uint8_t>(48, 0x4F));
    std::string error;
    const auto built = tsumugi::tool::BuildVoiceArchive(clips, error);
    if (!built) {
        state.SkipWithError(("no voice archive: " + error).c_str());
        return;
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("tsumugi-voices-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".SUD");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(built->bytes.data()),
               static_cast<std::streamsize>(built->bytes.size()));
    tsumugi::VoiceArchive archive;
    if (!archive.Open(path.string(), error)) {
        state.SkipWithError(("the voice archive did not open: " + error).c_str());
        std::filesystem::remove(path);
        return;
    }
    const uint64_t last = built->offsets.back();
    for (auto _ : state)
        benchmark::DoNotOptimize(archive.ClipAt(last, error));
    std::filesystem::remove(path);
}
BENCHMARK(BM_VoiceClipLookup)->Arg(1000)->Arg(50000);

}  // namespace
