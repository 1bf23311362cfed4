// Scenario bytecode of any bytes: the disassembler's text must assemble back to exactly those bytes,
// and neither side may read outside its input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "lib/Assembler.h"
#include "lib/Disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi::tool;
    const std::span<const uint8_t> image(data, size);
    const std::string source = Disassemble(image);
    const AssembleResult back = Assemble(source);
    if (!back.Ok() || back.bytes.size() != size || !std::equal(back.bytes.begin(), back.bytes.end(), data)) {
        std::fprintf(stderr, "the disassembly does not assemble back to the same %zu bytes\n", size);
        __builtin_trap();
    }
    return 0;
}
