// The store's queue of writes not yet in its file, in the order they were made. A
// change of a whole row (or its removal) supersedes every earlier change of that row,
// and a property's value its earlier value; superseded writes are dropped at once by
// key, so a batch of many rows costs each row once, not once per row queued before it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace zp {

struct PendingWrite {
    enum class Kind { Element, Erase, Visibility, Property } kind;
    std::string key;
    std::string text;
    bool updateFirst = false;  // an UPDATE of the row, which is inserted when missing
};

class PendingWrites {
public:
    void push(PendingWrite change);
    void clear();
    bool empty() const { return live == 0; }
    std::size_t size() const { return live; }
    // The writes still wanted, oldest first; false from the visitor stops the walk.
    template <typename Visit>
    bool each(Visit&& visit) const {
        for (Entry const& entry : entries)
            if (!entry.superseded && !visit(entry.write)) return false;
        return true;
    }
    PendingWrite const* first() const;

private:
    struct Entry {
        PendingWrite write;
        bool superseded = false;
    };
    void supersede(std::vector<std::size_t>& at);
    void compact();

    std::vector<Entry> entries;
    // Positions in entries of each key's writes still wanted: rows' and properties' apart.
    std::unordered_map<std::string, std::vector<std::size_t>> rows, properties;
    std::size_t live = 0;
};

}  // namespace zp
