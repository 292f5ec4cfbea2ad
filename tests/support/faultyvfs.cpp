/*
 * Puts a layer between SQLite and its default file layer. vfsOpen gives each opened file our
 * method table; reads, writes and syncs then pass through shouldFail, which counts them and either
 * reports an error or lets the call go on to the real layer, while the other calls are forwarded
 * uncounted. The counters, the saved real layer and the registered record are globals, so only one
 * FaultyVfs may live at a time. It must exist before the database is opened, since SQLite picks
 * the default layer at that moment.
 */
#include "tests/support/faultyvfs.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace zp::test {

namespace {

// Numbers the operations of one kind across all files. The fields are atomic because connections
// on several threads may share them, and ++seen gives each operation its own number.
struct Counter {
    std::atomic<int64_t> seen{0};
    std::atomic<int64_t> failAt{0};  // 0: never
    std::atomic<bool> sticky{false};

    // Counts one operation; true when it is to fail.
    bool next() {
        const int64_t n = ++seen;
        const int64_t k = failAt.load();
        // Without k > 0 a sticky counter that is not armed would fail everything, since every n is
        // above 0. With failAt 7, operation 6 passes and 7 fails; 8 passes again unless sticky is
        // set.
        return k > 0 && (n == k || (sticky && n > k));
    }
};

// Indexed by the value of Operation, so a further kind needs a larger array.
std::array<Counter, 3> counters;
std::atomic<int64_t> failed{0};
std::atomic<bool> passSyncs{true};
sqlite3_vfs* real = nullptr;
sqlite3_vfs faulty;

Counter& counter(FaultyVfs::Operation operation) { return counters[std::size_t(operation)]; }

// Our file record, with the real layer's record right behind it.
struct FaultyFile {
    // Has to stay the first member: SQLite hands back a pointer to it, which self() casts to the
    // whole record.
    sqlite3_file base;
    // The address just past this record, valid only because szOsFile asks SQLite for room for
    // both.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* self(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file); }

bool shouldFail(FaultyVfs::Operation operation) {
    if (!counter(operation).next()) return false;
    ++failed;
    return true;
}

int fileClose(sqlite3_file* f) { return self(f)->inner()->pMethods->xClose(self(f)->inner()); }
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    if (shouldFail(FaultyVfs::Operation::Read)) return SQLITE_IOERR_READ;
    return self(f)->inner()->pMethods->xRead(self(f)->inner(), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, void const* buffer, int amount, sqlite3_int64 offset) {
    // Returns before the real write, so the file keeps its old contents, and reports the code of a
    // full disk.
    if (shouldFail(FaultyVfs::Operation::Write)) return SQLITE_FULL;
    return self(f)->inner()->pMethods->xWrite(self(f)->inner(), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return self(f)->inner()->pMethods->xTruncate(self(f)->inner(), size);
}
int fileSync(sqlite3_file* f, int flags) {
    // Comes before the passSyncs test so that syncs are counted and can fail even when they are
    // not passed on.
    if (shouldFail(FaultyVfs::Operation::Sync)) return SQLITE_IOERR_FSYNC;
    if (!passSyncs) return SQLITE_OK;
    return self(f)->inner()->pMethods->xSync(self(f)->inner(), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return self(f)->inner()->pMethods->xFileSize(self(f)->inner(), size); }
int fileLock(sqlite3_file* f, int level) { return self(f)->inner()->pMethods->xLock(self(f)->inner(), level); }
int fileUnlock(sqlite3_file* f, int level) { return self(f)->inner()->pMethods->xUnlock(self(f)->inner(), level); }
int fileCheckReserved(sqlite3_file* f, int* out) {
    return self(f)->inner()->pMethods->xCheckReservedLock(self(f)->inner(), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return self(f)->inner()->pMethods->xFileControl(self(f)->inner(), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return self(f)->inner()->pMethods->xSectorSize(self(f)->inner()); }
int fileDevice(sqlite3_file* f) { return self(f)->inner()->pMethods->xDeviceCharacteristics(self(f)->inner()); }

// Version 1: no shared memory and no memory mapping, which a rollback journal never needs.
sqlite3_io_methods const methods = {1,          fileClose,         fileRead,    fileWrite,      fileTruncate,
                                    fileSync,   fileSize,          fileLock,    fileUnlock,     fileCheckReserved,
                                    fileControl, fileSectorSize,   fileDevice,  nullptr,        nullptr,
                                    nullptr,    nullptr,           nullptr,     nullptr};

int vfsOpen(sqlite3_vfs*, char const* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapper = self(file);
    // Clears our part only to begin with a known state; the method pointer is set once the real
    // open has returned.
    std::memset(wrapper, 0, sizeof(FaultyFile));
    // The real layer gets its own record as first argument, here and in the functions below,
    // because it may look up its own data there.
    int code = real->xOpen(real, name, wrapper->inner(), flags, outFlags);
    // A failed open leaves no methods, so SQLite does not close the file.
    wrapper->base.pMethods = wrapper->inner()->pMethods ? &methods : nullptr;
    return code;
}
int vfsDelete(sqlite3_vfs*, char const* name, int syncDir) { return real->xDelete(real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, char const* name, int flags, int* out) { return real->xAccess(real, name, flags, out); }
int vfsFullPathname(sqlite3_vfs*, char const* name, int n, char* out) { return real->xFullPathname(real, name, n, out); }
void* vfsDlOpen(sqlite3_vfs*, char const* name) { return real->xDlOpen(real, name); }
void vfsDlError(sqlite3_vfs*, int n, char* message) { real->xDlError(real, n, message); }
// Takes a handle and a symbol name and returns a pointer to a function without parameters.
void (*vfsDlSym(sqlite3_vfs*, void* handle, char const* symbol))(void) { return real->xDlSym(real, handle, symbol); }
void vfsDlClose(sqlite3_vfs*, void* handle) { real->xDlClose(real, handle); }
int vfsRandomness(sqlite3_vfs*, int n, char* out) { return real->xRandomness(real, n, out); }
int vfsSleep(sqlite3_vfs*, int micro) { return real->xSleep(real, micro); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return real->xCurrentTime(real, out); }
int vfsLastError(sqlite3_vfs*, int n, char* out) { return real->xGetLastError(real, n, out); }

}  // namespace

FaultyVfs::FaultyVfs(bool realSyncs) {
    passSyncs = realSyncs;
    sqlite3_initialize();
    // Has to be looked up before faulty is registered as the default; otherwise real would be
    // faulty itself and each forwarded call would recurse.
    real = sqlite3_vfs_find(nullptr);
    if (!real) throw std::runtime_error("no default SQLite file layer");
    std::memset(&faulty, 0, sizeof faulty);
    // Version 1 tells SQLite not to use the members added to the record later, which stay zero.
    faulty.iVersion = 1;
    // SQLite allocates this many bytes per file: with an 8-byte FaultyFile and a real record of
    // 120 bytes, 128.
    faulty.szOsFile = int(sizeof(FaultyFile)) + real->szOsFile;
    faulty.mxPathname = real->mxPathname;
    faulty.zName = "morvel-faulty";
    faulty.xOpen = vfsOpen;
    faulty.xDelete = vfsDelete;
    faulty.xAccess = vfsAccess;
    faulty.xFullPathname = vfsFullPathname;
    faulty.xDlOpen = vfsDlOpen;
    faulty.xDlError = vfsDlError;
    faulty.xDlSym = vfsDlSym;
    faulty.xDlClose = vfsDlClose;
    faulty.xRandomness = vfsRandomness;
    faulty.xSleep = vfsSleep;
    faulty.xCurrentTime = vfsCurrentTime;
    faulty.xGetLastError = vfsLastError;
    clear();
    resetCounts();
    // Comes last because SQLite may use the record as soon as it is registered; the 1 makes it the
    // default.
    sqlite3_vfs_register(&faulty, 1);
}

FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&faulty);
    // The real layer was never unregistered; registering it again with 1 makes it the default once
    // more.
    sqlite3_vfs_register(real, 1);
}

void FaultyVfs::failAt(Operation operation, int64_t k, bool sticky) {
    auto& c = counter(operation);
    c.sticky = sticky;
    // Turns the relative k into an absolute number: after 5 writes, k = 2 arms write 7. It is
    // stored after sticky, so a thread that sees the new number also sees its mode.
    c.failAt = c.seen + k;
}

// Disarms the failures but keeps the counts and the number of failures so far.
void FaultyVfs::clear() {
    for (auto& c : counters) {
        c.failAt = 0;
        c.sticky = false;
    }
}

int64_t FaultyVfs::count(Operation operation) const { return counter(operation).seen; }

void FaultyVfs::resetCounts() {
    for (auto& c : counters) {
        // A pending failure is dropped too, because its number was reckoned from the old count.
        c.failAt = 0;
        c.seen = 0;
    }
    failed = 0;
}

int64_t FaultyVfs::failures() const { return failed; }

}  // namespace zp::test
