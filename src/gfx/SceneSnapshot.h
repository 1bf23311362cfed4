// The scene block of a rewind record (RewindHistory.h): the 104 bytes from which rewinding the backlog
// shows the scene of an earlier page again, without transitions.  The message instruction fills it for
// every page it records (SnapshotScene) and the rewind shows it again (RestoreSceneSnapshot).
//
// Layout (little-endian):
//     0  char  background[16]     record 3's tag (empty: no background)
//    16  char  characters[3][16]  records 0..2's tags ("NULL" for an empty position)
//    64  i16   x[3]               the shown characters' horizontal positions
//    70  i8    priority[3]        their priorities
//    73  u8    flags              bit 0: the background is shown at half brightness
//    74  i16   backgroundX, backgroundY
//    78  i16   cutInY             −1 when there is no cut-in
//    80  i16   cutInHeight
//    82  char  cutIn[22]          the cut-in's name without its folder (empty when none, or when it is
//                                 too long for the block: the cut-in is then not shown again)
//   104
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsumugi {

constexpr size_t kSceneSnapshotBytes = 104;

// Writes the current scene into the block.
void SnapshotScene(uint8_t (&block)[kSceneSnapshotBytes]);
// Puts the layer records, the background position and the cut-in back from the block and shows that
// scene at once.  Names in the block are untrusted: they are cut at their field's end.
void RestoreSceneSnapshot(const uint8_t (&block)[kSceneSnapshotBytes]);

}  // namespace tsumugi
