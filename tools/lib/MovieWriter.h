// Short movies made from still pictures (and an optional sound) with FFmpeg's encoders: MPEG-1 video and
// MPEG-1 Layer II sound in an MPEG program stream, which every FFmpeg build can write and the engine
// plays.  Each picture is scaled to the movie's size and held for its time; consecutive pictures may
// cross-fade.  Encoding runs on one thread, so the same input always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "gfx/ArgbImage.h"
#include "sound/PcmSource.h"

namespace tsumugi::tool {

// The frame rates MPEG-1 video can carry that the tool offers.
bool IsMovieFrameRate(int fps);

struct MovieShot {
    ArgbImage picture;
    double seconds = 1.0;  // how long it is shown, the cross-fade into the next included
};

struct MovieRecipe {
    int width = 320;  // even, 16 to 4095
    int height = 240;
    int fps = 25;
    double fadeSeconds = 0.0;  // the cross-fade between two pictures
    std::vector<MovieShot> shots;
    PcmSource* sound = nullptr;  // played from the start, cut at the movie's end; not owned
};

// Writes the movie to the host file `path`; false with the reason in `error`.
bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string& error);

}  // namespace tsumugi::tool
