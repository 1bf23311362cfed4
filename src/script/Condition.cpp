#include "script/Condition.h"

#include "script/ScriptMachine.h"

namespace tsumugi {

uint16_t CompareValues(uint16_t a, uint16_t op, uint16_t b) {
    a &= 0x7FFF;
    b &= 0x7FFF;
    switch (op & 0xF) {
        case COND_EQUAL:
            return a == b;
        case COND_GREATER:
            return a > b;
        case COND_LESS:
            return a < b;
        case COND_GREATER_EQUAL:
            return a >= b;
        case COND_LESS_EQUAL:
            return a <= b;
        case COND_NOT_EQUAL:
            return a != b;
        default:
            return 0;
    }
}

ConditionResult EvalCondition(std::span<const uint8_t> termBytes) {
    ConditionResult result;
    const size_t n = termBytes.size() / 2;
    auto term = [&](size_t k) {
        return static_cast<uint16_t>((termBytes[2 * k] | (termBytes[2 * k + 1] << 8)) & 0x7FFF);
    };
    auto var = [&](uint32_t index) -> uint16_t {
        if (index < kVarCount) return g_Vars[index];
        if (result.ok) result.badVariable = index;
        result.ok = false;
        return 0;
    };

    // The terms fold into `acc` as they are walked: an operand's truth value is final once the connector
    // after it (which may negate it) or the end is reached, and it is then combined with `acc` by the
    // connector before it.  `connector` is −1 until the first operand has been folded.
    uint16_t acc = 0;
    int connector = -1;
    uint16_t current = 0;
    bool haveCurrent = false;
    auto fold = [&] {
        if (connector < 0) {
            acc = current;
        } else if (connector == 0) {
            acc = acc & current;
        } else if (connector == 1) {
            acc = acc | current;
        }
        haveCurrent = false;
    };

    size_t k = 0;
    while (k < n && result.ok) {
        const uint16_t t = term(k);
        if (k % 2 == 0) {
            current = var(t) != 0;
            haveCurrent = true;
            k += 1;
        } else if (t & COND_COMPARISON) {
            if (k + 1 < n) {
                const uint16_t w = term(k + 1);
                const uint16_t right = (w & COND_VALUE_IS_VAR) ? var(w & 0x3FFF) : w;
                current = CompareValues(var(term(k - 1)), t, right);
            } else {
                current = 0;
            }
            k += 2;
        } else {
            if (t & COND_NEGATE) current ^= 1;
            fold();
            connector = t & 7;
            k += 1;
        }
    }
    if (!result.ok) return result;
    if (haveCurrent) fold();
    result.value = acc;
    return result;
}

}  // namespace tsumugi
