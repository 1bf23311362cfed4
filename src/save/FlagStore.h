// The flag files as the engine keeps them: both read once at start-up (the data flags through the
// plausibility test) and each written back, crash-safely, as soon as one of its flags is newly set,
// so that read-text skip, the seen marks and the global flags last across runs.  Write failures leave
// the flags in memory and the old file on disk; they are traced, never shown.
#pragma once

namespace tsumugi {

// Start-up: removes what an interrupted flag write left, reads both files and has a newly seen picture
// write the data-flag file from then on.
void LoadFlagFiles();

// "SAVE\f_data.flg" from the seen marks and global flags (fresh random bits around each flag bit).
void SaveDataFlags();
// "SAVE\f_mess.flg" from the read flags; skipped when the game runs from a disc without a save folder
// of its own.
void SaveReadFlags();

}  // namespace tsumugi
