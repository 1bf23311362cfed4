// The trace: one JSON object per line, {"t": platform ms, "ev": name, ...fields}, written when a trace
// file was asked for (--trace).  Every subsystem reports its events through Emit(); the same data and
// input give the same trace, so tests compare traces line by line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tsumugi::platform::trace {

using Fields = nlohmann::ordered_json;

// Starts writing to `path` (truncated).  False when the file cannot be created.
bool Open(const std::string& path);
// Also keeps every line in memory (tests read them back with Lines()).
void Capture(bool on);
void Close();
bool Enabled();
// Options that switch on verbose event families (for example "ops" for one line per instruction).
void EnableFamily(std::string_view family, bool on);
bool FamilyEnabled(std::string_view family);

// Writes {"t":..., "ev": event, ...fields}.  `fields` must be an object (or null for none).
void Emit(std::string_view event, const Fields& fields = nullptr);

const std::vector<std::string>& Lines();
void ClearLines();

}  // namespace tsumugi::platform::trace
