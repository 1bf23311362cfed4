// Single-instance locks: the game definition names two mutexes; here each is a lock file (flock) named
// after the mutex in a lock folder.  The folders are tried in order: $TSUMUGI_LOCK_DIR (a relative one is
// taken from the folder tsumugi was started in), $XDG_RUNTIME_DIR, then the temporary folder ($TMPDIR,
// else /tmp).  A lock held by a running engine disappears with its process, so a crash never leaves a
// stale lock behind.  Only a lock that another process holds means "already running"; a lock that cannot
// be made anywhere is reported to the caller, which plays without one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsumugi::platform {

class InstanceLock {
  public:
    enum class Outcome {
        Acquired,       // this process holds the lock now
        HeldElsewhere,  // another process holds it: the game is already running
        Unavailable,    // no lock file could be made in any folder (see `why`)
    };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        std::string path;  // the lock file taken or found held
        std::string why;   // Unavailable: every folder's failure, one after the other
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock folders in the order they are tried, from the environment; relative folders are made
    // absolute against the current folder, so call this before changing into the game folder.
    static std::vector<std::string> Folders();

    // Creates and takes the lock named `name` in the first of `folders` where its file can be made.
    Result TryAcquire(std::string_view name, const std::vector<std::string>& folders);
    // The same in Folders(); true only when the lock was taken.
    bool Acquire(std::string_view name) { return TryAcquire(name, Folders()).outcome == Outcome::Acquired; }
    void Release();
    bool Held() const { return m_fd >= 0; }

    // True when some process (this one included) holds the lock named `name` in one of `folders`, up to
    // the first folder a lock could be made in.  Never creates a lock file.
    static bool IsHeld(std::string_view name, const std::vector<std::string>& folders);
    static bool IsHeld(std::string_view name) { return IsHeld(name, Folders()); }
    // The lock file's name for a mutex name: unsafe bytes hex-encoded, and a long name shortened to a
    // prefix and a hash of the whole, so that any name makes a valid file name.
    static std::string FileName(std::string_view name);
    // The lock file's host path in the first folder.
    static std::string PathFor(std::string_view name);

  private:
    int m_fd = -1;
};

}  // namespace tsumugi::platform
