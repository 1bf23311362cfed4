/*
 * Appends a rewind record, then fills its scene and sound snapshots in place and returns it.
 */
#include "script/BranchRecord.h"

#include "gfx/SceneSnapshot.h"
#include "sound/SoundSnapshot.h"

namespace tsumugi {

RewindRecord& AppendBranchRecord(uint32_t offset, int8_t kind, int32_t value) {
    RewindRecord& record = AppendRewindRecord(offset, kind, value);
    SnapshotScene(record.scene);
    SnapshotSound(record.sound);
    return record;
}

}  // namespace tsumugi
