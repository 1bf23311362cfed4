// mksettings: writes the settings file a fresh installation has.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "cli/ToolCommand.h"
#include "platform/FileSystem.h"

namespace tsumugi::tool {
namespace {

int RunMakeSettings(const std::vector<std::string>& args) {
    std::string name;
    std::string folder = ".";
    int width = 800;
    int height = 600;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 2 < args.size()) {
            width = std::atoi(args[i + 1].c_str());
            height = std::atoi(args[i + 2].c_str());
            i += 2;
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (name.empty() && !args[i].empty() && args[i][0] != '-') {
            name = args[i];
        } else {
            return Fail("mksettings", "unexpected argument '" + args[i] + "' (see --help)");
        }
    }
    if (name.empty()) return Fail("mksettings", "the settings name is missing (see --help)");
    if (width < 640 || width > 800 || height < 480 || height > 600) {
        return Fail("mksettings", "the game area must lie within 640..800 x 480..600");
    }
    const std::string text = DefaultSettingsText(width, height);
    const std::string path = folder + "/D" + name;
    if (!platform::fs::WriteHostFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
        return Fail("mksettings", "cannot write " + path);
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}

}  // namespace

TSUMUGI_TOOL_COMMAND("mksettings", "write the settings file of a fresh installation",
                     "usage: tsumugi-tool mksettings NAME [--size W H] [-o FOLDER]\n"
                     "\n"
                     "Writes FOLDER/D<NAME> (the settings file of the game whose definition names NAME as its\n"
                     "settings name) with all 64 keys at the values a fresh installation has: window mode,\n"
                     "the game area W x H (default 800 x 600), the defaults of the settings screens.\n"
                     "\n"
                     "example: tsumugi-tool mksettings DEMO -o demo-game",
                     RunMakeSettings);

}  // namespace tsumugi::tool
