#include "core/OpcodeTable.h"

namespace tsumugi {
namespace {

// Compile-time checks of the table's shape, so that a mistyped line fails the build instead of
// misaligning every tool that reads the table.

constexpr bool EntriesAreInOrder() {
    for (size_t i = 0; i < kOpcodeTable.size(); ++i) {
        if (kOpcodeTable[i].number != i) return false;
    }
    return true;
}

constexpr bool LayoutIsWellFormed(const OpcodeInfo& info) {
    if (!info.Defined()) return info.layout.empty() && info.suspension == Suspension::None;
    size_t bars = 0;
    for (size_t i = 0; i < info.layout.size(); ++i) {
        const char c = info.layout[i];
        if (c == kCompletionSplit) {
            ++bars;
            continue;
        }
        if (kOperandLetters.find(c) == std::string_view::npos) return false;
        // The ending-picture fields depend on the word just before them.
        if (c == 'E' && (i == 0 || info.layout[i - 1] != 'w')) return false;
        // Compound letters close their layout: their length is only known once they are read.
        const bool compound = c == 'T' || c == 'L' || c == 'M' || c == 'E';
        if (compound && i + 1 != info.layout.size()) return false;
    }
    // Only suspending instructions split their operands, and at most once.
    if (bars > 1) return false;
    if (bars == 1 && info.suspension != Suspension::Always && info.suspension != Suspension::Sometimes)
        return false;
    // The message instruction suspends between its items, so it carries no split of its own.
    if ((info.suspension == Suspension::PerPage) != (info.layout == "M")) return false;
    return true;
}

constexpr bool LayoutsAreWellFormed() {
    for (const auto& info : kOpcodeTable) {
        if (!LayoutIsWellFormed(info)) return false;
    }
    return true;
}

constexpr bool MnemonicsAreUnique() {
    for (size_t i = 0; i < kOpcodeTable.size(); ++i) {
        const auto& a = kOpcodeTable[i];
        if (!a.Defined()) continue;
        for (char c : a.mnemonic) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (!ok) return false;
        }
        for (size_t j = i + 1; j < kOpcodeTable.size(); ++j) {
            if (kOpcodeTable[j].Defined() && kOpcodeTable[j].mnemonic == a.mnemonic) return false;
        }
    }
    return true;
}

constexpr size_t UndefinedCount() {
    size_t n = 0;
    for (uint16_t i = kFirstOpcode; i <= kLastOpcode; ++i)
        n += !IsDefinedOpcode(i);
    return n;
}

static_assert(EntriesAreInOrder(), "opcode table entries must be listed by number");
static_assert(LayoutsAreWellFormed(), "opcode table holds a malformed layout");
static_assert(MnemonicsAreUnique(), "opcode mnemonics must be unique lower-case words");
static_assert(!kOpcodeTable[0].Defined(), "entry 0 is no opcode");
static_assert(kOpcodeTable[kMessageOpcode].layout == "M", "the message instruction is a counted item list");
static_assert(UndefinedCount() == 22, "the instruction set leaves 22 of the numbers 1..238 undefined");

}  // namespace

std::optional<uint16_t> FindOpcodeByMnemonic(std::string_view mnemonic) {
    if (mnemonic.empty()) return std::nullopt;
    for (const auto& info : kOpcodeTable) {
        if (info.Defined() && info.mnemonic == mnemonic) return info.number;
    }
    return std::nullopt;
}

}  // namespace tsumugi
