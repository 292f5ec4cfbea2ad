// The in-memory rollback store the kernel writes a delta to at every partition
// mark and reads back when it goes to one. Process-wide; the kernel calls it
// only from inside its own calls, which never overlap.
#pragma once

#include <cstdint>
#include <cstddef>

namespace zp::deltastore {

constexpr int kOk = 0;
constexpr int kBadKey = 565;    // no such key, or the entry is in the wrong state
constexpr int kPastEnd = 1082;  // a read beyond the end of the delta

int openForWrite(int pmark, int* key);
int openForRead(int key);
int close(int key);
int write(int key, uint32_t count, const char* bytes);
int read(int key, uint32_t count, char* buffer);
int remove(int key);

// What the store holds, for diagnostics and tests.
std::size_t entryCount();
uint64_t readPosition(int key);

}  // namespace zp::deltastore
