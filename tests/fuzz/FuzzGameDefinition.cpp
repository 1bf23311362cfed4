// The game definition text: any bytes parsed into the definition's fields and section tables, and the
// counts the rest of the engine walks staying within their tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/GameDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tsumugi::ParseGameDefinitionText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int s = 1; s <= tsumugi::kDefinitionSectionCount; ++s) {
        const auto count = tsumugi::g_DefTables.counts[static_cast<size_t>(s)];
        if (count < 0 || count > tsumugi::kDefinitionSectionRoom[static_cast<size_t>(s)]) __builtin_trap();
    }
    return 0;
}
