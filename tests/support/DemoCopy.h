// A fresh copy of the built demo game in a temporary folder, with a lock folder of its own so that runs
// side by side never meet; the previous lock folder is put back when the copy goes.
#pragma once

#include <optional>
#include <string>

#include "core/Settings.h"
#include "support/TempDir.h"

namespace tsumugi::test {

class DemoCopy {
  public:
    explicit DemoCopy(const std::string& demoDir);
    ~DemoCopy();
    DemoCopy(const DemoCopy&) = delete;
    DemoCopy& operator=(const DemoCopy&) = delete;

    const std::string& Path() const { return m_dir.Path(); }
    std::string PathOf(const std::string& name) const { return m_dir.PathOf(name); }
    // Changes one key of the fresh installation's settings file "DDEMO".
    void Setting(OptionKey key, long value) const;

  private:
    TempDir m_dir;
    std::optional<std::string> m_previousLockDir;
};

}  // namespace tsumugi::test
