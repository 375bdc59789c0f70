/*
 * Puts one shared disk state in front of the program's file writes and SQLite's file calls, so
 * that they fail as they would on a full or unwritable disk. The file functions ask for a refusal
 * first and report it through errno. The SQLite side wraps the default VFS: an opened file carries
 * the default VFS's own file behind it, and calls go on to that one once the state lets them. The
 * state is read at each check, so a change also acts on connections already open. sqliteVfs() has
 * to run before a connection asks for the VFS by name, because its first call registers it.
 */
#include "Platform/Foundation/Disk.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "Platform/Foundation/Registry.h"

namespace platform {

Disk& Disk::shared() {
    return *Registry::shared<Disk>();
}

int Disk::refusal(bool needsRoom) const {
    switch (state()) {
        case State::Ok:
            return 0;
        case State::Full:
            return needsRoom ? ENOSPC : 0;
        case State::Unwritable:
            return EROFS;
    }
    return 0;
}

namespace {

// Leaves errno alone when the write may go ahead, so an earlier error is not wiped out.
bool refused(bool needsRoom) {
    const int error = Disk::shared().refusal(needsRoom);
    if (error) errno = error;
    return error != 0;
}

// pwrite may take fewer bytes than offered, so the loop goes on from what is done: of 10 bytes
// with 4 taken, the next call offers 6 at offset 4. An empty text succeeds without a call.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes the descriptor, keeping the errno of what went wrong before.
bool closeAfter(int fd, bool ok) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool writeThroughTemporary(const fs::path& file, const std::string& text, fs::perms mode) {
    // An empty text needs no room, so a full disk lets it through.
    if (refused(!text.empty())) return false;
    auto tmp = file;
    // Appended to the whole name (a.json gives a.json.tmp), which keeps the temporary in the
    // target's folder: a rename cannot cross file systems.
    tmp += ".tmp";
    // The umask narrows this mode, and a leftover temporary keeps its old one, hence the fchmod
    // below.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    ::fchmod(fd, static_cast<mode_t>(mode));
    // The write runs while the arguments are evaluated, so it is over before closeAfter saves
    // errno and closes the descriptor.
    const bool written = closeAfter(fd, writeAll(fd, text));
    // The rename swaps the file in one step: a reader finds the old text or the new one, not a
    // mixture.
    if (written && ::rename(tmp.c_str(), file.c_str()) == 0) return true;
    // A half-written copy would hold the room the disk lacked.
    const int error = errno;
    ::unlink(tmp.c_str());
    errno = error;
    return false;
}

// Within the file's own room: the text and blanks up to the old length, then the file cut to the text.
bool overwriteInPlace(const fs::path& file, const std::string& text) {
    if (refused(false)) return false;
    // Without O_TRUNC, which would give up the very room this write relies on, and without
    // O_CREAT, since a new file has no room of its own.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return closeAfter(fd, false);
    // A longer text would need new room, so it gets a full disk's error before a byte is changed.
    if (static_cast<off_t>(text.size()) > st.st_size) {
        errno = ENOSPC;
        return closeAfter(fd, false);
    }
    auto padded = text;
    // For a 10-byte file and a 4-byte text, 4 bytes and 6 blanks are written, then the file is cut
    // to 4.
    padded.resize(static_cast<std::size_t>(st.st_size), ' ');
    return closeAfter(fd, writeAll(fd, padded) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0);
}

// --- SQLite: the default VFS, asking the disk before a file grows ------------------------------

sqlite3_vfs* baseVfs() {
    // A null name asks SQLite for its default VFS. The answer is kept, so a later change of
    // default does not change what is wrapped.
    static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    return base;
}

// Our file: the default VFS's file follows it in the same allocation.
struct DiskFile {
    // Must stay the first member: SQLite hands back a pointer to it, and oursOf casts that to the
    // whole DiskFile.
    sqlite3_file file;
    sqlite3_file* real;
    const char* name;  // valid until the file closes
    // The database, its journal or its log, beside it in the home; SQLite's temporary files are the
    // system's.
    bool inHome;
};

DiskFile* oursOf(sqlite3_file* file) {
    return reinterpret_cast<DiskFile*>(file);
}

sqlite3_file* realOf(sqlite3_file* file) {
    return oursOf(file)->real;
}

// SQLITE_OK, or the code a write of `end` bytes from the start gets from a full or unwritable disk.
int writeRefusal(sqlite3_file* file, sqlite3_int64 end, int unwritableCode) {
    const auto state = Disk::shared().state();
    if (state == Disk::State::Ok || !oursOf(file)->inHome) return SQLITE_OK;
    if (state == Disk::State::Unwritable) return unwritableCode;
    sqlite3_int64 size = 0;
    // When the size cannot be read, the write goes on and the default VFS's file gives the
    // verdict.
    if (realOf(file)->pMethods->xFileSize(realOf(file), &size) != SQLITE_OK) return SQLITE_OK;
    // In a full 8192-byte file, rewriting the 4096 bytes at offset 4096 ends at 8192 and passes;
    // the same amount at offset 8192 ends at 12288 and is refused.
    return end > size ? SQLITE_FULL : SQLITE_OK;
}

// The tables differ only in the version number, which tells SQLite how far it may read: the
// shared-memory methods need 2, the fetch methods 3. The lambdas capture nothing, as they must
// become plain C function pointers; what they need comes from the file.
template <int Version>
constexpr sqlite3_io_methods ioMethods() {
    return {
        Version,
        [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
        },
        [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            if (const int refusal = writeRefusal(f, offset + amount, SQLITE_IOERR_WRITE)) return refusal;
            return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            // Cutting a file needs no room, so only an unwritable disk refuses it.
            if (oursOf(f)->inHome && Disk::shared().refusal(false)) return SQLITE_IOERR_TRUNCATE;
            return realOf(f)->pMethods->xTruncate(realOf(f), size);
        },
        [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
        [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
        [](sqlite3_file* f, int op, void* arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
        // The log's index grows a file of its own beside the database.
        [](sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
            // Without `extend` SQLite only asks for a region that exists already, so nothing can
            // grow.
            if (extend && Disk::shared().state() != Disk::State::Ok) {
                const std::string index = std::string(oursOf(f)->name) + "-shm";
                struct stat st {};
                // Regions count from 0: region 1 of 32768 bytes needs an index of 65536. A missing
                // index counts as too short.
                const auto end = static_cast<off_t>(region + 1) * regionSize;
                if (::stat(index.c_str(), &st) != 0 || st.st_size < end) return SQLITE_IOERR_SHMSIZE;
            }
            return realOf(f)->pMethods->xShmMap(realOf(f), region, regionSize, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
        [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
        [](sqlite3_file* f, int remove) { return realOf(f)->pMethods->xShmUnmap(realOf(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
        },
    };
}

// One table per version the default VFS's files may have: ours claims no method theirs lacks.
constexpr sqlite3_io_methods kIoMethods[] = {ioMethods<1>(), ioMethods<2>(), ioMethods<3>()};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags);

// Starts from a copy so that limits such as the longest path stay the default's. The callbacks
// pass on baseVfs() instead of the VFS they are given, because the default's methods expect their
// own object and its pAppData.
sqlite3_vfs makeVfs() {
    sqlite3_vfs vfs = *baseVfs();
    vfs.iVersion = 2;  // the system-call overrides are the default VFS's own business
    // SQLite allocates this many bytes for each file it opens: our part, then the default's, which
    // openFile places right behind.
    vfs.szOsFile = static_cast<int>(sizeof(DiskFile)) + baseVfs()->szOsFile;
    vfs.pNext = nullptr;
    vfs.zName = "lockapp-disk";
    vfs.pAppData = nullptr;
    vfs.xOpen = openFile;
    vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
        // A deletion brings a name but not the open flags that decide inHome, so an unwritable
        // disk refuses them all. A full one lets them through.
        if (Disk::shared().refusal(false)) return SQLITE_IOERR_DELETE;
        return baseVfs()->xDelete(baseVfs(), name, syncDir);
    };
    vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return baseVfs()->xAccess(baseVfs(), name, flags, out);
    };
    vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return baseVfs()->xFullPathname(baseVfs(), name, size, out);
    };
    vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return baseVfs()->xDlOpen(baseVfs(), name); };
    vfs.xDlError = [](sqlite3_vfs*, int size, char* out) { baseVfs()->xDlError(baseVfs(), size, out); };
    vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
        return baseVfs()->xDlSym(baseVfs(), handle, symbol);
    };
    vfs.xDlClose = [](sqlite3_vfs*, void* handle) { baseVfs()->xDlClose(baseVfs(), handle); };
    vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) {
        return baseVfs()->xRandomness(baseVfs(), size, out);
    };
    vfs.xSleep = [](sqlite3_vfs*, int micros) { return baseVfs()->xSleep(baseVfs(), micros); };
    vfs.xCurrentTime = [](sqlite3_vfs*, double* now) { return baseVfs()->xCurrentTime(baseVfs(), now); };
    vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
        return baseVfs()->xGetLastError(baseVfs(), size, out);
    };
    vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* now) {
        return baseVfs()->xCurrentTimeInt64(baseVfs(), now);
    };
    vfs.xSetSystemCall = nullptr;
    vfs.xGetSystemCall = nullptr;
    vfs.xNextSystemCall = nullptr;
    return vfs;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = oursOf(file);
    // SQLite closes a file whose pMethods is set even when its open failed, so this stays null
    // until the default VFS has set its own.
    ours->file.pMethods = nullptr;
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    // SQLite passes a null name for a temporary file; the empty text keeps `name` fit for building
    // a string.
    ours->name = name ? name : "";
    ours->inHome = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL));
    const int rc = baseVfs()->xOpen(baseVfs(), name, ours->real, flags, outFlags);
    if (const auto* methods = ours->real->pMethods) {
        // Clamped to the tables we have: 0 counts as 1 and 4 as 3, and version 3 takes the entry
        // at index 2.
        const int version = methods->iVersion < 1 ? 1 : methods->iVersion > 3 ? 3 : methods->iVersion;
        ours->file.pMethods = &kIoMethods[version - 1];
    }
    return rc;
}

}  // namespace

const char* sqliteVfs() {
    static sqlite3_vfs vfs = makeVfs();
    static std::once_flag registered;
    // SQLite keeps the pointer, so the VFS has to be static. The 0 leaves the platform's VFS as
    // the default: only connections that name ours pass through it.
    std::call_once(registered, [] { sqlite3_vfs_register(&vfs, 0); });
    return vfs.zName;
}

bool writeFileAtomically(const fs::path& file, const std::string& text, fs::perms mode) {
    if (writeThroughTemporary(file, text, mode)) return true;
    // The first attempt's error is the one reported, whatever the fallback does to errno.
    const int error = errno;
    std::error_code ec;
    if (fs::exists(file, ec) && overwriteInPlace(file, text)) return true;
    errno = error;
    return false;
}

bool removeAll(const fs::path& path) {
    std::error_code ec;
    // Asked before the disk, so a missing path succeeds even when nothing can be written. The link
    // itself is looked at, not its target, so a dangling link still gets removed.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return true;
    if (refused(false)) return false;
    fs::remove_all(path, ec);
    return !ec;
}

}  // namespace platform
