/*
 * Decodes one scenario instruction, or its completion operands, or one message item, from a byte
 * image with every read bounds-checked. Reader owns the position and the failure record.
 * LetterDecoder turns each layout letter into reads and appends DecodedOperand records stamped
 * with the letter, completion flag, offset and size. DecodeLayout walks an opcode's letters
 * through one LetterDecoder and notes where the completion run begins. The public functions check
 * the opcode, start a Reader at the first operand, and copy the Reader's failure into the result
 * when decoding stops.
 */
#include "core/OperandDecoder.h"

#include <cstdio>

namespace tsumugi {
namespace {

// Reads operands at a moving position; the first shortfall is recorded and every later read fails.
class Reader {
  public:
    Reader(std::span<const uint8_t> image, size_t pos, size_t instructionOffset, uint16_t opcode)
        : m_image(image), m_pos(pos) {
        m_failure.instructionOffset = instructionOffset;
        m_failure.opcode = opcode;
    }

    size_t Pos() const { return m_pos; }
    // Clamps to 0 when the position is past the end, so a read never computes a wrapped size and
    // simply fails its length test.
    size_t Remaining() const { return m_pos <= m_image.size() ? m_image.size() - m_pos : 0; }
    const DecodeFailure& Failure() const { return m_failure; }

    bool Fail(DecodeError error, size_t at) {
        m_failure.error = error;
        m_failure.offset = at;
        return false;
    }

    bool Word(uint16_t& out) {
        if (Remaining() < 2) return Fail(DecodeError::OperandCut, m_pos);
        // Little-endian: bytes 0x34 0x12 give 0x1234.
        out = static_cast<uint16_t>(m_image[m_pos] | (m_image[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }

    bool Dword(uint32_t& out) {
        if (Remaining() < 4) return Fail(DecodeError::OperandCut, m_pos);
        out = static_cast<uint32_t>(m_image[m_pos]) | (static_cast<uint32_t>(m_image[m_pos + 1]) << 8) |
              (static_cast<uint32_t>(m_image[m_pos + 2]) << 16) |
              (static_cast<uint32_t>(m_image[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }

    bool String(std::span<const uint8_t>& out) {
        // Scans from the current position for a NUL. The span excludes the NUL and the position
        // moves past it. A NUL at the position gives an empty string and advances one byte. A
        // position at or past the end skips the loop and fails.
        for (size_t i = m_pos; i < m_image.size(); ++i) {
            if (m_image[i] != 0) continue;
            out = m_image.subspan(m_pos, i - m_pos);
            m_pos = i + 1;
            return true;
        }
        return Fail(DecodeError::StringUnterminated, m_pos);
    }

    // The run of whole words with bit 15 set; the first word without it (or the end) is not part of it.
    void Condition(std::span<const uint8_t>& out) {
        size_t end = m_pos;
        // Bit 15 of a little-endian word is bit 7 of its second byte. For bytes 01 80 02 80 05 00
        // the run is four bytes and the position stops at 05. An odd last byte is never included,
        // and an empty run is possible, so this never fails.
        while (m_image.size() - end >= 2 && (m_image[end + 1] & 0x80) != 0)
            end += 2;
        out = m_image.subspan(m_pos, end - m_pos);
        m_pos = end;
    }

    // Checks a count against the bytes left before anything is sized by it.
    bool CheckCount(uint16_t count, size_t minBytesEach, size_t countOffset) {
        // Rejects a count only when even the smallest item size cannot fit. For count 10 at 4
        // bytes each with 30 bytes left, 40 > 30 fails. The failure records the offset of the
        // count word and the bytes remaining after it.
        if (static_cast<size_t>(count) * minBytesEach <= Remaining()) return true;
        m_failure.count = count;
        m_failure.remaining = Remaining();
        return Fail(DecodeError::CountTooLarge, countOffset);
    }

  private:
    std::span<const uint8_t> m_image;
    size_t m_pos;
    DecodeFailure m_failure;
};

// Appends the operands of one layout letter.
class LetterDecoder {
  public:
    LetterDecoder(Reader& reader, std::vector<DecodedOperand>& out) : m_r(reader), m_out(out) {}

    // The letter and completion flag are kept in members so Push stamps them on every operand,
    // including each item of a counted letter.
    bool Decode(char letter, bool completion) {
        m_letter = letter;
        m_completion = completion;
        switch (letter) {
            case 'w':
                return Word(OperandKind::Word);
            case 'v':
                return Word(OperandKind::Var);
            case 'x':
                return Word(OperandKind::Value);
            case 'd':
                return Dword(OperandKind::Dword);
            case 't':
                return Dword(OperandKind::Target);
            case 's':
                return String();
            case 'c':
                return Condition();
            case 'T':
                return Counted(4, [this] { return Dword(OperandKind::Target); });
            case 'L':
                return Counted(1, [this] { return String(); });
            case 'M':
                return Counted(1, [this] { return MessageItem(); });
            case 'E':
                return EndingPicture();
            default:
                return m_r.Fail(DecodeError::UnknownOpcode, m_r.Pos());  // excluded by the table checks
        }
    }

  private:
    DecodedOperand& Push(OperandKind kind, size_t offset) {
        DecodedOperand& op = m_out.emplace_back();
        op.kind = kind;
        op.letter = m_letter;
        op.completion = m_completion;
        op.offset = offset;
        // Size is measured from the Reader's position after the read, so Push must follow the read
        // it records.
        op.size = m_r.Pos() - offset;
        return op;
    }

    bool Word(OperandKind kind) {
        const size_t at = m_r.Pos();
        uint16_t w = 0;
        if (!m_r.Word(w)) return false;
        Push(kind, at).value = w;
        return true;
    }

    bool Dword(OperandKind kind) {
        const size_t at = m_r.Pos();
        uint32_t d = 0;
        if (!m_r.Dword(d)) return false;
        Push(kind, at).value = d;
        return true;
    }

    bool String() {
        const size_t at = m_r.Pos();
        std::span<const uint8_t> text;
        if (!m_r.String(text)) return false;
        Push(OperandKind::String, at).bytes = text;
        return true;
    }

    bool Condition() {
        const size_t at = m_r.Pos();
        std::span<const uint8_t> terms;
        m_r.Condition(terms);
        Push(OperandKind::Condition, at).bytes = terms;
        return true;
    }

    template <typename ItemFn>
    bool Counted(size_t minBytesEach, ItemFn item) {
        const size_t at = m_r.Pos();
        uint16_t n = 0;
        if (!m_r.Word(n)) return false;
        if (!m_r.CheckCount(n, minBytesEach, at)) return false;
        Push(OperandKind::Count, at).value = n;
        // n has already passed CheckCount, so the reservation is bounded by the bytes left. Voice
        // items of M add more operands than n, so this is only a hint.
        m_out.reserve(m_out.size() + n);
        for (uint16_t i = 0; i < n; ++i) {
            // Stops at the first failing item, and the operands pushed before it stay in the
            // output.
            if (!item()) return false;
        }
        return true;
    }

    static_assert(kVoiceItemOperandBytes == 2 + 4, "a voice item carries a word and a dword");
    bool MessageItem() {
        if (!String()) return false;
        const auto text = m_out.back().bytes;
        // An empty text is never a voice item. Otherwise the lead byte decides whether a word and
        // a dword follow the NUL.
        if (text.empty() || !IsVoiceItemLead(text[0])) return true;
        return Word(OperandKind::VoiceArchive) && Dword(OperandKind::VoiceOffset);
    }

    // The fields after the ending-picture index: the index is the word decoded just before.
    bool EndingPicture() {
        // Must be tested before this letter pushes anything, because it inspects the previous
        // operand. The clear index reads one word after the name, and any other index reads two.
        // With no earlier operand the instruction is treated as not clearing.
        const bool clearing = !m_out.empty() && m_out.back().value == kEndingPictureClearIndex;
        if (!String() || !Word(OperandKind::Word)) return false;
        return clearing || Word(OperandKind::Word);
    }

    Reader& m_r;
    std::vector<DecodedOperand>& m_out;
    char m_letter = 'w';
    bool m_completion = false;
};

// Decodes the letters of `info` into `out`: all of them, or only those read on completion.
bool DecodeLayout(Reader& r, const OpcodeInfo& info, bool completionOnly, DecodedInstruction& out) {
    // Letters with an index below split form the first run, and the rest are completion letters.
    const size_t split = info.FirstRunLetterCount();
    const size_t letters = info.LetterCount();
    out.operands.reserve(letters);
    LetterDecoder decoder(r, out.operands);
    out.completionOffset = 0;
    bool completionSet = false;
    // In completion-only mode the loop starts at split, so its first pass records the starting
    // position as the completion offset.
    for (size_t i = completionOnly ? split : 0; i < letters; ++i) {
        const bool completion = i >= split;
        if (completion && !completionSet) {
            out.completionOffset = r.Pos();
            completionSet = true;
        }
        if (!decoder.Decode(info.Letter(i), completion)) return false;
    }
    // Without completion letters the offset equals the end, which is what End() gives.
    if (!completionSet) out.completionOffset = r.Pos();
    return true;
}

}  // namespace

// The three opcode-level errors return only the offset head. Operand errors also insert the opcode
// number and mnemonic. snprintf truncates anything longer than its buffer.
std::string DecodeFailure::Message() const {
    char head[96];
    std::snprintf(head, sizeof head, "offset 0x%06zx: ", instructionOffset);
    std::string text = head;
    const OpcodeInfo& info = GetOpcodeInfo(opcode);
    char name[64];
    std::snprintf(name, sizeof name, "opcode %u (%.*s): ", opcode, static_cast<int>(info.mnemonic.size()),
                  info.mnemonic.data());
    char body[160];
    switch (error) {
        case DecodeError::OpcodeCut:
            std::snprintf(body, sizeof body, "the image ends inside an opcode word");
            return text + body;
        case DecodeError::UnknownOpcode:
            std::snprintf(body, sizeof body, "opcode %u is outside %u..%u", opcode, kFirstOpcode,
                          kLastOpcode);
            return text + body;
        case DecodeError::UndefinedOpcode:
            std::snprintf(body, sizeof body, "opcode %u is undefined", opcode);
            return text + body;
        case DecodeError::OperandCut:
            std::snprintf(body, sizeof body, "the operand at 0x%06zx runs off the end of the image", offset);
            break;
        case DecodeError::StringUnterminated:
            std::snprintf(body, sizeof body, "the string at 0x%06zx has no NUL before the end of the image",
                          offset);
            break;
        case DecodeError::CountTooLarge:
            std::snprintf(body, sizeof body,
                          "the count %u at 0x%06zx needs more bytes than the %zu that remain", count, offset,
                          remaining);
            break;
    }
    return text + name + body;
}

DecodeResult DecodeInstruction(std::span<const uint8_t> image, size_t offset) {
    DecodeResult result;
    result.failure.instructionOffset = offset;
    result.failure.offset = offset;
    // Testing offset > size first keeps size − offset from wrapping.
    if (offset > image.size() || image.size() - offset < 2) {
        result.failure.error = DecodeError::OpcodeCut;
        return result;
    }
    const auto opcode = static_cast<uint16_t>(image[offset] | (image[offset + 1] << 8));
    result.failure.opcode = opcode;
    if (opcode < kFirstOpcode || opcode > kLastOpcode) {
        result.failure.error = DecodeError::UnknownOpcode;
        return result;
    }
    const OpcodeInfo& info = GetOpcodeInfo(opcode);
    if (!info.Defined()) {
        result.failure.error = DecodeError::UndefinedOpcode;
        return result;
    }
    DecodedInstruction instruction;
    instruction.offset = offset;
    instruction.opcode = opcode;
    instruction.info = &info;
    // Operands begin after the two opcode bytes, and the Reader carries the instruction offset and
    // opcode into any failure it records.
    Reader reader(image, offset + 2, offset, opcode);
    if (!DecodeLayout(reader, info, false, instruction)) {
        result.failure = reader.Failure();
        return result;
    }
    // Includes the two opcode bytes.
    instruction.length = reader.Pos() - offset;
    result.instruction = std::move(instruction);
    return result;
}

DecodeResult DecodeCompletionOperands(std::span<const uint8_t> image, size_t offset, uint16_t opcode) {
    DecodeResult result;
    result.failure.instructionOffset = offset;
    result.failure.offset = offset;
    result.failure.opcode = opcode;
    const OpcodeInfo& info = GetOpcodeInfo(opcode);
    // A value that is not Defined is reported as unknown when outside the opcode range, and as
    // undefined otherwise.
    if (!info.Defined()) {
        result.failure.error = (opcode < kFirstOpcode || opcode > kLastOpcode) ? DecodeError::UnknownOpcode
                                                                               : DecodeError::UndefinedOpcode;
        return result;
    }
    DecodedInstruction instruction;
    instruction.offset = offset;
    instruction.opcode = opcode;
    instruction.info = &info;
    // An offset exactly at the end is accepted, so an opcode with no completion letters still
    // decodes there, with length 0.
    if (offset > image.size()) {
        result.failure.error = DecodeError::OperandCut;
        return result;
    }
    Reader reader(image, offset, offset, opcode);
    if (!DecodeLayout(reader, info, true, instruction)) {
        result.failure = reader.Failure();
        return result;
    }
    // Counts only the completion operands; there is no opcode word here.
    instruction.length = reader.Pos() - offset;
    result.instruction = std::move(instruction);
    return result;
}

MessageItemResult DecodeMessageItem(std::span<const uint8_t> image, size_t offset) {
    MessageItemResult result;
    result.failure.instructionOffset = offset;
    result.failure.offset = offset;
    result.failure.opcode = kMessageOpcode;
    // An offset at the end passes this test and then fails inside String with the same error.
    if (offset > image.size()) {
        result.failure.error = DecodeError::StringUnterminated;
        return result;
    }
    Reader reader(image, offset, offset, kMessageOpcode);
    MessageItem item;
    item.offset = offset;
    if (!reader.String(item.text)) {
        result.failure = reader.Failure();
        return result;
    }
    // The same voice rule as LetterDecoder::MessageItem, so resumed items split the same way as a
    // full decode.
    if (!item.text.empty() && IsVoiceItemLead(item.text[0])) {
        item.voice = true;
        if (!reader.Word(item.archive) || !reader.Dword(item.clipOffset)) {
            result.failure = reader.Failure();
            return result;
        }
    }
    // The text, its NUL and, for a voice item, 6 more bytes: for text "ab" as a voice item, 3 + 6
    // = 9.
    item.length = reader.Pos() - offset;
    result.item = item;
    return result;
}

}  // namespace tsumugi
