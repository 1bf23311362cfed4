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

// Packs a file into the form of a size word followed by a packed block, and unpacks it again.
// RunPack parses the method name and reads the input under the smaller of the host read limit and
// the method's own maximum. It then builds the file and prints the input length, the packed length
// and the size word. RunUnpack reads the file, unpacks it under the host read limit and writes the
// bytes. The Define functions bind CLI11 options into shared args structs.
struct PackArgs {
    std::string method = "lzss";
    std::string in;
    std::string out;
};

int RunPack(const PackArgs& args) {
    const PackMethod method = *ParsePackMethod(args.method);
    std::vector<uint8_t> input;
    std::string error;
    // std::min picks the tighter cap, so an input too long for the method fails at the read.
    if (!ReadHostFile(args.in, input, error, std::min(kHostFileReadLimit, MaxPackInput(method)))) {
        return Fail("pack", error);
    }
    const auto file = MakePackedFile(input, method);
    // MakePackedFile gives nothing when the input length does not fit the size word.
    if (!file) return Fail("pack", args.in + " is too long for a size word");
    if (!WriteHostFile(args.out, *file, error)) return Fail("pack", error);
    // file->size() - 4 is the packed block without its 4-byte size word. The word's bytes are
    // printed from [3] down to [0] so the little-endian word reads as one hex number. For example,
    // stored bytes 10 00 00 40 print as 0x40000010: bit 30 set, length 16.
    std::printf("%s: %zu bytes packed into %zu (%s, size word 0x%02X%02X%02X%02X)\n", args.out.c_str(),
                input.size(), file->size() - 4, PackMethodName(method), (*file)[3], (*file)[2], (*file)[1],
                (*file)[0]);
    return 0;
}

struct InOut {
    std::string in;
    std::string out;
};

int RunUnpack(const InOut& args) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadHostFile(args.in, file, error)) return Fail("unpack", error);
    std::vector<uint8_t> output;
    // The unpacked output is held to the same limit that host file reads use.
    const PackedFileStatus status = UnpackPackedFile(file, output, kHostFileReadLimit);
    if (status != PackedFileStatus::Ok) {
        return Fail("unpack", args.in + ": " + DescribePackedFileStatus(status));
    }
    if (!WriteHostFile(args.out, output, error)) return Fail("unpack", error);
    return 0;
}

std::function<int()> DefinePack(CLI::App& command) {
    auto args = std::make_shared<PackArgs>();
    AddMethodOption(command, args->method, "the packing method (default lzss)");
    command.add_option("IN", args->in, "the file to pack")->required();
    command.add_option("OUT", args->out, "the packed file to write")->required();
    return [args] { return RunPack(*args); };
}

std::function<int()> DefineUnpack(CLI::App& command) {
    auto args = std::make_shared<InOut>();
    command.add_option("IN", args->in, "a size word and packed block")->required();
    command.add_option("OUT", args->out, "the unpacked bytes to write")->required();
    return [args] { return RunUnpack(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("pack", "pack a file into a size word and a packed block (LZSS, run-length or stored)",
                     "Writes OUT as a 4-byte little-endian size word followed by IN packed with the\n"
                     "method (default lzss).  The size word's top bits name the method: bit 31 run-length,\n"
                     "bit 30 stored, neither LZSS; the rest is the length of IN.",
                     "example: tsumugi-tool pack --method rle picture.raw picture.pak", DefinePack);

TSUMUGI_TOOL_COMMAND("unpack", "unpack a size word and packed block back into the original bytes",
                     "Reads IN as a 4-byte little-endian size word followed by a packed block (as `pack`\n"
                     "writes and as \"ms.mhu\" is stored) and writes the unpacked bytes to OUT.  A file too\n"
                     "short, a size word its bytes cannot produce or a block that ends early is refused.",
                     "example: tsumugi-tool unpack ms.mhu definition.bin", DefineUnpack);

}  // namespace tsumugi::tool
