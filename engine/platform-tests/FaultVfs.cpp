/*
 * Puts a fault check in front of the SQLite file layer: install() registers a VFS that forwards to
 * the one that was default before. Its xOpen gives each opened file a wrapper whose methods
 * forward too, with writes and syncs first passing mayWrite(). The two setters only store into
 * process-wide atomics that mayWrite() reads, so a fault can be switched on while connections are
 * open, but it reaches just the connections opened after install().
 */
#include "FaultVfs.hpp"

#include <atomic>
#include <csignal>
#include <sqlite3.h>

namespace faultvfs {

namespace {

std::atomic<bool> diskFull{false};
// The value of writes at which the process dies, not a distance from now; 0 means off.
std::atomic<int> killAt{0};
// Runs across the files opened through this VFS, database and journal alike, and is never reset.
std::atomic<int> writes{0};
sqlite3_vfs* real = nullptr;

// Our file wraps the real VFS's file, which follows it in the same allocation.
struct File {
    // Must stay first: SQLite hands back a pointer to this member, and inner() casts it to File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// Counts a write or sync; false when it must fail as on a full disk.
bool mayWrite() {
    // The increment comes first, so n is the number of this very call, starting at 1. A call that
    // then fails as on a full disk is counted too.
    const int n = ++writes;
    const int at = killAt.load();
    if (at != 0 && n >= at) {
        // Raised before the call is forwarded, so the fatal write never reaches the real file.
        // SIGKILL cannot be caught, so no handler or destructor tidies up.
        std::raise(SIGKILL);
    }
    return !diskFull.load();
}

int xClose(sqlite3_file* f) {
    // Closes the wrapped file only; the memory of both belongs to SQLite.
    return inner(f)->pMethods->xClose(inner(f));
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    return mayWrite() ? inner(f)->pMethods->xWrite(inner(f), buf, amount, offset) : SQLITE_FULL;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    return mayWrite() ? inner(f)->pMethods->xSync(inner(f), flags) : SQLITE_FULL;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}

// Version 2: no memory-mapped I/O, so every write goes through xWrite.
const sqlite3_io_methods kMethods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after an open exactly when pMethods is set, even if the open failed. So
    // it starts null and is set below whenever the real file has methods to close.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (file->real->pMethods != nullptr) {
        file->base.pMethods = &kMethods;
    }
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return real->xRandomness(real, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return real->xSleep(real, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return real->xGetLastError(real, size, out);
}

sqlite3_vfs vfs{};

} // namespace

void install() {
    // A second run would find this VFS as the default and make it forward to itself without end.
    if (real != nullptr) {
        return;
    }
    real = sqlite3_vfs_find(nullptr);
    vfs.iVersion = 1;
    // SQLite allocates this many bytes per file: the wrapper, then the real file at file + 1.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "faultvfs";
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = nullptr;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    sqlite3_vfs_register(&vfs, 1);
}

void setDiskFull(bool full) {
    diskFull = full;
}

void killAtWrite(int n) {
    // With 40 writes counted, n = 3 stores 43: two more pass and the third kills. 0 needs its own
    // case, as 40 + 0 would kill at the next write.
    killAt = n == 0 ? 0 : writes.load() + n;
}

} // namespace faultvfs
