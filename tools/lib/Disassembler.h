// The scenario disassembler: turns scenario bytecode into assembly source (see Assembler.h) that assembles
// back to exactly the same bytes, for any input. Instructions are decoded from offset 0 one after the
// other; a word that does not start a cleanly decodable instruction (an undefined or unknown opcode, an
// instruction cut off by the end of the image) becomes a .word directive and decoding resumes after it,
// and a last odd byte becomes .byte. Jump and call targets that are instruction starts get labels
// (L_ and the offset in hexadecimal); other targets, inside or outside the image, stay numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tsumugi::tool {

struct DisassembleOptions {
    bool offsets = true;  // end each line with a comment giving its image offset
};

std::string Disassemble(std::span<const uint8_t> image, const DisassembleOptions& options = {});

}  // namespace tsumugi::tool
