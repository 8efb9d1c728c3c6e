#pragma once

// A SQLite VFS for tests that passes every call to the real one, except that it can make
// writes fail as on a full disk, or kill the process at an exact write: the storage faults
// a settings store must survive, reached through SQLite's own file layer.
namespace faultvfs {

// Makes this VFS SQLite's default; connections opened afterwards use it. Idempotent.
void install();
// While set, every write and sync fails with SQLITE_FULL, as on a full disk.
void setDiskFull(bool full);
// The process sends itself SIGKILL just before its nth write or sync from now (1 = the
// next one); 0 turns it off.
void killAtWrite(int n);

} // namespace faultvfs
