// `asm` and `disasm`: scenario assembly source <-> scenario bytecode.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/Assembler.h"
#include "lib/Disassembler.h"
#include "lib/HostFile.h"

namespace tsumugi::tool {
namespace {

// Error lines printed before the rest is summed up, so a wrong file does not flood the terminal.
constexpr size_t kErrorsShown = 20;
// Source files are text; anything this large is not a scenario source.
constexpr uint64_t kSourceReadLimit = 256ull << 20;

int RunAsm(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0].rfind("-", 0) == 0 || args[1].rfind("-", 0) == 0) {
        return Fail("asm", "expected SOURCE.tsa and OUT.bin (see tsumugi-tool asm --help)");
    }
    std::vector<uint8_t> source;
    std::string error;
    if (!ReadHostFile(args[0], source, error, kSourceReadLimit)) return Fail("asm", error);
    const AssembleResult result =
        Assemble(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
    if (!result.Ok()) {
        for (size_t i = 0; i < result.errors.size() && i < kErrorsShown; ++i) {
            std::fprintf(stderr, "%s\n", FormatAsmError(result.errors[i], args[0]).c_str());
        }
        if (result.errors.size() > kErrorsShown) {
            std::fprintf(stderr, "... and %zu more errors\n", result.errors.size() - kErrorsShown);
        }
        return Fail("asm", std::to_string(result.errors.size()) + " error(s); " + args[1] + " not written");
    }
    if (!WriteHostFile(args[1], result.bytes, error)) return Fail("asm", error);
    return 0;
}

int RunDisasm(const std::vector<std::string>& args) {
    std::string input;
    std::string output;
    DisassembleOptions options;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "-o") {
            if (k + 1 >= args.size()) return Fail("disasm", "-o needs a file name");
            output = args[++k];
        } else if (a == "--no-offsets") {
            options.offsets = false;
        } else if (a.size() > 1 && a[0] == '-') {
            return Fail("disasm", "unknown option " + a + " (see tsumugi-tool disasm --help)");
        } else if (input.empty()) {
            input = a;
        } else {
            return Fail("disasm", "expected one input file (see tsumugi-tool disasm --help)");
        }
    }
    if (input.empty()) return Fail("disasm", "expected IN.bin (see tsumugi-tool disasm --help)");
    std::vector<uint8_t> image;
    std::string error;
    if (!ReadHostFile(input, image, error)) return Fail("disasm", error);
    const std::string text = Disassemble(image, options);
    if (output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!WriteHostFile(output, bytes, error)) return Fail("disasm", error);
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND("asm", "assemble scenario assembly source (.tsa) into scenario bytecode",
                     "usage: tsumugi-tool asm SOURCE.tsa OUT.bin\n"
                     "\n"
                     "Assembles SOURCE (UTF-8 text; strings are stored as Shift-JIS) into the scenario\n"
                     "bytecode OUT.  Errors are listed as SOURCE:LINE: message and OUT is not written.\n"
                     "The language is described in docs/scenario-assembly.md.\n"
                     "\n"
                     "example: tsumugi-tool asm demo/scenario.tsa game/SCENARIO.BIN",
                     RunAsm);

TSUMUGI_TOOL_COMMAND("disasm", "disassemble scenario bytecode into assembly source",
                     "usage: tsumugi-tool disasm [-o OUT.tsa] [--no-offsets] IN.bin\n"
                     "\n"
                     "Writes the assembly source of the scenario bytecode IN to standard output, or to\n"
                     "OUT with -o.  `tsumugi-tool asm` turns that source back into exactly the bytes of\n"
                     "IN; bytes that are no instruction become .word / .byte directives.  Each line ends\n"
                     "with a comment giving its offset unless --no-offsets is given.\n"
                     "\n"
                     "example: tsumugi-tool disasm -o scenario.tsa game/SCENARIO.BIN",
                     RunDisasm);

}  // namespace tsumugi::tool
