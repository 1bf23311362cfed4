// Loading an 800x600 background end to end through the picture store: from "CG\EV.CGF" (directory
// lookup, file read, LZSS and run-length unpacking, the shared mask) beside the same picture as a loose
// PNG (libpng decoding) in the same run, with the plain file read of the archive's bytes as the floor.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/ArgbImage.h"
#include "gfx/PictureStore.h"
#include "lib/BmpPicture.h"
#include "lib/MaskedArchiveWriter.h"
#include "lib/PngCodec.h"
#include "lib/SamplePicture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

tsumugi::ArgbImage Background() {
    const Bytes bgra = tsumugi::tool::MakeSamplePicture(800, 600, 11);
    tsumugi::ArgbImage image{800, 600, std::vector<uint32_t>(800 * 600)};
    std::memcpy(image.pixels.data(), bgra.data(), bgra.size());
    for (uint32_t& p : image.pixels)
        p |= 0xFF000000u;  // a background is opaque
    return image;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A game folder in a temporary directory holding the background twice: "BG01" in the archive and
// "BG02.PNG" loose.  The process works inside it, as the engine does.
class GameFolder {
  public:
    GameFolder() {
        m_dir = fs::temp_directory_path() / ("tsumugi-bench-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "CG");
        const tsumugi::ArgbImage image = Background();
        tsumugi::tool::MaskedArchiveWriter writer;
        std::string error;
        writer.AddMask("BG_M", tsumugi::tool::MakeMaskBmp(image), {0, 0, tsumugi::kMaskMarker, 0},
                       tsumugi::tool::PackMethod::Lzss, error);
        writer.AddPicture("BG01", tsumugi::tool::MakeColourBmp(image), tsumugi::tool::PackMethod::Lzss,
                          error);
        WriteFile(m_dir / "CG" / "EV.CGF", writer.Build());
        WriteFile(m_dir / "BG02.PNG", tsumugi::tool::EncodePng(image));
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    ~GameFolder() {
        fs::current_path(m_previous);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

  private:
    fs::path m_dir, m_previous;
};

GameFolder& Folder() {
    static GameFolder folder;
    return folder;
}

void Load(benchmark::State& state, const char* name, tsumugi::PictureOrigin expected) {
    Folder();
    tsumugi::PictureStore store(tsumugi::OpenGameFile, [](const std::string&) {});
    for (auto _ : state) {
        store.Cache().Clear();
        const tsumugi::PictureLoad load = store.LoadSingle(name, store.DecodeBuffer());
        if (load.origin != expected) {
            state.SkipWithError("the picture did not come from where the benchmark put it");
            break;
        }
        benchmark::DoNotOptimize(store.DecodeBuffer().data());
    }
}

void BM_LoadBackground_Archive(benchmark::State& state) {
    Load(state, "BG01", tsumugi::PictureOrigin::EvArchive);
}
BENCHMARK(BM_LoadBackground_Archive)->Unit(benchmark::kMillisecond);

void BM_LoadBackground_LoosePng(benchmark::State& state) {
    Load(state, "BG02", tsumugi::PictureOrigin::Png);
}
BENCHMARK(BM_LoadBackground_LoosePng)->Unit(benchmark::kMillisecond);

void BM_ReadArchiveBytesOnly(benchmark::State& state) {
    Folder();
    Bytes bytes(fs::file_size("CG/EV.CGF"));
    for (auto _ : state) {
        std::ifstream in("CG/EV.CGF", std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["archive_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadArchiveBytesOnly)->Unit(benchmark::kMillisecond);

// Both loads timed alternately in one benchmark so that the printed ratio compares like with like.
void BM_LoadBackground_Ratio(benchmark::State& state) {
    Folder();
    tsumugi::PictureStore store(tsumugi::OpenGameFile, [](const std::string&) {});
    using Clock = std::chrono::steady_clock;
    Clock::duration archive{}, png{};
    for (auto _ : state) {
        store.Cache().Clear();
        auto t0 = Clock::now();
        store.LoadSingle("BG01", store.DecodeBuffer());
        auto t1 = Clock::now();
        store.Cache().Clear();
        store.LoadSingle("BG02", store.DecodeBuffer());
        auto t2 = Clock::now();
        archive += t1 - t0;
        png += t2 - t1;
    }
    state.counters["png_over_archive"] =
        static_cast<double>(png.count()) / static_cast<double>(std::max<Clock::rep>(archive.count(), 1));
}
BENCHMARK(BM_LoadBackground_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
