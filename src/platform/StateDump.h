// The state snapshot written by an input script's `state FILE.json`: each subsystem registers a writer
// that adds its fields.  Writers are called in registration order, so the file is stable.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tsumugi::platform::state {

using Writer = std::function<void(nlohmann::ordered_json&)>;

// Registers (or replaces, for the same name) the writer of one subsystem.
void Register(const std::string& name, Writer writer);
void Unregister(const std::string& name);
void Clear();
nlohmann::ordered_json Collect();

}  // namespace tsumugi::platform::state
