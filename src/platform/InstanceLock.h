// Single-instance locks: the game definition names two mutexes; here each is a lock file (flock) named
// after the mutex in the lock folder ($TSUMUGI_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp).  A lock held
// by a running engine disappears with its process, so a crash never leaves a stale lock behind.
#pragma once

#include <string>
#include <string_view>

namespace tsumugi::platform {

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates and takes the lock named `name`; false when another holder has it or it cannot be made.
    bool Acquire(std::string_view name);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // True when some process (this one included) holds the lock named `name`.  Never creates it.
    static bool IsHeld(std::string_view name);
    // The lock file's host path for a mutex name (the name's unsafe bytes are hex-encoded).
    static std::string PathFor(std::string_view name);

  private:
    int m_fd = -1;
};

}  // namespace tsumugi::platform
