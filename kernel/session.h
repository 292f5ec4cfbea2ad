// The one kernel session of the process: frustrum and delta callbacks, tags,
// the partition's current state and its marks, attribute definitions, the last
// error and the arrays handed out. Reached only under the kernel lock.
#pragma once

#include "kernel/pk.h"
#include "kernel/records.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace mk {

struct AttDef {
    int tag = 0;
    std::string name;
    int attdefClass = 0;
    std::vector<int> owners, owners2, fields;
};

struct Pmark {
    StatePtr state;
    int parent = 0;
    int deltaKey = 0;
};

// The last failure of one thread. Every text is a literal of the layer, so a record
// handed out stays whole whatever fails afterwards.
struct LastError {
    int code = 0;
    const char* function = "";
    const char* token = "";
    const char* argument = "";
    int severity = 0;
    bool argumentKnown = false;
    int argumentNumber = 0;
    int entity = 0;
    uint64_t session = 0;  // the session it happened in; older ones read as none
};

// Where a tag was last seen: its kind and the top-level entity that holds it.
struct TagInfo {
    Kind kind;
    int top = 0;
    int owner = 0;  // attributes: the entity they are attached to
};

// A live entity found from its tag.
struct Resolved {
    TagInfo info;
    int tag = 0;
    RecordPtr top;  // null for session-level entities
};

class Session {
public:
    static Session& get();
    // Serialises every kernel call; recursive so callbacks may call back in.
    static std::recursive_mutex& mutex();

    // --- tags -------------------------------------------------------------------
    int newTag(Kind kind, int top, int owner = 0);
    // Room for that many more tags, so tagging a whole body grows the registry at most once.
    void reserveTags(size_t more) { registry.reserve(registry.size() + more); }
    std::optional<Resolved> resolve(int tag) const;
    // A face, edge, vertex, loop or attribute now held by another top-level entity.
    void moveTag(int tag, int top);
    int classOf(const Resolved&) const;
    // Tags that no state and no mark can reach again lose their registry entry (the
    // counter still never hands them out again). Cheap unless the registry doubled
    // since the last sweep; run between calls only, when no record is half built.
    void collectIfDue() noexcept;
    size_t registrySize() const { return registry.size(); }

    // --- partition state --------------------------------------------------------
    const PartitionState& state() const { return *current; }
    void publish(StatePtr next);

    // --- memory handed to the program ------------------------------------------
    void* allocate(int64_t bytes);
    void release(void* p);
    template <class T> T* copyOut(const std::vector<T>& values);

    std::optional<int> attdefByName(const std::string& name) const;
    const AttDef* attdef(int tag) const;
    int defineAttdef(AttDef def);

    void startSession();
    void stopSession();

    pkx::Frustrum frustrum;
    bool hasFrustrum = false;
    pkx::DeltaCallbacks deltas;
    bool hasDeltas = false;
    bool started = false;
    int partition = 0;
    StatePtr current;
    std::map<int, Pmark> pmarks;
    int currentPmark = 0;
    bool atPmark = false;
    std::set<int> marks;
    std::vector<int> deltaKeys;
    std::map<int, AttDef> attdefs;
    // Each thread reads its own last failure: another thread's call cannot rewrite it.
    static LastError& last();
    uint64_t sessionSerial = 0;  // counts starts, so a start clears every thread's record
    uint64_t snapshotSerial = 0;
    int callDepth = 0;  // nesting of fenced calls on the thread holding the lock

private:
    void collectUnreachableTags();
    size_t collectAt = 4096;
    Session() = default;
    int nextTag = 1;  // never reset: a stale tag can never name another entity
    TagMap<TagInfo> registry;
    std::unordered_map<std::string, int> attdefNames;
    std::unordered_map<void*, int64_t> handedOut;
};

template <class T> T* Session::copyOut(const std::vector<T>& values) {
    if (values.empty()) return nullptr;
    auto* out = static_cast<T*>(allocate(int64_t(values.size() * sizeof(T))));
    std::copy(values.begin(), values.end(), out);
    return out;
}

}  // namespace mk
