// `mkpic`, `topng` and `mksample`: single pictures — a PNG (or any picture file) made into an IAF
// record, an in-memory BMP picture or a DDS image; any picture file back to a PNG with alpha; and
// procedural sample pictures to start from.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "gfx/DdsImage.h"
#include "lib/BmpPicture.h"
#include "lib/HostFile.h"
#include "lib/IafWriter.h"
#include "lib/PictureFile.h"
#include "lib/PngCodec.h"
#include "lib/SamplePicture.h"

namespace tsumugi::tool {
namespace {

bool ParseInt(const std::string& text, int& out, int lo, int hi) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

std::string LowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

int RunMkpic(const std::vector<std::string>& args) {
    const char* cmd = "mkpic";
    PackMethod method = PackMethod::Lzss;
    PictureNumbers numbers{0, 0, kMaskMarker, 0};
    bool opaque = false, grey = false, offsetGiven = false, methodGiven = false;
    int kind = 0;
    std::string format;
    std::vector<std::string> paths;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        auto value = [&](int index) -> const std::string* {
            return k + index < args.size() ? &args[k + index] : nullptr;
        };
        if (a == "--method") {
            const std::string* v = value(1);
            const auto parsed = v ? ParsePackMethod(*v) : std::nullopt;
            if (!parsed) return Fail(cmd, "--method needs lzss, rle or stored");
            method = *parsed;
            methodGiven = true;
            ++k;
        } else if (a == "--offset") {
            if (!value(2) || !ParseInt(*value(1), numbers.offsetX, -65536, 65536) ||
                !ParseInt(*value(2), numbers.offsetY, -65536, 65536)) {
                return Fail(cmd, "--offset needs two whole numbers X Y");
            }
            offsetGiven = true;
            k += 2;
        } else if (a == "--extra") {
            if (!value(1) || !ParseInt(*value(1), numbers.extra, INT32_MIN, INT32_MAX)) {
                return Fail(cmd, "--extra needs a whole number");
            }
            ++k;
        } else if (a == "--kind") {
            if (!value(1) || !ParseInt(*value(1), kind, 0, 255))
                return Fail(cmd, "--kind needs a number 0..255");
            ++k;
        } else if (a == "--format") {
            if (!value(1) || (*value(1) != "iaf" && *value(1) != "bmp" && *value(1) != "dds")) {
                return Fail(cmd, "--format needs iaf, bmp or dds");
            }
            format = *value(1);
            ++k;
        } else if (a == "--opaque") {
            opaque = true;
        } else if (a == "--grey") {
            grey = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Fail(cmd, "unknown option " + a + " (see tsumugi-tool mkpic --help)");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return Fail(cmd, "expected IN and OUT (see tsumugi-tool mkpic --help)");
    if (format.empty())
        format = LowerExtension(paths[1]) == "dds"   ? "dds"
                 : LowerExtension(paths[1]) == "bmp" ? "bmp"
                                                     : "iaf";
    if (format == "dds" && (grey || opaque || offsetGiven || methodGiven)) {
        return Fail(cmd, "a DDS image has no mask choice, offsets or packing; drop those options");
    }

    std::string error;
    auto input = ReadPictureFile(paths[0], error);
    if (!input) return Fail(cmd, error);
    std::vector<uint8_t> out;
    if (format == "dds") {
        out = MakeDds(input->image);
    } else {
        const std::vector<uint8_t> picture =
            grey ? MakeGreyBmp(input->image) : MakeBmpPicture(input->image, !opaque);
        if (grey || opaque) numbers.maskMarker = 0;
        if (format == "bmp") {
            out = picture;
        } else {
            auto record = MakeIafRecord(picture, numbers, method, static_cast<uint8_t>(kind));
            if (!record) return Fail(cmd, "the picture is too large for a size word");
            out = std::move(*record);
        }
    }
    if (out.empty()) return Fail(cmd, "the picture is empty");
    if (!WriteHostFile(paths[1], out, error)) return Fail(cmd, error);
    std::printf("%s: %dx%d %s, %zu bytes\n", paths[1].c_str(), input->image.width, input->image.height,
                format == "dds" ? "DDS image"
                : grey          ? "grey picture"
                : opaque        ? "picture without mask"
                                : "picture with mask",
                out.size());
    return 0;
}

int RunTopng(const std::vector<std::string>& args) {
    const char* cmd = "topng";
    if (args.size() != 2 || args[0].rfind("-", 0) == 0 || args[1].rfind("-", 0) == 0) {
        return Fail(cmd, "expected PICTURE and OUT.png (see tsumugi-tool topng --help)");
    }
    std::string error;
    auto input = ReadPictureFile(args[0], error);
    if (!input) return Fail(cmd, error);
    const std::vector<uint8_t> png = EncodePng(input->image);
    if (png.empty()) return Fail(cmd, "cannot encode the picture as PNG");
    if (!WriteHostFile(args[1], png, error)) return Fail(cmd, error);
    std::printf("%s: %dx%d from a %s%s", args[1].c_str(), input->image.width, input->image.height,
                PictureFileKindName(input->kind), input->hasMask ? " with alpha" : "");
    if (input->numbers) {
        std::printf(", numbers %d %d %d %d", input->numbers->offsetX, input->numbers->offsetY,
                    input->numbers->maskMarker, input->numbers->extra);
    }
    std::printf("\n");
    return 0;
}

int RunMksample(const std::vector<std::string>& args) {
    const char* cmd = "mksample";
    int seed = 1;
    bool alpha = false;
    std::vector<std::string> positional;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--seed") {
            if (k + 1 >= args.size() || !ParseInt(args[k + 1], seed, 0, INT32_MAX))
                return Fail(cmd, "--seed needs a number");
            ++k;
        } else if (args[k] == "--alpha") {
            alpha = true;
        } else if (args[k].size() > 1 && args[k][0] == '-') {
            return Fail(cmd, "unknown option " + args[k] + " (see tsumugi-tool mksample --help)");
        } else {
            positional.push_back(args[k]);
        }
    }
    int width = 0, height = 0;
    if (positional.size() != 3 || !ParseInt(positional[0], width, 1, 4096) ||
        !ParseInt(positional[1], height, 1, 4096)) {
        return Fail(cmd, "expected W H OUT.png with sides from 1 to 4096 (see tsumugi-tool mksample --help)");
    }
    ArgbImage image =
        ArgbFromBgra(width, height, MakeSamplePicture(width, height, static_cast<uint32_t>(seed)));
    if (alpha) {
        // An upright oval, opaque inside and fading out over a few pixels at its edge.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
                const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
                const double d = std::sqrt(dx * dx + dy * dy);
                const double edge = 6.0 / std::max(width, height);
                const double a = d < 1.0 - edge ? 1.0 : d > 1.0 ? 0.0 : (1.0 - d) / edge;
                uint32_t& p =
                    image
                        .pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                p = (p & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(a * 255.0)) << 24);
            }
        }
    }
    std::string error;
    if (!WriteHostFile(positional[2], EncodePng(image), error)) return Fail(cmd, error);
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkpic", "make a picture file (IAF record, in-memory BMP picture or DDS) from a PNG",
                     "usage: tsumugi-tool mkpic [options] IN OUT\n"
                     "\n"
                     "Reads IN (a PNG, or any picture file topng reads) and writes OUT as:\n"
                     "  an IAF record (default): kind byte, packed size, the packed in-memory picture,\n"
                     "     the four picture numbers and the size word — a loose NAME.IAF file;\n"
                     "  an in-memory BMP picture (OUT ending in .bmp, or --format bmp): the 24-bit colour\n"
                     "     image followed by the 8-bit mask (255 - alpha), unpacked;\n"
                     "  a DDS image (OUT ending in .dds, or --format dds): 32-bit with alpha.\n"
                     "\n"
                     "options:\n"
                     "  --method lzss|rle|stored  packing of the IAF record (default lzss)\n"
                     "  --offset X Y              the picture's screen offsets (numbers 0 and 1)\n"
                     "  --extra N                 the fourth picture number (default 0)\n"
                     "  --opaque                  no mask (a background); the mask marker is 0, else 400\n"
                     "  --grey                    an 8-bit grey picture with palette (mask-wipe pictures)\n"
                     "  --kind K                  the IAF kind byte (0..255, not read by the engine)\n"
                     "  --format iaf|bmp|dds      the output form regardless of OUT's extension\n"
                     "\n"
                     "example: tsumugi-tool mkpic --method rle --offset 120 40 girl.png CG/ST_GIRL.IAF",
                     RunMkpic);

TSUMUGI_TOOL_COMMAND("topng", "write any picture file (IAF, DDS, in-memory BMP picture, PNG) as a PNG",
                     "usage: tsumugi-tool topng PICTURE OUT.png\n"
                     "\n"
                     "Reads PICTURE — an IAF record, a DDS image, an in-memory BMP picture (colour image\n"
                     "and optional mask) or a PNG, recognised by its first bytes — and writes it as an RGBA\n"
                     "PNG whose alpha is 255 minus the mask (opaque without a mask).  An IAF record's\n"
                     "picture numbers are printed.\n"
                     "\n"
                     "example: tsumugi-tool topng CG/BG01.IAF bg01.png",
                     RunTopng);

TSUMUGI_TOOL_COMMAND("mksample", "write a procedural sample picture as a PNG (fixtures, demo pictures)",
                     "usage: tsumugi-tool mksample [--seed N] [--alpha] W H OUT.png\n"
                     "\n"
                     "Writes a W x H picture of gradients, flat shapes and a patch of fine noise (the same\n"
                     "seed always gives the same picture).  --alpha makes it an upright oval with a soft\n"
                     "edge on a transparent ground, like a standing character.\n"
                     "\n"
                     "example: tsumugi-tool mksample --alpha --seed 7 320 480 girl.png",
                     RunMksample);

}  // namespace tsumugi::tool
