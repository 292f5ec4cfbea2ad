// A store that writes down the statements the document makes instead of running them.
#pragma once

#include "engine/elementstore.h"

#include <string>
#include <vector>

namespace zp::test {

class RecordingStore : public ElementStore {
public:
    void append(std::shared_ptr<Element> const& e) override { log.push_back("append " + e->zephanId.toStorageKey()); }
    void update(std::shared_ptr<Element> const& e) override { log.push_back("update " + e->zephanId.toStorageKey()); }
    void erase(std::shared_ptr<Element> const& e) override { log.push_back("erase " + e->zephanId.toStorageKey()); }
    void updateVisibility(ZephanId const& id, Element::VisibilityMode mode) override {
        log.push_back("visibility " + id.toStorageKey() + " " + std::to_string(mode));
    }
    std::vector<std::string> log;
};

}  // namespace zp::test
