/*
 * Copies a demo game folder into the scratch directory held by m_dir and points TSUMUGI_LOCK_DIR
 * at it while the object lives. The destructor restores the earlier value, or unsets the variable
 * if there was none. Setting rewrites the copy's DDEMO file with one option changed.
 */
#include "support/DemoCopy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/GameFolder.h"
#include "support/ToolRunner.h"

namespace tsumugi::test {

DemoCopy::DemoCopy(const std::string& demoDir) {
    std::filesystem::copy(
        demoDir, m_dir.Path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Saved before the overwrite so the destructor can put it back.
    if (const char* previous = std::getenv("TSUMUGI_LOCK_DIR")) m_previousLockDir = previous;
    ::setenv("TSUMUGI_LOCK_DIR", m_dir.Path().c_str(), 1);
}

DemoCopy::~DemoCopy() {
    if (m_previousLockDir)
        ::setenv("TSUMUGI_LOCK_DIR", m_previousLockDir->c_str(), 1);
    else
        ::unsetenv("TSUMUGI_LOCK_DIR");
}

void DemoCopy::Setting(OptionKey key, long value) const {
    // The whole file is read, changed and written back in binary, so the other bytes keep their
    // values.
    const std::string text = SettingsTextWith(ReadWholeFile(PathOf("DDEMO")), key, value);
    std::ofstream(PathOf("DDEMO"), std::ios::binary) << text;
}

}  // namespace tsumugi::test
