// Where the document writes each element change at the moment it happens. This
// base keeps nothing (a document with no open project changes only in memory);
// the project store derives from it.
#pragma once

#include "engine/element.h"

#include <memory>

namespace zp {

class ElementStore {
public:
    virtual ~ElementStore() = default;
    // Inserts the element's row or replaces its data.
    virtual void append(std::shared_ptr<Element> const&) {}
    // Rewrites the data of the element's row.
    virtual void update(std::shared_ptr<Element> const&) {}
    virtual void erase(std::shared_ptr<Element> const&) {}
    // Changes only the visibility inside the stored row.
    virtual void updateVisibility(ZephanId const&, Element::VisibilityMode) {}
};

}  // namespace zp
