#pragma once
// One program at a time on a home, as a phone runs one copy of the application: two copies over the
// same preferences and databases overwrite each other's changes. The hold is the kernel's lock on a
// file in the home (an open-file-description lock), so it goes with the process however it ends: a
// copy that was killed leaves the home free at once, never a stale file to remove. A relaunch keeps
// the process, and so the hold.

#include <filesystem>
#include <string>

class HomeLock {
  public:
    // The file in the home that is locked; it holds the holder's process id.
    static constexpr const char* kFileName = "lockapp.lock";

    // Takes the home's lock, making the home if missing.
    explicit HomeLock(const std::filesystem::path& home);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Not held because another copy holds it, not for a fault of the home.
    bool inUse() const { return inUse_; }
    // Why it is not held: the home and the copy that runs on it (with its process id when it wrote
    // one), or what is wrong with the file and what to do.
    const std::string& refusal() const { return refusal_; }

  private:
    int fd_ = -1;
    bool inUse_ = false;
    std::string refusal_;
};
