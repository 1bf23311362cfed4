// `mkpic`, `topng` and `mksample`: single pictures — a PNG (or any picture file) made into an IAF
// record, an in-memory BMP picture or a DDS image; any picture file back to a PNG with alpha; and
// procedural sample pictures to start from.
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

// Makes and converts single picture files. RunMkpic reads any picture ReadPictureFile accepts.
// Based on --format, or else OUT's extension, it writes a DDS image, an in-memory BMP picture
// (grey with a palette, or colour with or without a mask), or that BMP wrapped in an IAF record
// with four picture numbers. RunTopng reads any such picture and writes it as a PNG, printing its
// size, kind and any picture numbers. RunMksample writes a seeded procedural picture, optionally
// with an oval alpha. Each Define function binds CLI11 options into a shared args struct;
// MkpicArgs also keeps two option handles so RunMkpic can tell whether those options were given.
std::string LowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory name. For example, "out.d/pic" has no
    // extension and returns "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // Only ASCII capitals are lowered, so "PIC.DDS" gives "dds".
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

struct MkpicArgs {
    std::string in;
    std::string out;
    std::string method = "lzss";
    std::pair<int, int> offset{0, 0};
    int extra = 0;
    int kind = 0;
    std::string format;
    bool opaque = false;
    bool grey = false;
    // These handles are filled by DefineMkpic. Their count() tells whether the user gave the
    // option at all, which the default value alone cannot show.
    CLI::Option* methodOption = nullptr;
    CLI::Option* offsetOption = nullptr;
};

int RunMkpic(const MkpicArgs& args) {
    const char* cmd = "mkpic";
    const PackMethod method = *ParsePackMethod(args.method);
    // The numbers are the X and Y offsets, the mask marker and the extra number, in that order.
    PictureNumbers numbers{args.offset.first, args.offset.second, kMaskMarker, args.extra};
    const bool opaque = args.opaque, grey = args.grey;
    std::string format = args.format;
    // Any extension other than dds or bmp, or none at all, selects the IAF record.
    if (format.empty())
        format = LowerExtension(args.out) == "dds"   ? "dds"
                 : LowerExtension(args.out) == "bmp" ? "bmp"
                                                     : "iaf";
    if (format == "dds" &&
        (grey || opaque || args.offsetOption->count() > 0 || args.methodOption->count() > 0)) {
        return Fail(cmd, "a DDS image has no mask choice, offsets or packing; drop those options");
    }

    std::string error;
    auto input = ReadPictureFile(args.in, error);
    if (!input) return Fail(cmd, error);
    std::vector<uint8_t> out;
    if (format == "dds") {
        out = MakeDds(input->image);
    } else {
        // grey takes precedence over opaque; the second argument of MakeBmpPicture asks for a mask
        // unless --opaque was given.
        const std::vector<uint8_t> picture =
            grey ? MakeGreyBmp(input->image) : MakeBmpPicture(input->image, !opaque);
        // Only a colour picture with a mask keeps kMaskMarker; grey and opaque pictures carry 0.
        if (grey || opaque) numbers.maskMarker = 0;
        if (format == "bmp") {
            out = picture;
        } else {
            // The --kind range of 0 to 255 makes the uint8_t cast exact.
            auto record = MakeIafRecord(picture, numbers, method, static_cast<uint8_t>(args.kind));
            // MakeIafRecord gives nothing when the packed picture's length does not fit the size
            // word.
            if (!record) return Fail(cmd, "the picture is too large for a size word");
            out = std::move(*record);
        }
    }
    // This check covers all three formats: DDS, BMP and IAF.
    if (out.empty()) return Fail(cmd, "the picture is empty");
    if (!WriteHostFile(args.out, out, error)) return Fail(cmd, error);
    // The label is chosen in the same order as above, so grey wins when both --grey and --opaque
    // are given.
    std::printf("%s: %dx%d %s, %zu bytes\n", args.out.c_str(), input->image.width, input->image.height,
                format == "dds" ? "DDS image"
                : grey          ? "grey picture"
                : opaque        ? "picture without mask"
                                : "picture with mask",
                out.size());
    return 0;
}

struct TopngArgs {
    std::string picture;
    std::string out;
};

int RunTopng(const TopngArgs& args) {
    const char* cmd = "topng";
    std::string error;
    auto input = ReadPictureFile(args.picture, error);
    if (!input) return Fail(cmd, error);
    // EncodePng signals failure with an empty result.
    const std::vector<uint8_t> png = EncodePng(input->image);
    if (png.empty()) return Fail(cmd, "cannot encode the picture as PNG");
    if (!WriteHostFile(args.out, png, error)) return Fail(cmd, error);
    std::printf("%s: %dx%d from a %s%s", args.out.c_str(), input->image.width, input->image.height,
                PictureFileKindName(input->kind), input->hasMask ? " with alpha" : "");
    // The four numbers are printed only when the reader supplied them.
    if (input->numbers) {
        std::printf(", numbers %d %d %d %d", input->numbers->offsetX, input->numbers->offsetY,
                    input->numbers->maskMarker, input->numbers->extra);
    }
    std::printf("\n");
    return 0;
}

struct MksampleArgs {
    int seed = 1;
    bool alpha = false;
    int width = 0;
    int height = 0;
    std::string out;
};

int RunMksample(const MksampleArgs& args) {
    const char* cmd = "mksample";
    const int width = args.width, height = args.height;
    // The seed's range of 0 to INT32_MAX keeps it unchanged when cast to uint32_t.
    ArgbImage image =
        ArgbFromBgra(width, height, MakeSamplePicture(width, height, static_cast<uint32_t>(args.seed)));
    if (args.alpha) {
        // An upright oval, opaque inside and fading out over a few pixels at its edge.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // dx and dy measure each pixel centre against the half-size, so d = 1 is an oval
                // touching all four picture edges.
                const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
                const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
                const double d = std::sqrt(dx * dx + dy * dy);
                // The fade band is 6 pixels of the longer side, in half-size units. For 320x480,
                // edge = 6/480 = 0.0125, which is 3 pixels along the height and 2 across the
                // width.
                const double edge = 6.0 / std::max(width, height);
                // Alpha is 1 inside 1 - edge, 0 beyond 1, and linear between. For example, d =
                // 0.99375 with edge 0.0125 gives a = 0.5, which lround turns into 128.
                const double a = d < 1.0 - edge ? 1.0 : d > 1.0 ? 0.0 : (1.0 - d) / edge;
                uint32_t& p =
                    image
                        .pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                // The low 24 colour bits are kept and only the top byte is replaced with the
                // alpha.
                p = (p & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(a * 255.0)) << 24);
            }
        }
    }
    std::string error;
    if (!WriteHostFile(args.out, EncodePng(image), error)) return Fail(cmd, error);
    return 0;
}

std::function<int()> DefineMkpic(CLI::App& command) {
    auto args = std::make_shared<MkpicArgs>();
    command.add_option("IN", args->in, "a PNG, or any picture file topng reads")->required();
    command.add_option("OUT", args->out, "the picture file to write")->required();
    // The handle is kept so RunMkpic can refuse an explicit --method for DDS output.
    args->methodOption = AddMethodOption(command, args->method, "packing of the IAF record (default lzss)");
    args->offsetOption =
        command.add_option("--offset", args->offset, "the picture's screen offsets (numbers 0 and 1)")
            ->type_name("X Y")
            ->transform(cmdline::WholeNumber(-65536, 65536));
    command.add_option("--extra", args->extra, "the fourth picture number (default 0)")
        ->type_name("N")
        ->transform(cmdline::WholeNumber(INT32_MIN, INT32_MAX));
    command.add_flag("--opaque", args->opaque, "no mask (a background); the mask marker is 0, else 400");
    command.add_flag("--grey", args->grey, "an 8-bit grey picture with palette (mask-wipe pictures)");
    command.add_option("--kind", args->kind, "the IAF kind byte (not read by the engine)")
        ->type_name("K")
        ->transform(cmdline::WholeNumber(0, 255));
    command.add_option("--format", args->format, "the output form regardless of OUT's extension")
        ->type_name("iaf|bmp|dds")
        ->check(cmdline::OneOf({"iaf", "bmp", "dds"}));
    return [args] { return RunMkpic(*args); };
}

std::function<int()> DefineTopng(CLI::App& command) {
    auto args = std::make_shared<TopngArgs>();
    command.add_option("PICTURE", args->picture, "an IAF record, DDS image, in-memory BMP picture or PNG")
        ->required();
    command.add_option("OUT.png", args->out, "the PNG to write")->required();
    return [args] { return RunTopng(*args); };
}

std::function<int()> DefineMksample(CLI::App& command) {
    auto args = std::make_shared<MksampleArgs>();
    command.add_option("--seed", args->seed, "the picture's seed (default 1)")
        ->type_name("N")
        ->transform(cmdline::WholeNumber(0, INT32_MAX));
    command.add_flag("--alpha", args->alpha, "an upright oval with a soft edge on a transparent ground");
    // Both sides are limited to 1 to 4096 pixels, so width * height stays within size_t when
    // indexing the pixels.
    command.add_option("W", args->width, "the width in pixels")
        ->required()
        ->transform(cmdline::WholeNumber(1, 4096));
    command.add_option("H", args->height, "the height in pixels")
        ->required()
        ->transform(cmdline::WholeNumber(1, 4096));
    command.add_option("OUT.png", args->out, "the PNG to write")->required();
    return [args] { return RunMksample(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mkpic", "make a picture file (IAF record, in-memory BMP picture or DDS) from a PNG",
                     "Reads IN (a PNG, or any picture file topng reads) and writes OUT as:\n"
                     "  an IAF record (default): kind byte, packed size, the packed in-memory picture,\n"
                     "     the four picture numbers and the size word — a loose NAME.IAF file;\n"
                     "  an in-memory BMP picture (OUT ending in .bmp, or --format bmp): the 24-bit colour\n"
                     "     image followed by the 8-bit mask (255 - alpha), unpacked;\n"
                     "  a DDS image (OUT ending in .dds, or --format dds): 32-bit with alpha.",
                     "example: tsumugi-tool mkpic --method rle --offset 120 40 girl.png CG/ST_GIRL.IAF",
                     DefineMkpic);

TSUMUGI_TOOL_COMMAND("topng", "write any picture file (IAF, DDS, in-memory BMP picture, PNG) as a PNG",
                     "Reads PICTURE — an IAF record, a DDS image, an in-memory BMP picture (colour image\n"
                     "and optional mask) or a PNG, recognised by its first bytes — and writes it as an RGBA\n"
                     "PNG whose alpha is 255 minus the mask (opaque without a mask).  An IAF record's\n"
                     "picture numbers are printed.",
                     "example: tsumugi-tool topng CG/BG01.IAF bg01.png", DefineTopng);

TSUMUGI_TOOL_COMMAND("mksample", "write a procedural sample picture as a PNG (fixtures, demo pictures)",
                     "Writes a W x H picture of gradients, flat shapes and a patch of fine noise (the same\n"
                     "seed always gives the same picture).  --alpha makes it an upright oval with a soft\n"
                     "edge on a transparent ground, like a standing character.",
                     "example: tsumugi-tool mksample --alpha --seed 7 320 480 girl.png", DefineMksample);

}  // namespace tsumugi::tool
