// `mkmovie`: a short MPEG movie from still pictures and an optional sound, the way a game's opening
// movie is stored.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/MovieWriter.h"
#include "lib/PictureFile.h"

namespace tsumugi::tool {
namespace {

// Builds a movie recipe from pictures and an optional sound, then hands it to WriteMovie. Each
// PICTURE argument is split into a path and seconds; the picture is read, its image moved into a
// shot, and its seconds added to a total used only in the final report. The sound source is owned
// by a unique_ptr in RunMkmovie while the recipe holds only a raw pointer, so it stays alive until
// WriteMovie returns. DefineMkmovie binds the options, with range checks, into a shared args
// struct.
struct MkmovieArgs {
    std::string out;
    std::vector<std::string> pictures;
    // The defaults are 320x240, 25 frames per second and no cross-fade; an empty sound means a
    // silent movie.
    std::pair<int, int> size{320, 240};
    int fps = 25;
    double fade = 0.0;
    std::string sound;
};

// "PATH:SECONDS", or a bare PATH shown for one second.
bool SplitShot(const std::string& item, std::string& path, double& seconds) {
    // The last colon is used, so earlier colons stay in the path. For example, "C:\a.png:2" gives
    // path "C:\a.png" and 2 seconds, while "C:\a.png" alone tries "\a.png" as a number, fails, and
    // keeps the whole item with 1 second.
    const auto colon = item.find_last_of(':');
    path = item;
    seconds = 1.0;
    if (colon == std::string::npos) return true;
    const std::string number = item.substr(colon + 1);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod leaves end at the first character it did not use. A trailing colon with nothing after
    // it, or any text after the number, means this is no time, so the whole item stays the path.
    if (number.empty() || end == nullptr || *end != '\0') return true;
    path = item.substr(0, colon);
    seconds = value;
    // A time with nothing before it, such as ":2", returns false and the caller reports the item.
    return !path.empty();
}

int RunMkmovie(const MkmovieArgs& args) {
    const char* cmd = "mkmovie";
    MovieRecipe recipe;
    recipe.width = args.size.first;
    recipe.height = args.size.second;
    recipe.fps = args.fps;
    recipe.fadeSeconds = args.fade;
    std::string error;
    // The total is summed only for the printed summary; it does not feed the recipe.
    double total = 0.0;
    for (const std::string& item : args.pictures) {
        MovieShot shot;
        std::string path;
        if (!SplitShot(item, path, shot.seconds)) return Fail(cmd, item + ": no picture before the time");
        auto picture = ReadPictureFile(path, error);
        if (!picture) return Fail(cmd, path + ": " + error);
        // The image is moved into the shot rather than copied; picture is not used again.
        shot.picture = std::move(picture->image);
        total += shot.seconds;
        recipe.shots.push_back(std::move(shot));
    }
    std::unique_ptr<PcmSource> sound;
    if (!args.sound.empty()) {
        // OpenSoundFile's failure message is prefixed with the sound path.
        sound = OpenSoundFile(args.sound, error);
        if (!sound) return Fail(cmd, args.sound + ": " + error);
        // The recipe borrows the source; sound still owns it.
        recipe.sound = sound.get();
    }
    if (!WriteMovie(args.out, recipe, error)) return Fail(cmd, error);
    std::printf("%s: %dx%d, %d frames per second, %zu picture(s), %.2f s%s\n", args.out.c_str(), recipe.width,
                recipe.height, recipe.fps, recipe.shots.size(), total, sound ? ", with sound" : "");
    return 0;
}

std::function<int()> DefineMkmovie(CLI::App& command) {
    auto args = std::make_shared<MkmovieArgs>();
    // The range check is attached to both numbers of the W H pair.
    command.add_option("--size", args->size, "the movie's width and height, even numbers (default 320 240)")
        ->type_name("W H")
        ->transform(cmdline::WholeNumber(16, 4094));
    // The check admits any whole number from 24 to 60.
    command.add_option("--fps", args->fps, "frames per second: 24, 25 (default), 30, 50 or 60")
        ->type_name("N")
        ->transform(cmdline::WholeNumber(24, 60));
    command.add_option("--fade", args->fade, "seconds each picture cross-fades into the next (default 0)")
        ->type_name("SECONDS");
    command.add_option("--sound", args->sound, "an Ogg Vorbis or WAV file played from the start")
        ->type_name("FILE");
    command.add_option("OUT", args->out, "the movie file to write (MPEG program stream)")->required();
    // PICTURE collects every positional after OUT, since OUT is declared first and takes the first
    // one.
    command.add_option("PICTURE", args->pictures, "a picture and how long it is shown: FILE[:SECONDS]")
        ->required();
    return [args] { return RunMkmovie(*args); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND(
    "mkmovie", "make a short MPEG movie from pictures and a sound",
    "Shows each picture (any picture file the tool reads) scaled to the movie's size for its\n"
    "seconds (1 when none are given), cross-fading into the next over --fade seconds, with\n"
    "the sound from the start; writes MPEG-1 video and MPEG-1 Layer II sound in an MPEG\n"
    "program stream.",
    "example: tsumugi-tool mkmovie --size 320 240 --sound theme.ogg op.mpg a.png:2 b.png:2.5", DefineMkmovie);

}  // namespace tsumugi::tool
