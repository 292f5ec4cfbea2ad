// A change of the partition kept aside and published only when the whole call
// succeeded, so a failed call leaves the partition exactly as it was. The change is
// held as a delta over the state seen at the start; the state is copied only when a
// mark still shares it, so a call that makes one curve does not copy every entity.
#pragma once

#include "kernel/planecurves.h"
#include "kernel/session.h"

#include <map>
#include <set>

namespace mk {

class Edit {
public:
    Edit() : base_(Session::get().current) {}
    void put(RecordPtr record) {
        const int tag = record->tag;
        erased_.erase(tag);
        puts_[tag] = std::move(record);
    }
    void erase(int tag) {
        puts_.erase(tag);
        erased_.insert(tag);
    }
    RecordPtr find(int tag) const {
        if (auto it = puts_.find(tag); it != puts_.end()) return it->second;
        if (erased_.count(tag) || !base_) return nullptr;
        auto it = base_->entities.find(tag);
        return it == base_->entities.end() ? nullptr : it->second;
    }
    // The state seen at the start with this change applied becomes the partition's.
    void commit() {
        Session& session = Session::get();
        std::shared_ptr<PartitionState> next;
        if (base_ && session.current == base_) {
            base_.reset();
            // Nothing else (no mark) holds the current state: change it where it is.
            if (session.current.use_count() == 1)
                next = std::const_pointer_cast<PartitionState>(session.current);
            else
                next = std::make_shared<PartitionState>(*session.current);
        } else {
            next = base_ ? std::make_shared<PartitionState>(*base_) : std::make_shared<PartitionState>();
        }
        for (int tag : erased_) next->entities.erase(tag);
        for (auto& [tag, record] : puts_) {
            // Mesh-made bodies have thousands of small plane faces and rarely meet a boolean.
            if (record->kind == Kind::body && record->topo && !record->facet) storePlaneCurves(*record->topo);
            next->entities[tag] = std::move(record);
        }
        puts_.clear();
        erased_.clear();
        session.publish(std::move(next));
    }

private:
    StatePtr base_;
    std::map<int, RecordPtr> puts_;
    std::set<int> erased_;
};

}  // namespace mk
