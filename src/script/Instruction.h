// What an opcode handler is given: the instruction's opcode and offsets, and its operands, already
// decoded through the opcode table (OpcodeTable.h, OperandDecoder.h) and bounds-checked, with every
// variable index among them checked against the variable table.  Handlers take their operands from here
// and never read them from the image, so they cannot disagree with the tools about where an instruction
// ends.  Also the small
// protocol a handler follows to suspend the machine, complete a suspension or reject an operand.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/OperandDecoder.h"

namespace tsumugi {

enum class OpcodeResult : uint8_t {
    Continue,  // the instruction finished; the loop goes on
    Suspend,   // the instruction waits (SuspendScript: g_PendingOpcode and AppState set); the loop is left
    Leave,     // the instruction finished but the loop is left without a pending opcode (the next
               // RunScript goes on with the next instruction)
};

// Typed reads of one run's operands, indexed in decoding order.  Compound layout letters decode into
// several operands: T is its count (Word) followed by that many targets (Dword), L its count and strings,
// M its count and items.
class OperandList {
  public:
    OperandList() = default;
    explicit OperandList(std::span<const DecodedOperand> operands) : m_operands(operands) {}

    size_t size() const { return m_operands.size(); }
    const DecodedOperand& operator[](size_t i) const { return m_operands[i]; }

    // w, and the count that opens T, L and M.
    uint16_t Word(size_t i) const { return static_cast<uint16_t>(m_operands[i].value); }
    // d and t.
    uint32_t Dword(size_t i) const { return m_operands[i].value; }
    // v: the variable itself.
    uint16_t& Var(size_t i) const;
    uint16_t VarIndex(size_t i) const { return static_cast<uint16_t>(m_operands[i].value); }
    // x: the value of variable (x AND 0x7FFF) when bit 15 is set, else the constant x.
    uint16_t Value(size_t i) const;
    // s: the text without its NUL; c: the condition's words as stored.
    std::span<const uint8_t> Bytes(size_t i) const { return m_operands[i].bytes; }

  private:
    std::span<const DecodedOperand> m_operands;
};

struct Instruction {
    uint16_t opcode = 0;
    // True on the run that completes a suspension (g_PendingOpcode was set and nothing was fetched).
    bool completing = false;
    // The opcode word's offset; on a completing run the offset of the first completion operand.
    uint32_t offset = 0;
    // Where the operands read on completion start: g_Pc while the instruction is suspended.
    uint32_t completionOffset = 0;
    // After the last operand this run decoded; g_Pc when the handler is called.
    uint32_t end = 0;
    // The operands before '|' (empty on a completing run).
    OperandList ops;
    // The operands after '|'.  A first run has them too, for an instruction that completes at once.
    OperandList done;
};

// Suspends the machine on this instruction: g_PendingOpcode = its opcode, g_Pc on its first completion
// operand, AppState = appState.  The next RunScript completes it.
OpcodeResult SuspendScript(const Instruction& ins, uint8_t appState);
// Ends a suspension: g_PendingOpcode = 0 and AppState 0.
void CompleteSuspension();
// Rejects an operand: the machine stops with a message naming this instruction and `detail`, and the
// instruction changes nothing.
OpcodeResult Fault(const Instruction& ins, const std::string& detail);

}  // namespace tsumugi
