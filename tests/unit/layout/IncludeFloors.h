// The engine's folders stand in floors, and a file may include only headers of its own folder or of a
// folder on a lower floor.  Two folders on one floor may use each other in one direction only, so each
// folder has a rank: the floor, and a step within it for the folder that uses its neighbour.  This
// table is the one place that says which folder may include which.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tsumugi::layout {

// Folder (first path component under src/) -> rank.  A file directly in src/ (main.cpp) stands on top.
const std::map<std::string, double>& FloorRanks();

struct ClimbingInclude {
    std::string file;  // relative to the scanned root
    int line = 0;
    std::string include;  // the quoted include
    std::string what;  // "core (2) includes app (6)"
};

// Reads every .h and .cpp below `root` and returns each quoted include that names a folder ranked no
// lower than the including file's own (an unknown folder in an include is reported as well).
std::vector<ClimbingInclude> FindClimbingIncludes(const std::filesystem::path& root,
                                                  const std::map<std::string, double>& ranks = FloorRanks());

}  // namespace tsumugi::layout
