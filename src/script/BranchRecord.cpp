#include "script/BranchRecord.h"

#include "gfx/SceneSnapshot.h"

namespace tsumugi {

RewindRecord& AppendBranchRecord(uint32_t offset, int8_t kind, int32_t value) {
    RewindRecord& record = AppendRewindRecord(offset, kind, value);
    SnapshotScene(record.scene);
    return record;
}

}  // namespace tsumugi
