// The scenario assembler: turns scenario assembly source (.tsa, UTF-8) into scenario bytecode.
//
// The language, one statement per line:
//
//     ; a comment runs from ';' to the end of the line (outside strings)
//     start:                          ; a label names the offset of what follows it
//         msgno 12
//         msg "N1",                   ; a line that ends with ',' continues on the next line
//             "「おはよう」",
//             "V0101"(3, 0x1F40),      ; a voice item carries its archive index and clip offset
//             "M"
//         if v5 == 3 && !v6 || v7 <= v9
//         jump start
//         switch v2, start, 0x40      ; jump-table entries: labels or numbers
//         set v10, v11                ; a value operand is a variable ...
//         add v10, 300                ; ... or a constant 0..32767
//         .word 2, 0x8001             ; data: .byte, .word, .dword (numbers or labels), .string
//
// An instruction is its mnemonic (any case) followed by its operands in encoding order, separated by
// commas; the mnemonics and operand layouts are those of src/script/OpcodeTable.h. Operands by kind:
//   word       a number -32768..65535 (decimal or 0x hexadecimal; negatives are stored as two's complement)
//   dword      a number -2147483648..4294967295
//   target     a label, or a number as for a dword (a jump or call target need not be a label)
//   variable   vN (0..65535), or a plain number
//   value      vN (N 0..32767: the variable) or a constant 0..32767
//   string     "..." in UTF-8, stored as Shift-JIS with a terminating NUL; escapes \\ \" \n \r \t and \xHH
//              for raw bytes (so strings that are not valid Shift-JIS can be written); no NUL byte
//   condition  the readable form (v5 == 3 && !v6 ...) or the raw word list [0x8005, 0x8008, 0x8006];
//              see lib/ConditionSyntax.h
// Counted forms write only their items; the assembler stores the count in front of them:
//   jump table (switch, switch2)   a variable, then any number of targets
//   string list (choices, choicesadd)   any number of strings
//   message (msg)   any number of items; an item whose text starts with V or v (a voice item) must be
//                   followed by (archive, clip offset): "V0101"(3, 8000); other items must not be
//   ending picture (endpicture)   index, name, start, end; with index 255: 255, string, word
// Undefined opcode numbers have no mnemonic; write them (and any other bytes) with the data directives.
//
// Errors name their line; assembly goes on after an error so that one run reports all of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/AsmTokenizer.h"

namespace tsumugi::tool {

struct AssembleResult {
    std::vector<uint8_t> bytes;    // complete only when there are no errors
    std::vector<AsmError> errors;  // in line order
    bool Ok() const { return errors.empty(); }
};

AssembleResult Assemble(std::string_view source);

// "NAME:LINE: message", the form the command line prints.
std::string FormatAsmError(const AsmError& error, std::string_view sourceName);

}  // namespace tsumugi::tool
