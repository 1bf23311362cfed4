/*
 * Turns a scenario bytecode image into assembly text in the assembler's language.
 * DisassemblerState::Run does a linear sweep that cuts the image into Pieces (decoded
 * instructions, or two-byte data words), marks as labels the target operands that land on an
 * instruction start, then walks the pieces in order, printing instructions with their operands and
 * runs of undecoded pieces as .word or .byte lines. FindLabels indexes the flags that Sweep fills,
 * and printing indexes both, so Run keeps that order. With options.offsets, each line written
 * through EmitLine carries its image offset as a trailing comment.
 */
#include "lib/Disassembler.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/OperandDecoder.h"
#include "lib/ConditionSyntax.h"
#include "lib/SjisLiteral.h"

namespace tsumugi::tool {
namespace {

constexpr size_t kWordsPerDataLine = 8;
constexpr size_t kCommentColumn = 48;
// Only a note is printed when the expected jump is absent; the bytes are still disassembled as
// they are.
constexpr uint16_t kConditionalSkipOpcode = 66;  // skips the 6-byte jump that must follow it
constexpr size_t kConditionalSkipBytes = 6;

// One stretch of the image: a decoded instruction, or a word (or last byte) that did not decode.
struct Piece {
    size_t offset = 0;
    size_t length = 0;
    std::optional<DecodedInstruction> instruction;
    // Set only for decode errors worth a comment; unknown, undefined and cut-off opcodes stay
    // unexplained.
    std::optional<DecodeFailure> failure;  // why a data word is data, when it is worth saying
};

std::string OffsetHex(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", value);
    return buf;
}

std::string LabelName(size_t offset) {
    char buf[32];
    // Example: offset 0x1A2 becomes "L_0001a2".
    std::snprintf(buf, sizeof buf, "L_%06zx", offset);
    return buf;
}

class DisassemblerState {
  public:
    DisassemblerState(std::span<const uint8_t> image, const DisassembleOptions& options)
        : m_image(image), m_options(options) {}

    std::string Run();

  private:
    void Sweep();
    void FindLabels();
    std::string Target(uint32_t value) const;
    std::vector<std::string> OperandTexts(const DecodedInstruction& instruction) const;
    void EmitInstruction(const Piece& piece, const Piece* next);
    void EmitData(size_t first, size_t last);
    void EmitLine(std::string text, size_t offset);

    std::span<const uint8_t> m_image;
    const DisassembleOptions& m_options;
    std::vector<Piece> m_pieces;
    std::vector<bool> m_isStart;  // per offset: an instruction starts here
    std::vector<bool> m_isLabel;  // per offset: a target points here
    std::string m_out;
};

// The pieces tile the image with no gaps: after a failed decode the sweep moves on by one word and
// tries to decode again there.
void DisassemblerState::Sweep() {
    m_isStart.assign(m_image.size(), false);
    size_t pos = 0;
    while (pos < m_image.size()) {
        Piece piece;
        piece.offset = pos;
        DecodeResult result = DecodeInstruction(m_image, pos);
        if (result.Ok()) {
            piece.length = result.instruction->length;
            piece.instruction = std::move(result.instruction);
            m_isStart[pos] = true;
        } else {
            // Two bytes, or one when only one byte is left at the end of the image.
            piece.length = std::min<size_t>(2, m_image.size() - pos);
            // Unknown and undefined numbers are plain data; a real opcode cut short deserves a note.
            const auto error = result.failure.error;
            if (error != DecodeError::UnknownOpcode && error != DecodeError::UndefinedOpcode &&
                error != DecodeError::OpcodeCut) {
                piece.failure = result.failure;
            }
        }
        pos += piece.length;
        m_pieces.push_back(std::move(piece));
    }
}

void DisassemblerState::FindLabels() {
    m_isLabel.assign(m_image.size(), false);
    for (const Piece& piece : m_pieces) {
        if (!piece.instruction) continue;
        for (const DecodedOperand& op : piece.instruction->operands) {
            // Only targets inside the image that land on an instruction start get a label; targets
            // into data or into the middle of an instruction stay numeric.
            if (op.kind == OperandKind::Target && op.value < m_image.size() && m_isStart[op.value]) {
                m_isLabel[op.value] = true;
            }
        }
    }
}

std::string DisassemblerState::Target(uint32_t value) const {
    if (value < m_image.size() && m_isLabel[value]) return LabelName(value);
    // Values with bit 31 set are printed signed, so 0xFFFFFFFF reads as -1.
    if (value >= 0x80000000u) return std::to_string(static_cast<int32_t>(value));  // e.g. the call target -1
    return OffsetHex(value);
}

std::vector<std::string> DisassemblerState::OperandTexts(const DecodedInstruction& instruction) const {
    std::vector<std::string> parts;
    for (const DecodedOperand& op : instruction.operands) {
        switch (op.kind) {
            case OperandKind::Count:
                break;  // the assembler counts the items itself
            case OperandKind::Word:
                parts.push_back(std::to_string(op.value));
                break;
            case OperandKind::Dword:
                parts.push_back(std::to_string(static_cast<int32_t>(op.value)));
                break;
            case OperandKind::Var:
                parts.push_back("v" + std::to_string(op.value));
                break;
            case OperandKind::Value:
                // Bit 15 marks a variable: 0x8005 prints as v5, 0x0005 as 5.
                parts.push_back(op.value & 0x8000 ? "v" + std::to_string(op.value & 0x7FFF)
                                                  : std::to_string(op.value));
                break;
            case OperandKind::Target:
                parts.push_back(Target(op.value));
                break;
            case OperandKind::String:
                parts.push_back(QuoteSjis(
                    std::string_view(reinterpret_cast<const char*>(op.bytes.data()), op.bytes.size())));
                break;
            case OperandKind::Condition: {
                std::vector<uint16_t> terms(op.TermCount());
                for (size_t i = 0; i < terms.size(); ++i)
                    terms[i] = op.Term(i);
                parts.push_back(FormatCondition(terms));
                break;
            }
            // A voice item's operands follow its string inside the same item.
            case OperandKind::VoiceArchive:
                // Appended to the string printed just before, giving items such as "V0101"(3,
                // 0x1F40).
                parts.back() += "(" + std::to_string(op.value);
                break;
            case OperandKind::VoiceOffset:
                parts.back() += ", " + OffsetHex(op.value) + ")";
                break;
        }
    }
    return parts;
}

void DisassemblerState::EmitLine(std::string text, size_t offset) {
    if (m_options.offsets) {
        // Pads to column 48, or adds a single space when the text already reaches it.
        if (text.size() < kCommentColumn)
            text.resize(kCommentColumn, ' ');
        else
            text += ' ';
        char buf[32];
        std::snprintf(buf, sizeof buf, "; 0x%06zx", offset);
        text += buf;
    }
    m_out += text;
    m_out += '\n';
}

void DisassemblerState::EmitInstruction(const Piece& piece, const Piece* next) {
    const DecodedInstruction& instruction = *piece.instruction;
    const std::vector<std::string> parts = OperandTexts(instruction);
    std::string head = "    " + std::string(instruction.info->mnemonic);
    // Lists of several items read best one item a line; a trailing ',' continues the statement.
    const std::string_view layout = instruction.info->layout;
    const char last = layout.empty() ? '\0' : layout.back();
    // Layouts ending in M, L or T are item lists: with more than two operands, the mnemonic and
    // first operand share a line and every further item gets its own indented line, each except
    // the last ending in a ',' that continues the statement. These continuation lines bypass
    // EmitLine, so they carry no offset comment.
    const bool list = last == 'M' || last == 'L' || last == 'T';
    if (list && parts.size() > 2) {
        head += " " + parts[0] + ",";
        EmitLine(head, piece.offset);
        for (size_t i = 1; i < parts.size(); ++i) {
            m_out += "        " + parts[i] + (i + 1 < parts.size() ? ",\n" : "\n");
        }
    } else {
        for (size_t i = 0; i < parts.size(); ++i)
            head += (i ? ", " : " ") + parts[i];
        EmitLine(head, piece.offset);
    }
    if (instruction.opcode == kConditionalSkipOpcode &&
        !(next && next->instruction && next->length == kConditionalSkipBytes)) {
        m_out += "    ; note: the condition skips 6 bytes when true, but no 6-byte jump follows\n";
    }
}

void DisassemblerState::EmitData(size_t first, size_t last) {
    // Whole words first, grouped; a last single byte (only ever at the end of the image) as .byte.
    size_t i = first;
    while (i < last) {
        // The failure note is printed as a comment directly above the word it explains.
        if (m_pieces[i].failure) m_out += "    ; " + m_pieces[i].failure->Message() + "\n";
        if (m_pieces[i].length == 1) {
            EmitLine("    .byte " + std::to_string(m_image[m_pieces[i].offset]), m_pieces[i].offset);
            ++i;
            continue;
        }
        std::string line = "    .word ";
        const size_t start = i;
        // Groups up to eight two-byte pieces a line, stopping early at a single byte or at a word
        // that has its own note.
        for (size_t n = 0; i < last && n < kWordsPerDataLine && m_pieces[i].length == 2; ++n, ++i) {
            if (n > 0 && m_pieces[i].failure) break;  // the note goes above its own word
            const size_t at = m_pieces[i].offset;
            char word[8];
            // Little-endian: bytes 0x34, 0x12 give 0x1234.
            std::snprintf(word, sizeof word, "0x%04X", m_image[at] | (m_image[at + 1] << 8));
            line += (n ? ", " : "") + std::string(word);
        }
        EmitLine(line, m_pieces[start].offset);
    }
}

std::string DisassemblerState::Run() {
    Sweep();
    FindLabels();
    m_out = "; scenario disassembly: " + std::to_string(m_image.size()) + " bytes\n";
    for (size_t i = 0; i < m_pieces.size();) {
        const Piece& piece = m_pieces[i];
        if (piece.instruction) {
            // Labels only ever mark instruction starts, so the label line always comes before an
            // instruction and never before data.
            if (m_isLabel[piece.offset]) m_out += LabelName(piece.offset) + ":\n";
            EmitInstruction(piece, i + 1 < m_pieces.size() ? &m_pieces[i + 1] : nullptr);
            ++i;
            continue;
        }
        size_t end = i;
        // Collects the whole run of undecoded pieces so that EmitData can group them.
        while (end < m_pieces.size() && !m_pieces[end].instruction)
            ++end;
        EmitData(i, end);
        i = end;
    }
    return m_out;
}

}  // namespace

std::string Disassemble(std::span<const uint8_t> image, const DisassembleOptions& options) {
    DisassemblerState state(image, options);
    return state.Run();
}

}  // namespace tsumugi::tool
