// The engine's current selection: an ordered list of ids, reported to the user
// interface on every change.
#pragma once

#include "engine/zephanid.h"

#include <cstdint>
#include <vector>

namespace zp {

class Selection {
public:
    const std::vector<ZephanId>& ids() const { return ids_; }
    bool empty() const { return ids_.empty(); }
    bool contains(ZephanId id) const;

    // Empties the list and tells the user interface.
    void clear();
    // With extend the id is toggled in the list, else the list becomes that id.
    void select(ZephanId id, bool extend);
    // A click in the element list: bit 0 of the modifiers (shift) extends.
    void selectFromList(ZephanId id, uint16_t modifiers);

private:
    void report() const;

    std::vector<ZephanId> ids_;
};

}  // namespace zp
