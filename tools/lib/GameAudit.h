// The audit of a game folder: reads it the way the engine will and lists what would go wrong before
// anyone plays.  The scenario is decoded in one sweep with the engine's decoder; every jump, call and
// table target, every variable index, and every picture, music track, sound effect, voice effect, voice
// clip and movie the scenario names literally is checked against the folder, names resolved as the
// engine resolves them (the picture store's lookup, case-insensitive paths); the archives, the voice
// list and archives, the probe files, the save files and the flag files are parsed as the engine parses
// them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tsumugi::tool {

struct AuditProblem {
    std::string category;  // "scenario", "opcode", "target", "variable", "picture", "music", ...
    std::string text;
};

struct AuditReport {
    size_t imageBytes = 0;
    size_t instructions = 0;                // decoded in the sweep
    std::map<std::string, size_t> checked;  // names and files checked, by kind
    std::vector<AuditProblem> problems;
    std::vector<std::string> notes;  // what the audit cannot check, and why

    bool Clean() const { return problems.empty(); }
    size_t Count(const std::string& category) const;
};

// Audits the folder at `hostDir`.  The current directory is the folder while it runs and is restored.
AuditReport AuditGameFolder(const std::string& hostDir);

// The report as text: problems grouped by category (at most `perCategory` lines each, then a count),
// the notes, and a summary line.
std::string FormatAuditReport(const AuditReport& report, size_t perCategory = 200);

}  // namespace tsumugi::tool
