// mkfontcache and dumpfontcache: font cache files drawn by the engine's own glyph drawing, and their
// listing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/FontCacheWriter.h"
#include "lib/HostFile.h"

namespace tsumugi::tool {
namespace {

bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

int RunMakeFontCache(const std::vector<std::string>& args) {
    FontCacheRequest request;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--weight" && i + 1 < args.size()) {
            if (!ParseInt(args[++i], request.weight) || request.weight < 0 || request.weight > 1000) {
                return Fail("mkfontcache", "the weight must be a number within 0..1000");
            }
        } else if (args[i] == "--filtered") {
            request.filtered = true;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return Fail("mkfontcache", "unknown option '" + args[i] + "' (see --help)");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 4)
        return Fail("mkfontcache", "expected SET HEIGHT CHARS.txt OUT.FNT (see --help)");
    if (!ParseInt(positional[0], request.set)) return Fail("mkfontcache", "the set must be 0 or 1");
    if (!ParseInt(positional[1], request.height)) return Fail("mkfontcache", "the height must be a number");
    std::vector<uint8_t> chars;
    std::string error;
    if (!ReadHostFile(positional[2], chars, error, 1 << 20)) return Fail("mkfontcache", error);
    std::vector<uint8_t> file;
    if (!BuildFontCache(request, {reinterpret_cast<const char*>(chars.data()), chars.size()}, file, error)) {
        return Fail("mkfontcache", error);
    }
    if (!WriteHostFile(positional[3], file, error)) return Fail("mkfontcache", error);
    std::printf("wrote %s\n", positional[3].c_str());
    return 0;
}

int RunDumpFontCache(const std::vector<std::string>& args) {
    bool glyphs = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--glyphs") {
            glyphs = true;
        } else if (path.empty() && !a.empty() && a[0] != '-') {
            path = a;
        } else {
            return Fail("dumpfontcache", "unexpected argument '" + a + "' (see --help)");
        }
    }
    if (path.empty()) return Fail("dumpfontcache", "the cache file is missing (see --help)");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHostFile(path, bytes, error, 64 << 20)) return Fail("dumpfontcache", error);
    std::fputs(DescribeFontCache(bytes, glyphs).c_str(), stdout);
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mkfontcache", "draw a font cache file (FCASH00.FNT, FCASH01.FNT) from a character list",
    "usage: tsumugi-tool mkfontcache SET HEIGHT CHARS.txt OUT.FNT [--weight W] [--filtered]\n"
    "\n"
    "Draws each character of CHARS.txt (UTF-8; line ends are ignored, a character listed twice\n"
    "is drawn once, at most 512) at the cell height HEIGHT (1..32) with the engine's glyph\n"
    "drawing and writes them as a font cache file with hit counts 0.  SET 0 is the gothic\n"
    "message font (FCASH00.FNT), SET 1 the mincho one (FCASH01.FNT).  Glyphs are drawn from\n"
    "the outline as story text is, or with --filtered as widget text is.  W is the font\n"
    "weight (default 400).  The faces are the installed ones (TSUMUGI_FONT_GOTHIC and\n"
    "TSUMUGI_FONT_MINCHO choose others).\n"
    "\n"
    "example: tsumugi-tool mkfontcache 0 24 kana.txt game/FCASH00.FNT",
    RunMakeFontCache);

TSUMUGI_TOOL_COMMAND("dumpfontcache", "list the glyphs of a font cache file",
                     "usage: tsumugi-tool dumpfontcache [--glyphs] IN.FNT\n"
                     "\n"
                     "Lists the records of a font cache file as the engine reads it: index, hit count, cell\n"
                     "height, code length, Shift-JIS bytes, the character and the bounding box of its ink.\n"
                     "A short file is reported, and its records without a whole bitmap are read as empty.\n"
                     "With --glyphs each glyph's cell is drawn below its line.\n"
                     "\n"
                     "example: tsumugi-tool dumpfontcache --glyphs game/FCASH00.FNT",
                     RunDumpFontCache);

}  // namespace tsumugi::tool
