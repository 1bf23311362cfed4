#include "core/RewindHistory.h"

#include <cstring>

#include "platform/Trace.h"
#include "core/ScriptState.h"

namespace tsumugi {
namespace {

// The records sit in a ring so that appending never moves 66 KB of older records; position p (0 the
// oldest slot, 39 the newest) is slot (g_Head + p) mod 40.
std::array<RewindRecord, kRewindRecordCount> g_Slots{};
int g_Head = 0;
int g_Count = 0;

RewindRecord& Slot(int position) {
    return g_Slots[static_cast<size_t>((g_Head + position) % kRewindRecordCount)];
}

bool IsEmptyRecord(const RewindRecord& r) {
    static const RewindRecord kZero{};
    return std::memcmp(&r, &kZero, sizeof r) == 0;
}

}  // namespace

RewindRecord& AppendRewindRecord(uint32_t offset, int8_t kind, int32_t value) {
    // The slot of position 0 (the oldest) is reused and becomes position 39.
    RewindRecord& record = g_Slots[static_cast<size_t>(g_Head)];
    g_Head = (g_Head + 1) % kRewindRecordCount;
    if (g_Count < kRewindRecordCount) ++g_Count;
    record = RewindRecord{};
    record.offset = offset;
    record.kind = kind;
    record.value = value;
    // The scene and sound blocks stay zero until the picture layers and the sound players exist and
    // snapshot themselves here.
    return record;
}

const RewindRecord& RewindRecordAt(int position) {
    static const RewindRecord kZero{};
    if (position < 0 || position >= kRewindRecordCount) return kZero;
    return Slot(position);
}

int RewindRecordCount() {
    return g_Count;
}

void ClearRewindHistory() {
    g_Slots.fill(RewindRecord{});
    g_Head = 0;
    g_Count = 0;
}

const RewindRecord* ReplayRecord() {
    if (g_RewindPos == -2) return nullptr;
    // Computed in 64 bits: the position may come from a save file and hold anything.
    const int64_t next = static_cast<int64_t>(g_RewindPos) + 1;
    if (next < 0 || next >= kRewindRecordCount) {
        g_RewindPos = -2;
        platform::trace::Emit("rewindend", {{"reason", "past the newest record"}, {"offset", g_Pc}});
        return nullptr;
    }
    return &Slot(static_cast<int>(next));
}

void ConsumeReplayRecord() {
    if (g_RewindPos != -2 && g_RewindPos + 1 < kRewindRecordCount) ++g_RewindPos;
}

RewindHistoryBlock RewindHistorySnapshot() {
    RewindHistoryBlock block;
    for (int p = 0; p < kRewindRecordCount; ++p)
        block[static_cast<size_t>(p)] = Slot(p);
    return block;
}

void RestoreRewindHistory(const RewindHistoryBlock& block) {
    g_Head = 0;
    g_Count = 0;
    for (int p = 0; p < kRewindRecordCount; ++p) {
        g_Slots[static_cast<size_t>(p)] = block[static_cast<size_t>(p)];
        // The records written are the newest ones, from the first non-empty position on.
        if (g_Count == 0 && !IsEmptyRecord(block[static_cast<size_t>(p)])) g_Count = kRewindRecordCount - p;
    }
}

}  // namespace tsumugi
