// tsumugi: command line -> platform back-end -> the engine's start-up.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Shell.h"
#include "cmdline/CommandLine.h"
#include "platform/Platform.h"
#include "platform/SdlModule.h"
#include "platform/Trace.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"

namespace {

// Exit codes besides the engine's own (0 a normal end, 1 a failed start, 3 the --max-time limit).
constexpr int kExitRefused = 2;       // a command line, input script, dump folder or trace file refused
// This code replaces only an engine result of 0, so a headless run whose dumps failed does not
// pass as a success.
constexpr int kExitDumpFailed = 4;    // a headless run's frame or state dump could not be written
constexpr int kExitOutputFailed = 1;  // --help or --version could not be written

// The engine's clock counts milliseconds in 32 bits; no limit or wait can lie beyond it.
constexpr int64_t kMaxMs = 4294967295;

// Filled by the parser through the references Declare binds. An empty string means the option was
// not given, which is why Absolute leaves empty paths empty.
struct CommandLine {
    tsumugi::EngineOptions engine;
    bool headless = false;
    bool integerScaling = false;
    std::string gameDir;
    std::string input;
    std::string trace;
    std::string dumpDir;
    std::string audioDump;
    // The default is one hour of virtual time; the parser refuses 0 and anything above kMaxMs.
    uint64_t maxTime = 3600000;
};

// Paths given on the command line are relative to where tsumugi was started, not to the game folder
// the engine changes into.
std::string Absolute(const std::string& path) {
    // An empty path stays empty so the later "not given" checks still hold; with /work as the
    // current folder, dumps becomes /work/dumps.
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    // If the current folder cannot be read, the path is returned unchanged and stays relative.
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool MakeDirs(const std::string& path) {
    std::error_code ec;
    // Errors are ignored here and the outcome is judged by the result: an existing folder
    // succeeds, and a path naming a plain file fails.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

int Fail(const std::string& message, int code = kExitRefused) {
    std::fprintf(stderr, "tsumugi: %s\n", message.c_str());
    return code;
}

// Declares every option of tsumugi on `app`, storing into `cl`.
void Declare(CLI::App& app, CommandLine& cl) {
    using tsumugi::cmdline::NotEmpty;
    app.get_formatter()->label("OPTIONS", "options");
    app.footer(
        "Exit codes: 0 a normal end; 1 the game could not start (or --help, --version could not be\n"
        "written); 2 a refused command line or input script; 3 a headless run reached --max-time;\n"
        "4 a headless run could not write a frame or state dump.");
    app.set_version_flag("--version", std::string("tsumugi ") + TSUMUGI_VERSION, "show the version");
    app.add_option("GAME_DIR", cl.gameDir, "the game folder (default: the bundled demo game)")
        ->check(NotEmpty());
    // The pointer is kept so that --input and --audio-dump can require --headless.
    CLI::Option* headless = app.add_flag("--headless", cl.headless,
                                         "run without a window on a virtual clock (tests, automation)");
    app.add_option("--input", cl.input, "the headless run's input script")
        ->type_name("FILE")
        ->check(NotEmpty())
        ->needs(headless);
    app.add_option("--trace", cl.trace, "write the trace of engine events (JSON lines)")
        ->type_name("FILE")
        ->check(NotEmpty());
    app.add_flag("--trace-ops", cl.engine.traceOps, "also trace every instruction the scenario runs");
    app.add_option("--dump-dir", cl.dumpDir,
                   "where frame (PNG) and state (JSON) dumps go (created when missing)")
        ->type_name("DIR")
        ->check(NotEmpty());
    app.add_option("--audio-dump", cl.audioDump,
                   "write the headless run's whole mix as WAV (44100 Hz, 16-bit, stereo;\n"
                   "frame n is virtual time n / 44.1 ms)")
        ->type_name("FILE.wav")
        ->check(NotEmpty())
        ->needs(headless);
    // The transform refuses values outside 1..kMaxMs, so the limit always fits the engine's 32-bit
    // clock.
    app.add_option("--max-time", cl.maxTime,
                   "end a headless run that never comes to rest after MS ms of virtual time\n"
                   "(default 3600000, one hour); it then exits with code 3")
        ->type_name("MS")
        ->transform(tsumugi::cmdline::WholeNumber(1, kMaxMs, "milliseconds"));
    // The later of the two wins, as it always has.
    app.add_flag_callback(
           "--windowed", [&cl] { cl.engine.fullScreen = false; },
           "play in a window this time (the settings file is not changed)")
        ->trigger_on_parse();
    // trigger_on_parse runs each callback at the moment its flag is parsed, which is why the later
    // flag's assignment is the one that stands.
    app.add_flag_callback(
           "--fullscreen", [&cl] { cl.engine.fullScreen = true; },
           "play full screen this time (the settings file is not changed)")
        ->trigger_on_parse();
    app.add_flag("--mute-in-background", cl.engine.muteInBackground,
                 "silence the sound while the window does not have the focus (default: it plays on)");
    // main reads TSUMUGI_SAVE_DIR only when this option leaves saveDir empty.
    app.add_option("--save-dir", cl.engine.saveDir,
                   "keep the saves and flag files in DIR instead of the game folder's SAVE folder\n"
                   "(for a game folder that cannot be written); also TSUMUGI_SAVE_DIR")
        ->type_name("DIR")
        ->check(NotEmpty());
    // Only the windowed back-end reads this. main also turns it on when the environment variable
    // is exactly 1.
    app.add_flag("--integer-scaling", cl.integerScaling,
                 "scale the picture by whole factors only (sharp pixels, wider black bars);\n"
                 "also TSUMUGI_INTEGER_SCALING=1");
}

}  // namespace

// Parses the command line, resolves paths, creates the dump folder and opens the trace, picks the
// headless or windowed back-end, runs the engine, and maps its outcome to an exit code.
int main(int argc, char** argv) {
    using namespace tsumugi;
    CommandLine cl;
    CLI::App app("Plays the game in GAME_DIR (default: the bundled demo game).", "tsumugi");
    cmdline::Configure(app);
    Declare(app, cl);
    try {
        // The parser reports help, version and bad input as exceptions, and each is mapped to its
        // own exit code below.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        if (!cmdline::WriteStdout(app.help()))
            return Fail(std::string("cannot write the help text: ") + std::strerror(errno),
                        kExitOutputFailed);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        if (!cmdline::WriteStdout(std::string(version.what()) + "\n"))
            return Fail(std::string("cannot write the version: ") + std::strerror(errno), kExitOutputFailed);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::fputs(cmdline::ErrorLine("tsumugi", error, "--help").c_str(), stderr);
        return kExitRefused;
    }
    // Paths are made absolute before the engine runs, because it changes into the game folder and
    // relative paths would then resolve against that folder.
    cl.input = Absolute(cl.input);
    cl.trace = Absolute(cl.trace);
    cl.dumpDir = Absolute(cl.dumpDir);
    cl.audioDump = Absolute(cl.audioDump);
    // The command line wins over TSUMUGI_SAVE_DIR, and an empty variable is ignored just like an
    // unset one.
    if (cl.engine.saveDir.empty()) {
        const char* saveEnv = std::getenv("TSUMUGI_SAVE_DIR");
        if (saveEnv && *saveEnv) cl.engine.saveDir = saveEnv;
    }
    cl.engine.saveDir = Absolute(cl.engine.saveDir);
    // The built-in default is used as given; only a folder named on the command line is resolved
    // against the current folder.
    cl.engine.gameDir = cl.gameDir.empty() ? std::string(TSUMUGI_DEFAULT_GAME_DIR) : Absolute(cl.gameDir);

    // Both checks come before any back-end is created, so a refused folder or trace file ends the
    // run with code 2 before a window opens.
    if (!cl.dumpDir.empty() && !MakeDirs(cl.dumpDir))
        return Fail("cannot create the dump folder " + cl.dumpDir);
    if (!cl.trace.empty() && !platform::trace::Open(cl.trace))
        return Fail("cannot write the trace file " + cl.trace);

    std::unique_ptr<platform::Platform> backend;
    // A non-owning view of the headless back-end, kept after the move into backend so its
    // failed-dump count can be read once the engine returns.
    platform::headless::HeadlessPlatform* headless = nullptr;
    if (cl.headless) {
        platform::headless::HeadlessConfig config;
        if (!cl.input.empty()) {
            std::error_code ec;
            // A folder opens as a stream with nothing in it; it would pass for an empty script.
            if (std::filesystem::is_directory(cl.input, ec))
                return Fail("the input script " + cl.input + " is a folder");
            std::ifstream in(cl.input, std::ios::binary);
            std::stringstream text;
            // Reading is skipped when the open failed; a failed open or a read error then ends in
            // the same refusal.
            if (in) text << in.rdbuf();
            if (!in || in.bad()) return Fail("cannot read the input script " + cl.input);
            auto parsed = platform::headless::ParseInputScript(text.str());
            if (!parsed.ok()) return Fail(cl.input + ": " + parsed.error);
            config.script = std::move(parsed.commands);
        }
        // Without --dump-dir, dumps go to the folder tsumugi was started in.
        config.dumpDir = cl.dumpDir.empty() ? Absolute(".") : cl.dumpDir;
        config.maxTimeMs = cl.maxTime;
        config.audioDumpPath = cl.audioDump;
        auto platform = std::make_unique<platform::headless::HeadlessPlatform>(std::move(config));
        // An audio dump problem found while building the back-end refuses the run with code 2.
        if (!platform->AudioDumpError().empty()) return Fail(platform->AudioDumpError());
        headless = platform.get();
        backend = std::move(platform);
    } else {
        std::string error;
        platform::SdlPlatformOptions options;
        const char* integerEnv = std::getenv("TSUMUGI_INTEGER_SCALING");
        // The variable counts only when it is exactly 1; any other value leaves the choice to the
        // flag.
        options.integerScaling = cl.integerScaling || (integerEnv && std::strcmp(integerEnv, "1") == 0);
        backend = platform::CreateSdlPlatformFromModule(options, &error);
        if (!backend) return Fail(error + " (to run without a display, use --headless)", 1);
    }

    // The back-end is installed only for the engine's run, and it is cleared before the unique_ptr
    // destroys it at the end of main.
    platform::SetPlatform(backend.get());
    int code = RunEngine(cl.engine);
    platform::SetPlatform(nullptr);
    // The trace is closed only after the engine has returned, so the whole run reaches the file.
    platform::trace::Close();
    // A start failure is printed instead of the other messages, and the engine's code is returned
    // unchanged.
    if (!g_StartFailure.empty()) {
        std::fprintf(stderr, "tsumugi: %s\n", g_StartFailure.c_str());
    } else if (code == 3 && headless) {
        std::fprintf(stderr, "tsumugi: the run did not come to rest before --max-time\n");
    } else if (code == 0 && headless && headless->FailedDumps() > 0) {
        // Each failed dump was reported as it happened; a run whose dumps are missing has not done its work.
        code =
            Fail(std::to_string(headless->FailedDumps()) + " dump(s) could not be written", kExitDumpFailed);
    }
    return code;
}
