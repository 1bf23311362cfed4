#include "IncludeFloors.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace tsumugi::layout {

const std::map<std::string, double>& FloorRanks() {
    static const std::map<std::string, double> ranks = {
        {"platform", 1},
        {"cmdline", 1},  // command-line parsing shared by the engine's and the tool's entry points
        {"core", 2},
        // Subsystems: save keeps pictures through gfx, text draws through gfx and plays voices through
        // sound and marks read text through save.
        {"gfx", 3.0},
        {"sound", 3.0},
        {"save", 3.1},
        {"text", 3.2},
        // Screens, movies and the battle (which is built from screens).
        {"screens", 4.0},
        {"movie", 4.0},
        {"battle", 4.1},
        {"script", 5},
        {"app", 6},
    };
    return ranks;
}

namespace {

constexpr double kTopRank = 7;  // files directly under the root: the program's entry

std::string FormatRank(double rank) {
    std::ostringstream out;
    out << rank;
    return out.str();
}

}  // namespace

std::vector<ClimbingInclude> FindClimbingIncludes(const std::filesystem::path& root,
                                                  const std::map<std::string, double>& ranks) {
    namespace fs = std::filesystem;
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<ClimbingInclude> found;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const fs::path rel = fs::relative(path, root);
        const bool inFolder = std::distance(rel.begin(), rel.end()) > 1;
        const std::string folder = inFolder ? rel.begin()->string() : std::string();
        double rank = kTopRank;
        if (inFolder) {
            const auto it = ranks.find(folder);
            rank = it == ranks.end() ? kTopRank : it->second;
        }
        std::ifstream in(path);
        std::string text;
        int lineNumber = 0;
        while (std::getline(in, text)) {
            ++lineNumber;
            std::smatch m;
            if (!std::regex_search(text, m, includeLine)) continue;
            const std::string include = m[1].str();
            const auto slash = include.find('/');
            if (slash == std::string::npos) continue;  // a header beside the file
            const std::string target = include.substr(0, slash);
            if (target == folder) continue;
            const auto it = ranks.find(target);
            if (it != ranks.end() && it->second < rank) continue;
            ClimbingInclude c;
            c.file = rel.generic_string();
            c.line = lineNumber;
            c.include = include;
            c.what = (inFolder ? folder : std::string("(top)")) + " (" + FormatRank(rank) + ") includes " + target +
                     (it == ranks.end() ? " (not in the floor table)" : " (" + FormatRank(it->second) + ")");
            found.push_back(std::move(c));
        }
    }
    return found;
}

}  // namespace tsumugi::layout
