/*
 * Holds each global flag as one byte that is either 0 or its bit, so a test compares the whole
 * byte instead of masking it.
 */
#include "save/GlobalFlags.h"

namespace tsumugi {

std::array<uint8_t, kGlobalFlagCount> g_GlobalFlags{};

bool IsGlobalFlagSet(uint32_t flag) {
    if (!IsGlobalFlagNumber(flag)) return false;
    const int n = static_cast<int>(flag);
    return g_GlobalFlags[static_cast<std::size_t>(n - 1)] == GlobalFlagBit(n);
}

bool SetGlobalFlag(uint32_t flag) {
    if (!IsGlobalFlagNumber(flag)) return false;
    const int n = static_cast<int>(flag);
    uint8_t& byte = g_GlobalFlags[static_cast<std::size_t>(n - 1)];
    // Already set: returns false, so no flag-file write follows.
    if (byte == GlobalFlagBit(n)) return false;
    byte = GlobalFlagBit(n);
    return true;
}

void ResetGlobalFlags() {
    g_GlobalFlags.fill(0);
}

}  // namespace tsumugi
