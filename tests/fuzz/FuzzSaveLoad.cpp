// Both save files of any bytes as the engine loads them: the input is written as "SaveData.SAV" and as
// "SaveData.QSV" in a save folder of the fuzzer's own, read and checked as the load commands do, and
// every record handed on is checked against a scenario before it could be restored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ScriptState.h"
#include "save/SaveFolder.h"
#include "save/SaveRecordLayout.h"
#include "save/SaveStore.h"
#include "script/GameRecord.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-saves-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    SetSaveFolder(Folder());
    g_ScenarioImage.assign(5000, 0);
    Put(Folder() + "/SaveData.SAV", data, size);
    Put(Folder() + "/SaveData.QSV", data, size);
    for (const int32_t recordSize : {8, static_cast<int32_t>(kSaveRecordBytes)}) {
        const SaveFileShape shape = SaveFileShapeOf("TSDM", 4, recordSize);
        for (const SaveFileKind kind : {SaveFileKind::Slots, SaveFileKind::QuickSaves}) {
            const SaveFileRead read = ReadSaveFile(shape, kind);
            if (read.state != SaveFileState::Ready && (!read.bytes.empty() || read.records != 0))
                __builtin_trap();
            for (size_t i = 0; i < read.records; ++i) {
                const auto record = RecordOf(read, shape, i);
                if (record.size() != shape.recordBytes) __builtin_trap();
                std::string problem;
                CheckGameRecord(record, problem);
            }
        }
    }
    return 0;
}
