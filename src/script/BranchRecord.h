// The rewind record a branching instruction appends in normal execution: its outcome, and the scene and
// sound it was taken over, so that a rewind stopping there can show and play them again.
#pragma once

#include <cstdint>

#include "core/RewindHistory.h"

namespace tsumugi {

RewindRecord& AppendBranchRecord(uint32_t offset, int8_t kind, int32_t value = 0);

}  // namespace tsumugi
