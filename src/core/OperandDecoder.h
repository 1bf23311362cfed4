// Bounds-checked decoding of one scenario instruction (or one message item) from an image held in memory,
// following the layouts of OpcodeTable.h. Static tools (disassembler, audit) and tests use it; every
// byte is treated as untrusted, so any shortfall is an error naming the offset, never a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/OpcodeTable.h"

namespace tsumugi {

enum class OperandKind : uint8_t {
    Word,          // w, and the plain words of the ending-picture fields
    Dword,         // d
    String,        // s, choice texts, message items, the ending-picture name
    Condition,     // c
    Var,           // v
    Value,         // x
    Target,        // t, and each entry of a jump table
    Count,         // the word n that opens T, L and M
    VoiceArchive,  // the word after a voice item
    VoiceOffset,   // the dword after a voice item
};

struct DecodedOperand {
    OperandKind kind = OperandKind::Word;
    char letter = 'w';               // the layout letter this operand belongs to
    bool completion = false;         // read by the completing run (after '|')
    size_t offset = 0;               // image offset of its first byte
    size_t size = 0;                 // bytes it occupies (a string's NUL included)
    uint32_t value = 0;              // numbers; for strings and conditions 0
    std::span<const uint8_t> bytes;  // String: the text without its NUL; Condition: the 2·k term bytes

    // Condition terms, as stored (bit 15 set on every one).
    size_t TermCount() const { return bytes.size() / 2; }
    uint16_t Term(size_t i) const { return static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
};

struct DecodedInstruction {
    size_t offset = 0;  // of the opcode word (for DecodeCompletionOperands: of the first operand)
    uint16_t opcode = 0;
    const OpcodeInfo* info = nullptr;
    std::vector<DecodedOperand> operands;
    size_t length = 0;  // bytes from `offset` to the next instruction
    // Offset of the first operand the completing run reads; End() when every operand is read at first.
    size_t completionOffset = 0;

    size_t End() const { return offset + length; }
};

enum class DecodeError : uint8_t {
    OpcodeCut,           // fewer than two bytes left where an opcode should be
    UnknownOpcode,       // a number outside 1..238
    UndefinedOpcode,     // one of the undefined numbers inside 1..238
    OperandCut,          // a word or dword runs past the end of the image
    StringUnterminated,  // no NUL before the end of the image
    CountTooLarge,       // a count needs more bytes than remain
};

struct DecodeFailure {
    DecodeError error = DecodeError::OpcodeCut;
    size_t instructionOffset = 0;  // where the instruction started
    size_t offset = 0;             // where the failing item starts
    uint16_t opcode = 0;           // 0 when the opcode itself could not be read
    uint32_t count = 0;            // CountTooLarge: the count read
    size_t remaining = 0;          // CountTooLarge: bytes left after the count word
    // One line, e.g. "offset 0x000012: opcode 44 (bg): string at 0x000014 runs off the end of the image".
    std::string Message() const;
};

struct DecodeResult {
    std::optional<DecodedInstruction> instruction;
    DecodeFailure failure;  // meaningful only without an instruction
    bool Ok() const { return instruction.has_value(); }
};

// Decodes the instruction whose opcode word starts at `offset`.
DecodeResult DecodeInstruction(std::span<const uint8_t> image, size_t offset);

// Decodes only the operands that `opcode` reads on completion (the letters after '|'), starting at
// `offset`; what a dispatcher resuming a pending instruction needs. Opcodes without a split give an
// instruction without operands and length 0; the message instruction resumes item by item instead
// (DecodeMessageItem).
DecodeResult DecodeCompletionOperands(std::span<const uint8_t> image, size_t offset, uint16_t opcode);

// One item of the message instruction: a string, and for a voice item its archive index and clip offset.
// A dispatcher that resumes the message instruction after a page end reads its remaining items this way.
struct MessageItem {
    size_t offset = 0;
    size_t length = 0;              // the string with its NUL, plus the voice operands
    std::span<const uint8_t> text;  // without the NUL
    bool voice = false;
    uint16_t archive = 0;
    uint32_t clipOffset = 0;
};

struct MessageItemResult {
    std::optional<MessageItem> item;
    DecodeFailure failure;
    bool Ok() const { return item.has_value(); }
};

MessageItemResult DecodeMessageItem(std::span<const uint8_t> image, size_t offset);

}  // namespace tsumugi
