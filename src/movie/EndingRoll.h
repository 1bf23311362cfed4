// The ending roll: the credit lines scroll up the screen over a slideshow of pictures that fade in and
// out at their times, while music plays and voice clips start at theirs.  It runs its own loop of
// frames until the text has scrolled through, the player releases the left button (or input ends the
// wait it sets up), or a picture cannot be found.
//
// Timing.  Every scroll tick moves the three 300-pixel panels up one pixel; every 20 ticks the next line
// is written into the lowest panel just before its row comes into view, and after 15 lines the top
// panel moves to the bottom.  A picture waits for its start second, fades in over 15 fade steps, stays
// until its end second, fades out over 15 steps; the next one is then read and loaded in the following
// steps.  Cue times count from the start of the roll; at most one cue is played per turn of the loop.
//
// Trace event `roll`: "start", "picture" (index and "in", "shown", "out", "hidden"), "voice" (cue,
// archive, clip offset), "end" (ticks, whether it was cut short or a picture was missing).  The state
// dump's "roll" section says where the panels and the picture stand while a roll runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsumugi {

struct EndingRollPicture {
    std::string name;  // a picture name as the scenario gives it with ".IAF" appended
    int32_t startSecond = 9999;
    int32_t endSecond = 9999;
};

struct EndingRollCue {
    int32_t timeMs = -1;
    int32_t archive = -1;
    int32_t offset = -1;
};

struct EndingRollPlan {
    std::vector<std::string> lines;  // Shift-JIS
    int32_t tickMs = 30;
    // Entry 0 is opened before the count is looked at, so the list holds every entry the scenario set.
    std::vector<EndingRollPicture> pictures;
    int pictureCount = 0;
    std::vector<EndingRollCue> cues;
    int32_t fadeStepMs = 150;
    int32_t musicTrack = 0;
    int32_t musicLoops = 0;
};

// Runs the roll and returns when it has ended (at once, showing nothing, when the main window is not
// active).  Leaves FONTSHADOW on and the roll's font selected.
void PlayEndingRoll(const EndingRollPlan& plan);

// Registers the state dump's "roll" section.
void RegisterEndingRollState();

}  // namespace tsumugi
