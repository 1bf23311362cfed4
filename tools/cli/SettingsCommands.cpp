// mksettings: writes the settings file a fresh installation has.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "cli/ToolCommand.h"
#include "platform/FileSystem.h"

namespace tsumugi::tool {
namespace {

// Defaults apply when the options are absent: the current folder and an 800 x 600 game area; name
// has none because NAME is required.
struct MakeSettingsArgs {
    std::string name;
    std::string folder = ".";
    std::pair<int, int> size{800, 600};
};

int RunMakeSettings(const MakeSettingsArgs& args) {
    const std::string text = DefaultSettingsText(args.size.first, args.size.second);
    // The file is NAME with a D in front, placed in the folder: NAME DEMO with -o demo-game gives
    // demo-game/DDEMO.
    const std::string path = args.folder + "/D" + args.name;
    // The text is written byte for byte through WriteHostFileAtomic; any failure it reports
    // becomes one "cannot write" message.
    if (!platform::fs::WriteHostFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
        return Fail("mksettings", "cannot write " + path);
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}

std::function<int()> DefineMakeSettings(CLI::App& command) {
    auto args = std::make_shared<MakeSettingsArgs>();
    command.add_option("NAME", args->name, "the settings name the game definition gives")->required();
    // Takes two numbers; application_index makes each range apply to one of them, width 640..800
    // and height 480..600.
    command.add_option("--size", args->size, "the game area (default 800 x 600)")
        ->type_name("W H")
        ->transform(cmdline::WholeNumber(640, 800).application_index(0))
        ->transform(cmdline::WholeNumber(480, 600).application_index(1));
    command.add_option("-o", args->folder, "the folder to write into (default: the current one)")
        ->type_name("FOLDER");
    return [args] { return RunMakeSettings(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mksettings", "write the settings file of a fresh installation",
    "Writes FOLDER/D<NAME> (the settings file of the game whose definition names NAME as its\n"
    "settings name) with all 64 keys at the values a fresh installation has: window mode,\n"
    "the game area W x H (default 800 x 600), the defaults of the settings screens.",
    "example: tsumugi-tool mksettings DEMO -o demo-game", DefineMakeSettings);

}  // namespace tsumugi::tool
