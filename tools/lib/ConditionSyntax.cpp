/*
 * Converts between condition word lists and their two text forms. Parsing runs ParseCondition,
 * then ParseRaw or ParseReadable, then ParseItem, which uses ParseVariable and ParseComparison;
 * AppendItem writes an item's one or three words, and ParseReadable writes each connector word
 * after its item. Formatting goes the other way: FormatReadableCondition rebuilds items and
 * connectors from the words and gives up on any word the readable grammar could not reproduce, in
 * which case FormatCondition falls back to the bracketed hex list. Every parser stops at the first
 * problem and returns an AsmError carrying the cursor's line.
 */
#include "lib/ConditionSyntax.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace tsumugi::tool {
namespace {

// Bits of a condition word (bit 15 marks every word of the list).
constexpr uint16_t kTermBit = 0x8000;
// Set on the word that follows a variable to make the item a comparison.
constexpr uint16_t kCompareBit = 0x0010;   // on an operator position: a comparison
constexpr uint16_t kNegateBit = 0x0008;    // on a connector: negate the item before it
constexpr uint16_t kOrCode = 0x0001;       // connector code: 0 AND, 1 OR
constexpr uint16_t kRightVarBit = 0x4000;  // on a comparison's value word: a variable, not a constant
// Right sides and their variable indexes are limited to 14 bits because bit 14 is the variable
// flag.
constexpr uint16_t kRightMax = 0x3FFF;
constexpr uint16_t kOperandMax = 0x7FFF;

// Comparison codes 2..7 in the order of the operator word's low bits.
constexpr std::array<std::string_view, 8> kCompareText = {"", "", "==", ">", "<", ">=", "<=", "!="};

// One readable item: the variable, an optional comparison (code and right word), and a negation
// flag that the encoding keeps on the connector after the item.
struct Item {
    uint16_t variable = 0;
    bool compares = false;
    uint16_t code = 0;
    // Bit 14 set means the low 14 bits are a variable index; otherwise they are the constant.
    uint16_t right = 0;  // the value word without bit 15
    bool negated = false;
};

// Example: variable 7, code 6, right 0x4009, negated gives "!(v7 <= v9)"; a negated bare variable
// gives "!v6" without parentheses.
std::string FormatItem(const Item& item) {
    std::string text = "v" + std::to_string(item.variable);
    if (item.compares) {
        text += " ";
        text += kCompareText[item.code];
        text += " ";
        if (item.right & kRightVarBit)
            text += "v" + std::to_string(item.right & kRightMax);
        else
            text += std::to_string(item.right);
    }
    if (!item.negated) return text;
    return item.compares ? "!(" + text + ")" : "!" + text;
}

AsmError Error(const TokenCursor& cursor, std::string message) {
    return AsmError{cursor.Line(), std::move(message)};
}

// A condition ends at the end of the statement or at a ',', leaving any later operands to the
// caller.
bool AtConditionEnd(const TokenCursor& cursor) {
    return cursor.AtEnd() || cursor.Peek()->Is(",");
}

std::optional<AsmError> ParseVariable(TokenCursor& cursor, uint16_t max, const char* role, uint16_t& out) {
    if (cursor.AtEnd() || !VariableIndex(*cursor.Peek())) {
        return Error(cursor,
                     std::string("expected a variable (vN) as ") + role + ", found " + cursor.Describe());
    }
    // The token is consumed before the range check, so the error is reported after it.
    const uint32_t n = *VariableIndex(cursor.Next());
    if (n > max) {
        return Error(cursor, "variable v" + std::to_string(n) + " does not fit " + role + " (v0..v" +
                                 std::to_string(max) + ")");
    }
    out = static_cast<uint16_t>(n);
    return std::nullopt;
}

std::optional<uint16_t> CompareCode(const Token& token) {
    if (token.kind != TokenKind::Punct) return std::nullopt;
    // The operator's code is its index in kCompareText: "==" gives 2 and "!=" gives 7; the two
    // empty entries are skipped.
    for (uint16_t code = 2; code < kCompareText.size(); ++code) {
        if (token.text == kCompareText[code]) return code;
    }
    return std::nullopt;
}

// After the variable: an optional comparison with its right side.
std::optional<AsmError> ParseComparison(TokenCursor& cursor, Item& item, bool required) {
    const auto code = cursor.AtEnd() ? std::nullopt : CompareCode(*cursor.Peek());
    // No operator is fine after a bare variable, but inside parentheses a comparison is required.
    if (!code) {
        if (required)
            return Error(cursor, "expected a comparison (== != < > <= >=), found " + cursor.Describe());
        return std::nullopt;
    }
    cursor.Next();
    item.compares = true;
    item.code = *code;
    if (!cursor.AtEnd() && cursor.Peek()->kind == TokenKind::Number) {
        const int64_t n = cursor.Next().number;
        if (n < 0 || n > kRightMax) {
            return Error(cursor, "a comparison constant must lie in 0..16383, not " + std::to_string(n));
        }
        item.right = static_cast<uint16_t>(n);
        return std::nullopt;
    }
    uint16_t var = 0;
    if (auto error = ParseVariable(cursor, kRightMax, "the right side of a comparison", var)) return error;
    // A variable on the right is stored with bit 14: v9 becomes 0x4009.
    item.right = static_cast<uint16_t>(kRightVarBit | var);
    return std::nullopt;
}

std::optional<AsmError> ParseItem(TokenCursor& cursor, Item& item) {
    item.negated = cursor.Accept("!");
    // Only the parenthesised form can carry a negated comparison; "!v5 == 3" is rejected below.
    if (cursor.Accept("(")) {
        if (auto error = ParseVariable(cursor, kOperandMax, "a condition operand", item.variable))
            return error;
        if (auto error = ParseComparison(cursor, item, true)) return error;
        if (!cursor.Accept(")")) return Error(cursor, "expected ')', found " + cursor.Describe());
        return std::nullopt;
    }
    if (auto error = ParseVariable(cursor, kOperandMax, "a condition operand", item.variable)) return error;
    if (auto error = ParseComparison(cursor, item, false)) return error;
    if (item.negated && item.compares) return Error(cursor, "write !(vN op value) to negate a comparison");
    return std::nullopt;
}

// Word output: a bare v5 is 0x8005; "v5 == 3" is 0x8005, 0x8012, 0x8003.
void AppendItem(const Item& item, std::vector<uint16_t>& terms) {
    terms.push_back(static_cast<uint16_t>(kTermBit | item.variable));
    if (!item.compares) return;
    terms.push_back(static_cast<uint16_t>(kTermBit | kCompareBit | item.code));
    terms.push_back(static_cast<uint16_t>(kTermBit | item.right));
}

std::optional<AsmError> ParseReadable(TokenCursor& cursor, std::vector<uint16_t>& terms) {
    for (;;) {
        Item item;
        if (auto error = ParseItem(cursor, item)) return error;
        AppendItem(item, terms);
        if (AtConditionEnd(cursor)) {
            // The negation flag would have to go on the connector after this item, and the last
            // item has none.
            if (item.negated) {
                return Error(cursor,
                             "the last item of a condition cannot be negated (the negation is stored on the "
                             "connector after it); use the raw form [...] for such a list");
            }
            return std::nullopt;
        }
        uint16_t connector = 0;
        if (cursor.Accept("||"))
            connector = kOrCode;
        else if (!cursor.Accept("&&"))
            return Error(cursor, "expected && or ||, found " + cursor.Describe());
        // Example: "!v6 || ..." writes connector 0x8000 | 0x0008 | 0x0001 = 0x8009.
        if (item.negated) connector |= kNegateBit;
        terms.push_back(static_cast<uint16_t>(kTermBit | connector));
    }
}

std::optional<AsmError> ParseRaw(TokenCursor& cursor, std::vector<uint16_t>& terms) {
    // "[]" gives an empty list.
    if (cursor.Accept("]")) return std::nullopt;
    for (;;) {
        if (cursor.AtEnd() || cursor.Peek()->kind != TokenKind::Number) {
            return Error(cursor, "expected a condition word in [...], found " + cursor.Describe());
        }
        const int64_t n = cursor.Next().number;
        // Every raw word must have bit 15 set, which together with the 16-bit limit gives
        // 0x8000..0xFFFF.
        if (n < kTermBit || n > 0xFFFF) {
            return Error(cursor, "a raw condition word must lie in 0x8000..0xFFFF (bit 15 set), not " +
                                     std::to_string(n));
        }
        terms.push_back(static_cast<uint16_t>(n));
        if (cursor.Accept("]")) return std::nullopt;
        if (!cursor.Accept(",")) return Error(cursor, "expected ',' or ']', found " + cursor.Describe());
    }
}

}  // namespace

std::optional<std::string> FormatReadableCondition(std::span<const uint16_t> terms) {
    // Rebuild the items the readable grammar would have written; any word that grammar cannot produce
    // exactly sends the list to the raw form.
    if (terms.empty()) return std::nullopt;
    std::vector<Item> items;
    std::vector<uint16_t> connectors;
    size_t k = 0;
    for (;;) {
        Item item;
        // Bit 15 is dropped; the rest is taken as the item's variable.
        item.variable = terms[k] & kOperandMax;
        ++k;
        // A following word with bit 4 set is read as the operator position of a comparison.
        if (k < terms.size() && (terms[k] & kCompareBit)) {
            const uint16_t op = terms[k] & kOperandMax;
            const uint16_t code = op & 0xF;
            // The operator must be exactly 0x10 plus a code 2..7 and must be followed by a right
            // word, because only that encodes back identically.
            if (op != (kCompareBit | code) || code < 2 || code > 7 || k + 1 >= terms.size())
                return std::nullopt;
            item.compares = true;
            item.code = code;
            item.right = terms[k + 1] & kOperandMax;
            k += 2;
        }
        if (k == terms.size()) {
            items.push_back(item);
            break;
        }
        const uint16_t connector = terms[k] & kOperandMax;
        // Only the OR bit and the negate bit may be set in a connector.
        if ((connector & ~(kNegateBit | kOrCode)) != 0)
            return std::nullopt;  // chained comparison or other code
        item.negated = (connector & kNegateBit) != 0;
        items.push_back(item);
        connectors.push_back(connector & kOrCode);
        ++k;
        // A list that ends on a connector cannot be written readably.
        if (k == terms.size()) return std::nullopt;  // a connector with nothing after it
    }
    std::string text = FormatItem(items[0]);
    for (size_t i = 1; i < items.size(); ++i) {
        // connectors[i - 1] joins items i - 1 and i.
        text += connectors[i - 1] == kOrCode ? " || " : " && ";
        text += FormatItem(items[i]);
    }
    return text;
}

std::string FormatRawCondition(std::span<const uint16_t> terms) {
    std::string text = "[";
    for (size_t i = 0; i < terms.size(); ++i) {
        char buf[16];
        // Each word is written as four upper-case hex digits, comma-separated after the first.
        std::snprintf(buf, sizeof buf, "%s0x%04X", i ? ", " : "", terms[i]);
        text += buf;
    }
    return text + "]";
}

std::string FormatCondition(std::span<const uint16_t> terms) {
    if (auto readable = FormatReadableCondition(terms)) return *readable;
    return FormatRawCondition(terms);
}

std::optional<AsmError> ParseCondition(TokenCursor& cursor, std::vector<uint16_t>& terms) {
    // A leading '[' selects the raw form; anything else must be readable.
    if (cursor.Accept("[")) {
        if (auto error = ParseRaw(cursor, terms)) return error;
    } else if (auto error = ParseReadable(cursor, terms)) {
        return error;
    }
    // Whichever form was parsed, the next token must be ',' or the end of the statement.
    if (!AtConditionEnd(cursor))
        return Error(cursor, "unexpected " + cursor.Describe() + " after the condition");
    return std::nullopt;
}

}  // namespace tsumugi::tool
