/*
 * Runs the tool binary in a forked child with stdout and stderr redirected into files in the temp
 * folder, waits for it, then reads both files back into a ToolRun.
 */
#include "support/ToolRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tsumugi::test {

ToolRun RunTool(const TempDir& dir, const std::vector<std::string>& args) {
    const std::string binary = TSUMUGI_BINARY_DIR "/tools/tsumugi-tool";
    const std::string outPath = dir.PathOf(".stdout"), errPath = dir.PathOf(".stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit codes 126 (redirection failed) and 127 (exec failed) follow shell conventions;
        // _exit skips the parent's cleanup in the child.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ToolRun run;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
    // A signal-killed child reports 128 plus the signal, e.g. 137 for signal 9; a fork or wait
    // failure leaves exitCode -1 and empty output.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

}  // namespace tsumugi::test
