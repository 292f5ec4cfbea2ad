// A change of the partition made on a scratch copy and published only when the
// whole call succeeded, so a failed call leaves the partition exactly as it was.
#pragma once

#include "kernel/session.h"

namespace mk {

class Edit {
public:
    Edit() : next_(std::make_shared<PartitionState>(Session::get().state())) {}
    void put(RecordPtr record) { next_->entities[record->tag] = std::move(record); }
    void erase(int tag) { next_->entities.erase(tag); }
    RecordPtr find(int tag) const {
        auto it = next_->entities.find(tag);
        return it == next_->entities.end() ? nullptr : it->second;
    }
    void commit() { Session::get().publish(std::move(next_)); }

private:
    std::shared_ptr<PartitionState> next_;
};

}  // namespace mk
