// `audit`: reads a game folder the way the engine will and reports what would go wrong; exits 0 only
// for a clean folder, so builds and scripts can run it after every change.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ToolCommand.h"
#include "lib/GameAudit.h"

namespace tsumugi::tool {
namespace {

// Runs the audit of a game folder, prints the formatted report to standard output, and turns the
// report's verdict into the exit code. The report is printed in full whether or not the folder is
// clean. A failed write to standard output takes priority over the audit's verdict. DefineAudit
// binds one required GAME_DIR positional into a shared string that the returned closure passes on.
int RunAudit(const std::string& gameDir) {
    const AuditReport report = AuditGameFolder(gameDir);
    // The exit code is 0 for a clean report, 1 otherwise, and Fail's result when the report cannot
    // be written.
    if (!cmdline::WriteStdout(FormatAuditReport(report))) return Fail("audit", "cannot write the report");
    return report.Clean() ? 0 : 1;
}

std::function<int()> DefineAudit(CLI::App& command) {
    // The shared_ptr keeps the string CLI11 writes into alive after this function returns, until
    // the closure runs.
    auto gameDir = std::make_shared<std::string>();
    // The cmdline::NotEmpty check runs on the value during parsing, before the closure can call
    // RunAudit.
    command.add_option("GAME_DIR", *gameDir, "the game folder")->required()->check(cmdline::NotEmpty());
    return [gameDir] { return RunAudit(*gameDir); };
}

}  // namespace

TSUMUGI_TOOL_COMMAND("audit", "check a game folder as the engine will read it; exit 0 only when it is clean",
                     "Reads ms.mhu and the scenario it names and decodes every instruction in one sweep.\n"
                     "Reports, one line each, grouped by kind:\n"
                     "  opcode    undefined opcode numbers (the engine stops there)\n"
                     "  scenario  instructions cut off by the end of the image\n"
                     "  target    jump, call and table targets outside the image or not on an\n"
                     "            instruction start; conditions not followed by their 6-byte jump\n"
                     "  variable  variable indices outside 0..1023 (operands and conditions)\n"
                     "  picture   pictures the scenario names that the folder does not hold (loose\n"
                     "            files, CG\\EV.CGF, CG\\ST.CGF, CG\\EVB.CGF, composites of\n"
                     "            CG\\EVINFO.BIN, looked up as the engine looks them up)\n"
                     "  music, sound effect, voice effect, voice, movie\n"
                     "            sound files, voice clips (VOICE.LST and its archives) and movies\n"
                     "            the scenario names that are missing or do not decode\n"
                     "  probe     probe files VOICES\\vA*.wav missing for a format that is played\n"
                     "  archive   picture archives and tables that do not parse\n"
                     "  save      save and flag files under SAVE\\ that the engine cannot use\n"
                     "Only literal operands can be checked; names formatted at run time are listed in a\n"
                     "note.  Ends with a summary; exits 0 for a clean folder, 1 otherwise.",
                     "example: tsumugi-tool audit game", DefineAudit);

}  // namespace tsumugi::tool
