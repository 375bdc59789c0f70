#pragma once
// The phone's disk, which holds the home. It may be full: a write that needs new room then fails with
// ENOSPC, as a file system's would, while overwriting, shrinking and removing in place still work. Or
// unwritable: every write and removal fails (EROFS). Tests and the terminal's `disk` knob set its
// state; our own file writes (writeFileAtomically, removeAll) and the application's SQLite
// connections (through the VFS named by sqliteVfs(), a thin layer over the platform's default one)
// ask it before they write.

#include <atomic>
#include <filesystem>
#include <string>

namespace platform {

namespace fs = std::filesystem;

class Disk {
  public:
    // The phone's, not the application's: it outlives it (Registry.h).
    static constexpr bool kOutlivesApplication = true;
    enum class State { Ok, Full, Unwritable };

    static Disk& shared();
    State state() const { return state_.load(std::memory_order_relaxed); }
    void setState(State state) { state_.store(state, std::memory_order_relaxed); }
    // 0 when a write may go ahead, else the error a file system gives it: ENOSPC for one that needs
    // new room on a full disk, EROFS for any on an unwritable one.
    int refusal(bool needsRoom) const;

  private:
    std::atomic<State> state_{State::Ok};
};

// The SQLite VFS the application's connections open with (registered on the first call).
const char* sqliteVfs();

// Writes the text to the file through a temporary file and a rename, with the given mode. When that
// fails and the text is no longer than the file, the text is written over the file in place (padded
// with blanks to its old length, so that a JSON file reads whole at every step) and the file is cut
// to it: a change that needs no new room goes through on a full disk. False, with errno set, when
// the file was left as it was.
bool writeFileAtomically(const fs::path& file, const std::string& text, fs::perms mode);

// Removes the file, or the folder with all below it; true when nothing of it is left.
bool removeAll(const fs::path& path);

}  // namespace platform
