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

// Converts between scenario assembly text and scenario bytecode. Each Define function binds CLI11
// options into a shared args struct and returns a closure that later calls the matching Run
// function with the parsed values. RunAsm reads the source (capped at 256 MiB, that is 256 << 20 =
// 268435456 bytes), assembles it, and writes the bytes only when no error came back, printing at
// most twenty errors. RunDisasm reads the image, disassembles it with or without offset comments,
// and writes the text to a file or to standard output.
struct AsmArgs {
    std::string source;
    std::string out;
};

int RunAsm(const AsmArgs& args) {
    std::vector<uint8_t> source;
    std::string error;
    // Assemble receives a string_view over this vector, so the vector must stay alive until
    // Assemble returns; as a local it does.
    if (!ReadHostFile(args.source, source, error, kSourceReadLimit)) return Fail("asm", error);
    const AssembleResult result =
        Assemble(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
    // On any error WriteHostFile is never reached, so an existing OUT is left as it was.
    if (!result.Ok()) {
        // For example, 25 errors print the first 20 lines, then "... and 5 more errors".
        for (size_t i = 0; i < result.errors.size() && i < kErrorsShown; ++i) {
            std::fprintf(stderr, "%s\n", FormatAsmError(result.errors[i], args.source).c_str());
        }
        if (result.errors.size() > kErrorsShown) {
            std::fprintf(stderr, "... and %zu more errors\n", result.errors.size() - kErrorsShown);
        }
        // The count in the summary covers every error, including those not printed.
        return Fail("asm", std::to_string(result.errors.size()) + " error(s); " + args.out + " not written");
    }
    if (!WriteHostFile(args.out, result.bytes, error)) return Fail("asm", error);
    return 0;
}

// An empty output means the text goes to standard output.
struct DisasmArgs {
    std::string input;
    std::string output;
    bool noOffsets = false;
};

int RunDisasm(const DisasmArgs& args) {
    DisassembleOptions options;
    // Offset comments are on unless --no-offsets was given.
    options.offsets = !args.noOffsets;
    std::vector<uint8_t> image;
    std::string error;
    // No read cap is passed here, unlike the source read in RunAsm.
    if (!ReadHostFile(args.input, image, error)) return Fail("disasm", error);
    // Disassemble has no failure return here; every image read produces text.
    const std::string text = Disassemble(image, options);
    if (args.output.empty()) {
        return cmdline::WriteStdout(text) ? 0 : Fail("disasm", "cannot write the output");
    }
    // Views the text's characters as bytes so WriteHostFile can be reused. The span borrows from
    // text, which outlives it.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!WriteHostFile(args.output, bytes, error)) return Fail("disasm", error);
    return 0;
}

std::function<int()> DefineAsm(CLI::App& command) {
    // CLI11 writes parsed values into these fields by reference, so they must outlive this
    // function; the shared_ptr captured by the closure keeps them alive.
    auto args = std::make_shared<AsmArgs>();
    // Positionals fill in declaration order: SOURCE first, then OUT.
    command.add_option("SOURCE.tsa", args->source, "the assembly source (UTF-8)")->required();
    command.add_option("OUT.bin", args->out, "the scenario bytecode to write")->required();
    return [args] { return RunAsm(*args); };
}

std::function<int()> DefineDisasm(CLI::App& command) {
    auto args = std::make_shared<DisasmArgs>();
    // -o is optional; when absent, output stays empty and RunDisasm writes to standard output.
    command.add_option("-o", args->output, "write the source to OUT.tsa instead of standard output")
        ->type_name("OUT.tsa");
    command.add_flag("--no-offsets", args->noOffsets, "leave out the offset comment at the end of each line");
    command.add_option("IN.bin", args->input, "the scenario bytecode")->required();
    return [args] { return RunDisasm(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("asm", "assemble scenario assembly source (.tsa) into scenario bytecode",
                     "Assembles SOURCE (UTF-8 text; strings are stored as Shift-JIS) into the scenario\n"
                     "bytecode OUT.  Errors are listed as SOURCE:LINE: message and OUT is not written.\n"
                     "The language is described in docs/scenario-assembly.md.",
                     "example: tsumugi-tool asm demo/scenario.tsa game/SCENARIO.BIN", DefineAsm);

TSUMUGI_TOOL_COMMAND("disasm", "disassemble scenario bytecode into assembly source",
                     "Writes the assembly source of the scenario bytecode IN to standard output, or to\n"
                     "OUT with -o.  `tsumugi-tool asm` turns that source back into exactly the bytes of\n"
                     "IN; bytes that are no instruction become .word / .byte directives.  Each line ends\n"
                     "with a comment giving its offset unless --no-offsets is given.",
                     "example: tsumugi-tool disasm -o scenario.tsa game/SCENARIO.BIN", DefineDisasm);

}  // namespace tsumugi::tool
