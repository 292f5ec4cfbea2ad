// The in-memory rollback store: one ordered map from key to delta buffer.
#include "engine/parasolid/deltastore.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zp::deltastore {

namespace {

// Once set, reading stays set after a close, so a delta is filled in one writing session and can
// afterwards be reopened for reading but not for writing.
struct DeltaBuffer {
    std::vector<char> bytes;
    bool open = false;
    bool reading = false;
    uint64_t readPosition = 0;
    int pmark = 0;
};

std::map<int, DeltaBuffer>& store() {
    static std::map<int, DeltaBuffer> deltas;
    return deltas;
}

DeltaBuffer* find(int key) {
    auto it = store().find(key);
    return it == store().end() ? nullptr : &it->second;
}

}  // namespace

int openForWrite(int pmark, int* key) {
    // One above the largest key held: with 1, 2 and 5 the next is 6. Removing the largest makes
    // its number available again.
    int next = store().empty() ? 1 : store().rbegin()->first + 1;
    DeltaBuffer& entry = store()[next];
    entry = DeltaBuffer{};
    entry.open = true;
    entry.pmark = pmark;
    *key = next;
    return kOk;
}

int openForRead(int key) {
    DeltaBuffer* entry = find(key);
    // An entry still open, for writing or reading, has to be closed first.
    if (!entry || entry->open) return kBadKey;
    entry->open = entry->reading = true;
    entry->readPosition = 0;
    return kOk;
}

int close(int key) {
    DeltaBuffer* entry = find(key);
    if (!entry || !entry->open) return kBadKey;
    entry->open = false;
    return kOk;
}

int write(int key, uint32_t count, const char* bytes) {
    DeltaBuffer* entry = find(key);
    if (!entry || !entry->open || entry->reading) return kBadKey;
    if (count > 0 && bytes) entry->bytes.insert(entry->bytes.end(), bytes, bytes + count);
    return kOk;
}

int read(int key, uint32_t count, char* buffer) {
    DeltaBuffer* entry = find(key);
    if (!entry || !entry->open || !entry->reading) return kBadKey;
    // A read is all or nothing: at position 8 of 10 bytes, asking for 4 fails and the position
    // stays 8. The 64-bit position keeps the sum from wrapping.
    if (entry->readPosition + count > entry->bytes.size()) return kPastEnd;
    if (buffer && count > 0) std::copy_n(entry->bytes.data() + entry->readPosition, count, buffer);
    entry->readPosition += count;
    return kOk;
}

// An open entry is removed too, and later calls with its key answer kBadKey.
int remove(int key) { return store().erase(key) ? kOk : kBadKey; }

std::size_t entryCount() { return store().size(); }

// An unknown key gives 0, the same as a delta not yet read.
uint64_t readPosition(int key) {
    DeltaBuffer* entry = find(key);
    return entry ? entry->readPosition : 0;
}

}  // namespace zp::deltastore
