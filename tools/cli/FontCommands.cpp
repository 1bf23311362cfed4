// mkfontcache and dumpfontcache: font cache files drawn by the engine's own glyph drawing, and their
// listing.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/FontCacheWriter.h"
#include "lib/HostFile.h"

namespace tsumugi::tool {
namespace {

// Builds and lists font cache files. RunMakeFontCache reads the character list (at most 1 << 20 =
// 1048576 bytes). It passes the list as text, together with the requested set, height, weight and
// filter flag, to BuildFontCache, then writes the bytes and prints the path. RunDumpFontCache
// reads a cache of up to 64 << 20 = 67108864 bytes and writes DescribeFontCache's listing to
// standard output. Each Define function binds CLI11 options, with range checks on the numbers,
// into a shared args struct whose fields the returned closure passes to its Run function.
struct MakeFontCacheArgs {
    // The options write straight into the request's fields, so RunMakeFontCache hands the request
    // over unchanged.
    FontCacheRequest request;
    std::string chars;
    std::string out;
};

int RunMakeFontCache(const MakeFontCacheArgs& args) {
    std::vector<uint8_t> chars;
    std::string error;
    // The character list is capped at 1 MiB.
    if (!ReadHostFile(args.chars, chars, error, 1 << 20)) return Fail("mkfontcache", error);
    std::vector<uint8_t> file;
    // The bytes are passed as a character view; BuildFontCache does all per-character work and
    // reports any failure through error.
    if (!BuildFontCache(args.request, {reinterpret_cast<const char*>(chars.data()), chars.size()}, file,
                        error)) {
        return Fail("mkfontcache", error);
    }
    if (!WriteHostFile(args.out, file, error)) return Fail("mkfontcache", error);
    // The confirmation is printed only after the file was written.
    std::printf("wrote %s\n", args.out.c_str());
    return 0;
}

struct DumpFontCacheArgs {
    std::string path;
    bool glyphs = false;
};

int RunDumpFontCache(const DumpFontCacheArgs& args) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The cache is capped at 64 MiB.
    if (!ReadHostFile(args.path, bytes, error, 64 << 20)) return Fail("dumpfontcache", error);
    // Only a failed write to standard output fails here; DescribeFontCache has no failure return,
    // so every file read produces a listing.
    return cmdline::WriteStdout(DescribeFontCache(bytes, args.glyphs))
               ? 0
               : Fail("dumpfontcache", "cannot write the output");
}

std::function<int()> DefineMakeFontCache(CLI::App& command) {
    auto args = std::make_shared<MakeFontCacheArgs>();
    // WholeNumber(0, 1) admits only the two sets, 0 and 1.
    command.add_option("SET", args->request.set, "0 the gothic message font, 1 the mincho one")
        ->required()
        ->transform(cmdline::WholeNumber(0, 1));
    // The height must be a whole number from 1 to 32.
    command.add_option("HEIGHT", args->request.height, "the cell height in pixels")
        ->required()
        ->transform(cmdline::WholeNumber(1, 32));
    command.add_option("CHARS.txt", args->chars, "the characters to draw (UTF-8)")->required();
    command.add_option("OUT.FNT", args->out, "the font cache file to write")->required();
    // Without --weight, the request keeps the weight it was constructed with.
    command.add_option("--weight", args->request.weight, "the font weight (default 400)")
        ->type_name("W")
        ->transform(cmdline::WholeNumber(0, 1000));
    // Without --filtered, the flag keeps the request's initial value.
    command.add_flag("--filtered", args->request.filtered, "draw the glyphs as widget text is drawn");
    return [args] { return RunMakeFontCache(*args); };
}

std::function<int()> DefineDumpFontCache(CLI::App& command) {
    auto args = std::make_shared<DumpFontCacheArgs>();
    command.add_flag("--glyphs", args->glyphs, "draw each glyph's cell below its line");
    command.add_option("IN.FNT", args->path, "a font cache file")->required();
    return [args] { return RunDumpFontCache(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mkfontcache", "draw a font cache file (FCASH00.FNT, FCASH01.FNT) from a character list",
    "Draws each character of CHARS.txt (UTF-8; line ends are ignored, a character listed twice\n"
    "is drawn once, at most 512) at the cell height HEIGHT (1..32) with the engine's glyph\n"
    "drawing and writes them as a font cache file with hit counts 0.  SET 0 is the gothic\n"
    "message font (FCASH00.FNT), SET 1 the mincho one (FCASH01.FNT).  Glyphs are drawn from\n"
    "the outline as story text is, or with --filtered as widget text is.  W is the font\n"
    "weight (default 400).  The faces are the installed ones (TSUMUGI_FONT_GOTHIC and\n"
    "TSUMUGI_FONT_MINCHO choose others).",
    "example: tsumugi-tool mkfontcache 0 24 kana.txt game/FCASH00.FNT", DefineMakeFontCache);

TSUMUGI_TOOL_COMMAND("dumpfontcache", "list the glyphs of a font cache file",
                     "Lists the records of a font cache file as the engine reads it: index, hit count, cell\n"
                     "height, code length, Shift-JIS bytes, the character and the bounding box of its ink.\n"
                     "A short file is reported; its unread part is read as zeros, as the engine does (a "
                     "cut-off bitmap draws blank).\n"
                     "With --glyphs each glyph's cell is drawn below its line.",
                     "example: tsumugi-tool dumpfontcache --glyphs game/FCASH00.FNT", DefineDumpFontCache);

}  // namespace tsumugi::tool
