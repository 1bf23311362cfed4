/*
 * Keeps the trace state in globals: an optional file and an optional in-memory line list, and
 * either one enables Emit. Emit builds one ordered JSON object per event, with time and name
 * first, and sends it to each active target. Families are a separate set that only FamilyEnabled
 * consults.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <set>
#include <vector>

#include "platform/Platform.h"

namespace tsumugi::platform::trace {
namespace {

FILE* g_TraceFile = nullptr;
bool g_Capture = false;
std::vector<std::string> g_Lines;
std::set<std::string, std::less<>> g_Families;

}  // namespace

bool Open(const std::string& path) {
    // Any earlier trace file is closed first, so only one is open at a time.
    Close();
    g_TraceFile = std::fopen(path.c_str(), "wb");
    return g_TraceFile != nullptr;
}

void Capture(bool on) {
    g_Capture = on;
}

void Close() {
    if (g_TraceFile) std::fclose(g_TraceFile);
    g_TraceFile = nullptr;
}

bool Enabled() {
    return g_TraceFile != nullptr || g_Capture;
}

void EnableFamily(std::string_view family, bool on) {
    if (on) {
        g_Families.emplace(family);
    } else if (auto it = g_Families.find(family); it != g_Families.end()) {
        g_Families.erase(it);
    }
}

bool FamilyEnabled(std::string_view family) {
    return Enabled() && g_Families.count(family) != 0;
}

void Emit(std::string_view event, const Fields& fields) {
    if (!Enabled()) return;
    Fields line;
    // The time is 0 when no back-end is installed, because Sys() would abort.
    line["t"] = HasPlatform() ? Sys().TimeMs() : 0;
    line["ev"] = event;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    }
    // Invalid UTF-8 (a damaged Shift-JIS string) is replaced rather than aborting the dump.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (g_TraceFile) {
        std::fputs(text.c_str(), g_TraceFile);
        std::fputc('\n', g_TraceFile);
        // Each line is flushed at once, so the file is complete up to the last event even if the
        // process stops abruptly.
        std::fflush(g_TraceFile);
    }
    if (g_Capture) g_Lines.push_back(std::move(text));
}

const std::vector<std::string>& Lines() {
    return g_Lines;
}

void ClearLines() {
    g_Lines.clear();
}

}  // namespace tsumugi::platform::trace
