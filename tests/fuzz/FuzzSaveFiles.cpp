// Save and flag files of any bytes: the slot and quick-save checks with a small and the real record
// size, every field of a record read through the record view, and the data-flag file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "save/FlagFiles.h"
#include "save/SaveFile.h"
#include "save/SaveRecordLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    const std::span<const uint8_t> file(data, size);
    for (const int32_t recordSize : {8, static_cast<int32_t>(kSaveRecordBytes)}) {
        const SaveFileShape shape = SaveFileShapeOf("TSDM", 4, recordSize);
        for (const SaveFileKind kind : {SaveFileKind::Slots, SaveFileKind::QuickSaves}) {
            const SaveFileCheck check = CheckSaveFile(file, shape, kind);
            for (size_t i = 0; i < std::min<size_t>(check.records + 1, 12); ++i)
                SaveFileRecord(file, shape, i);
        }
    }

    // One record: the input at its front, zeros after it.
    std::vector<uint8_t> record(kSaveRecordBytes, 0);
    std::copy_n(data, std::min(size, record.size()), record.begin());
    const SaveRecordView view(record);
    for (size_t f = 0; f < kSaveFieldCount; ++f) {
        const SaveField field = static_cast<SaveField>(f);
        view.Field(field);
        view.Text(field);
        const size_t width = SaveFieldWidth(field);
        if (width == 1 || width == 2 || width == 4) view.Unsigned(field);
    }
    for (size_t i = 0; i < 1024; ++i)
        view.Variable(i);
    view.IsEmpty();

    for (const int32_t pictures : {0, 1, 300, 4096})
        ReadDataFlags(file, pictures);
    return 0;
}
