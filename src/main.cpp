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
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

const char kUsage[] =
    "usage: tsumugi [options] [GAME_DIR]\n"
    "\n"
    "Plays the game in GAME_DIR (default: the bundled demo game).\n"
    "\n"
    "options:\n"
    "  --headless        run without a window on a virtual clock (tests, automation)\n"
    "  --input FILE      the headless run's input script\n"
    "  --trace FILE      write the trace of engine events (JSON lines)\n"
    "  --trace-ops       also trace every instruction the scenario runs\n"
    "  --dump-dir DIR    where frame (PNG) and state (JSON) dumps go (created when missing)\n"
    "  --max-time MS     end a headless run that never comes to rest after MS ms of virtual time\n"
    "                    (default 3600000); it then exits with code 3\n"
    "  --windowed        play in a window this time (the settings file is not changed)\n"
    "  --fullscreen      play full screen this time (the settings file is not changed)\n"
    "  --integer-scaling scale the picture by whole factors only (sharp pixels, wider black bars);\n"
    "                    also TSUMUGI_INTEGER_SCALING=1\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

struct CommandLine {
    tsumugi::EngineOptions engine;
    bool headless = false;
    bool integerScaling = false;
    std::string input;
    std::string trace;
    std::string dumpDir;
    uint64_t maxTime = 3600000;
};

// Paths given on the command line are relative to where tsumugi was started, not to the game folder
// the engine changes into.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool MakeDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

int Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "tsumugi: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tsumugi;
    CommandLine cl;
    std::string gameDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tsumugi %s\n", TSUMUGI_VERSION);
            return 0;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--windowed") {
            cl.engine.fullScreen = false;
        } else if (arg == "--fullscreen") {
            cl.engine.fullScreen = true;
        } else if (arg == "--integer-scaling") {
            cl.integerScaling = true;
        } else if (arg == "--trace-ops") {
            cl.engine.traceOps = true;
        } else if (arg == "--input" || arg == "--trace" || arg == "--dump-dir" || arg == "--max-time") {
            const char* v = value(arg.c_str());
            if (!v) return Fail(arg + " needs a value (see --help)");
            if (arg == "--input")
                cl.input = Absolute(v);
            else if (arg == "--trace")
                cl.trace = Absolute(v);
            else if (arg == "--dump-dir")
                cl.dumpDir = Absolute(v);
            else {
                char* end = nullptr;
                const unsigned long long ms = std::strtoull(v, &end, 10);
                if (!end || *end || ms == 0)
                    return Fail("--max-time takes a positive number of milliseconds");
                cl.maxTime = ms;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Fail("unknown option " + arg + " (see --help)");
        } else if (gameDir.empty()) {
            gameDir = arg;
        } else {
            return Fail("only one game folder can be given");
        }
    }
    if (!cl.input.empty() && !cl.headless) return Fail("--input needs --headless");
    cl.engine.gameDir = gameDir.empty() ? std::string(TSUMUGI_DEFAULT_GAME_DIR) : Absolute(gameDir);

    if (!cl.dumpDir.empty() && !MakeDirs(cl.dumpDir))
        return Fail("cannot create the dump folder " + cl.dumpDir);
    if (!cl.trace.empty() && !platform::trace::Open(cl.trace))
        return Fail("cannot write the trace file " + cl.trace);

    std::unique_ptr<platform::Platform> backend;
    if (cl.headless) {
        platform::headless::HeadlessConfig config;
        if (!cl.input.empty()) {
            std::ifstream in(cl.input, std::ios::binary);
            if (!in) return Fail("cannot read the input script " + cl.input);
            std::stringstream text;
            text << in.rdbuf();
            auto parsed = platform::headless::ParseInputScript(text.str());
            if (!parsed.ok()) return Fail(cl.input + ": " + parsed.error);
            config.script = std::move(parsed.commands);
        }
        config.dumpDir = cl.dumpDir.empty() ? Absolute(".") : cl.dumpDir;
        config.maxTimeMs = cl.maxTime;
        backend = std::make_unique<platform::headless::HeadlessPlatform>(std::move(config));
    } else {
        std::string error;
        platform::SdlPlatformOptions options;
        const char* integerEnv = std::getenv("TSUMUGI_INTEGER_SCALING");
        options.integerScaling = cl.integerScaling || (integerEnv && std::strcmp(integerEnv, "1") == 0);
        backend = platform::CreateSdlPlatform(options, &error);
        if (!backend) return Fail(error + " (to run without a display, use --headless)", 1);
    }

    platform::SetPlatform(backend.get());
    const int code = RunEngine(cl.engine);
    platform::SetPlatform(nullptr);
    platform::trace::Close();
    if (!g_StartFailure.empty())
        std::fprintf(stderr, "tsumugi: %s\n", g_StartFailure.c_str());
    else if (code == 3 && cl.headless)
        std::fprintf(stderr, "tsumugi: the run did not come to rest before --max-time\n");
    return code;
}
