// Rewinding the game over its recorded pages (the rewind command with BACKLOGTYPE 0).  Each step goes
// back to the nearest earlier page that printed text: the choice panel or the battle's action panel comes
// down if one is up (from the action panel the first step goes back to the newest page itself), the
// page's scene, music, speaker and variables come back from its record, and the script runs that
// message instruction again with g_RewindPos set, so that its text shows in the RCOLOR pair and nothing
// is recorded.  From there the story runs forward on the recorded outcomes of the branches (conditions,
// calls, computed jumps, random numbers, choices) until it reaches the live page again, where the
// rewind ends (the message items' side, MessageItems.cpp).
//
// Records come from save files: a page record whose offset is outside the image, or where no message
// instruction stands, is refused with a `warning` and nothing changes.
#pragma once

namespace tsumugi {

// The position of the newest page record (the live page), -1 when none is recorded.
int NewestPageState();
// The position of the nearest page record before `from` whose page printed text, -1 when none.
int PreviousPrintedPage(int from);
// Why a rewind step cannot be taken now (nullptr when it can): the script must wait at a message or a
// choice or the battle's action panel, no mode may run, and there must be an earlier page.
const char* RewindRefusal();
// Takes one step back and runs the earlier page; false (a `warning` traced, nothing changed) when the
// page's record is refused.  Call only when RewindRefusal() is nullptr.
bool RewindStep();

}  // namespace tsumugi
