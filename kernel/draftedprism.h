// A drafted extrusion rebuilt whole: the side faces of a prism replaced by a ruled
// loft from the hinge cap's profile to its offset on the other cap, for profiles whose
// sides OCCT's draft cannot turn (extrusions of free-form curves).
#pragma once

#include "kernel/records.h"

#include <BRepTools_History.hxx>
#include <gp_Dir.hxx>

#include <optional>
#include <vector>

namespace mk {

struct DraftedPrism {
    TopoDS_Shape shape;
    BRepTools_History history;  // from the body's shape to `shape`
};

// Empty unless the faces are every side of a prism along the direction, hinged on the
// edges of one of its two end caps.
std::optional<DraftedPrism> draftPrism(const Record& body, const std::vector<int>& faces,
                                       const std::vector<int>& refs, const gp_Dir& direction, double angle);

}  // namespace mk
