// `pack` and `unpack`: files of the form "4-byte little-endian size word, then a packed block".
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/HostFile.h"
#include "lib/PackedWriter.h"
#include "core/PackedReader.h"

namespace tsumugi::tool {
namespace {

int RunPack(const std::vector<std::string>& args) {
    PackMethod method = PackMethod::Lzss;
    std::vector<std::string> paths;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        std::string value;
        if (a == "--method") {
            if (k + 1 >= args.size()) return Fail("pack", "--method needs a value (lzss, rle or stored)");
            value = args[++k];
        } else if (a.rfind("--method=", 0) == 0) {
            value = a.substr(9);
        } else if (a.size() > 1 && a[0] == '-') {
            return Fail("pack", "unknown option " + a + " (see tsumugi-tool pack --help)");
        } else {
            paths.push_back(a);
            continue;
        }
        const auto parsed = ParsePackMethod(value);
        if (!parsed) return Fail("pack", "unknown method '" + value + "' (lzss, rle or stored)");
        method = *parsed;
    }
    if (paths.size() != 2) return Fail("pack", "expected IN and OUT (see tsumugi-tool pack --help)");

    std::vector<uint8_t> input;
    std::string error;
    if (!ReadHostFile(paths[0], input, error, std::min(kHostFileReadLimit, MaxPackInput(method)))) {
        return Fail("pack", error);
    }
    const auto file = MakePackedFile(input, method);
    if (!file) return Fail("pack", paths[0] + " is too long for a size word");
    if (!WriteHostFile(paths[1], *file, error)) return Fail("pack", error);
    std::printf("%s: %zu bytes packed into %zu (%s, size word 0x%02X%02X%02X%02X)\n", paths[1].c_str(),
                input.size(), file->size() - 4, PackMethodName(method), (*file)[3], (*file)[2], (*file)[1],
                (*file)[0]);
    return 0;
}

int RunUnpack(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0].rfind("-", 0) == 0) {
        return Fail("unpack", "expected IN and OUT (see tsumugi-tool unpack --help)");
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadHostFile(args[0], file, error)) return Fail("unpack", error);
    std::vector<uint8_t> output;
    const PackedFileStatus status = UnpackPackedFile(file, output, kHostFileReadLimit);
    if (status != PackedFileStatus::Ok) {
        return Fail("unpack", args[0] + ": " + DescribePackedFileStatus(status));
    }
    if (!WriteHostFile(args[1], output, error)) return Fail("unpack", error);
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND("pack", "pack a file into a size word and a packed block (LZSS, run-length or stored)",
                     "usage: tsumugi-tool pack [--method lzss|rle|stored] IN OUT\n"
                     "\n"
                     "Writes OUT as a 4-byte little-endian size word followed by IN packed with the\n"
                     "method (default lzss).  The size word's top bits name the method: bit 31 run-length,\n"
                     "bit 30 stored, neither LZSS; the rest is the length of IN.\n"
                     "\n"
                     "example: tsumugi-tool pack --method rle picture.raw picture.pak",
                     RunPack);

TSUMUGI_TOOL_COMMAND("unpack", "unpack a size word and packed block back into the original bytes",
                     "usage: tsumugi-tool unpack IN OUT\n"
                     "\n"
                     "Reads IN as a 4-byte little-endian size word followed by a packed block (as `pack`\n"
                     "writes and as \"ms.mhu\" is stored) and writes the unpacked bytes to OUT.  A file too\n"
                     "short, a size word its bytes cannot produce or a block that ends early is refused.\n"
                     "\n"
                     "example: tsumugi-tool unpack ms.mhu definition.bin",
                     RunUnpack);

}  // namespace tsumugi::tool
