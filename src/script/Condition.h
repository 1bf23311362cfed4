// Conditions of the scenario bytecode: a run of words with bit 15 set (the condition operand of opcode
// 66), evaluated against the script variables.  Terms alternate operand, operator, operand, ...; an
// operand is a variable (true when non-zero), an operator either compares the operand before it with a
// value word or connects it to the next operand (AND, OR), optionally negating it first.  Connections
// are combined strictly from left to right, without precedence.
#pragma once

#include <cstdint>
#include <span>

namespace tsumugi {

// Condition word bits (bit 15 marks every word of the condition and is cleared before these apply).
constexpr uint16_t COND_COMPARISON = 0x0010;    // operator: compare (else connect)
constexpr uint16_t COND_NEGATE = 0x0008;        // connector: negate the operand before it
constexpr uint16_t COND_VALUE_IS_VAR = 0x4000;  // value word: bits 0..13 are a variable index

// Comparison codes (op AND 0xF).
enum : uint16_t {
    COND_EQUAL = 2,
    COND_GREATER = 3,
    COND_LESS = 4,
    COND_GREATER_EQUAL = 5,
    COND_LESS_EQUAL = 6,
    COND_NOT_EQUAL = 7,
};

struct ConditionResult {
    uint16_t value = 0;  // 0 or 1
    bool ok = true;      // false when a term names a variable outside 0..1023 (nothing was read from it)
    uint32_t badVariable = 0;
};

// Evaluates the condition whose words are `termBytes` as stored (little-endian, bit 15 set on each; the
// word that ends the condition is not part of them).  An empty condition is false.  A comparison missing
// its value word at the end compares as false, and a connector at the end connects nothing, so nothing
// past the terms is ever read.
ConditionResult EvalCondition(std::span<const uint8_t> termBytes);

// Compares a and b as 15-bit values by op AND 0xF (the COND_ codes); other codes give 0.
uint16_t CompareValues(uint16_t a, uint16_t op, uint16_t b);

}  // namespace tsumugi
