// The scenario's colour filter text: any bytes, applied twice over the state the first left
// (so that renaming, removing and a full list are reached), then the list looked up for a few names and
// every layer.  The state must stay within its fixed-size records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gfx/FilterList.h"
#include "gfx/LayerRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    ResetLayerState();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SetFilters(text);
    SetFilters(text);
    if (g_FilterCount < 0 || g_FilterCount > kFilterListRoom) std::abort();
    for (const LayerRecord& record : g_LayerRecords) {
        if (record.filter[sizeof record.filter - 1] != '\0') std::abort();
        if (FieldText(record.filter).empty()) std::abort();  // every record names a filter, "NULL" at least
    }
    for (const char* name : {"CG\\BG01", "CG\\EVE01", "CH0", "", "CG\\"}) {
        for (int layer = 0; layer <= 3; ++layer) {
            const int index = FindListFilter(name, layer);
            if (index < -1 || index >= g_FilterCount) std::abort();
        }
    }
    return 0;
}
