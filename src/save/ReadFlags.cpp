/*
 * Keeps one bit per message number in a 10240-byte table and traces each message the first time it
 * is read.
 */
#include "save/ReadFlags.h"

#include "platform/Trace.h"

namespace tsumugi {

std::array<uint8_t, kReadFlagBytes> g_ReadFlags{};

namespace {

bool InTable(int32_t message) {
    return message >= 0 && message < kReadFlagCount;
}

uint8_t BitOf(int32_t message) {
    // Message 19 is bit 3 of byte 2.
    return static_cast<uint8_t>(1u << (message % 8));
}

}  // namespace

bool IsMessageRead(int32_t message) {
    return InTable(message) && (g_ReadFlags[static_cast<size_t>(message / 8)] & BitOf(message)) != 0;
}

bool MarkMessageRead(int32_t message) {
    // Out of range or already read returns false, so only a first reading is traced and reported
    // to the caller.
    if (!InTable(message) || IsMessageRead(message)) return false;
    g_ReadFlags[static_cast<size_t>(message / 8)] |= BitOf(message);
    platform::trace::Emit("read", {{"message", message}});
    return true;
}

void ResetReadFlags() {
    g_ReadFlags.fill(0);
}

}  // namespace tsumugi
