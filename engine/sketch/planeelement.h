// A construction plane: a work plane drawn as a small filled square that is
// picked like a sketch region. The document's three default planes are these too.
#pragma once

#include "engine/element.h"
#include "engine/workplane.h"

#include <memory>

namespace zp {

class PlaneElement : public Element {
public:
    explicit PlaneElement(Workplane const& plane);

    // A visible default plane from a base plane: code 4 XY, 5 XZ, 6 YZ of the base,
    // its origin moved by offset (in the base's axes); null for any other code.
    static std::shared_ptr<PlaneElement> makeWithOrientation(Workplane const& base, int32_t code, double3 offset);

    void generateVertexBuffers(bool fine) override;
    std::string baseElementName() const override;
    // Appends the plane's square (five length units a side) without clearing.
    void fillDrawable(std::shared_ptr<DrawableGeometry> const& into) const;
    // Moves the origin of the held work plane in place: every holder of it sees the move.
    void setOrigin(double3 origin);
    // Holds a new copy: holders of the old work plane keep it unchanged.
    void setWorkplane(Workplane const& plane);

    std::shared_ptr<Workplane> workplane;
};

}  // namespace zp
