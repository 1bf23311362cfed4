/*
 * Keeps a process-wide list of named writers and runs them in list order into one JSON object to
 * build the state snapshot.
 */
#include "platform/StateDump.h"

#include <utility>
#include <vector>

namespace tsumugi::platform::state {
namespace {
std::vector<std::pair<std::string, Writer>> g_Writers;
}

void Register(const std::string& name, Writer writer) {
    // A name that is already present keeps its place and only gets the new writer, so replacing a
    // writer leaves the snapshot order unchanged.
    for (auto& entry : g_Writers) {
        if (entry.first == name) {
            entry.second = std::move(writer);
            return;
        }
    }
    g_Writers.emplace_back(name, std::move(writer));
}

void Unregister(const std::string& name) {
    std::erase_if(g_Writers, [&](const auto& entry) { return entry.first == name; });
}

void Clear() {
    g_Writers.clear();
}

nlohmann::ordered_json Collect() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, writer] : g_Writers)
        writer(out);
    return out;
}

}  // namespace tsumugi::platform::state
