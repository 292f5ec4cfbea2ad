#include "kernel/planeside.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>

namespace mk {

std::optional<gp_Dir> planeNormal(const TopoDS_Face& face) {
    BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
    const gp_Ax3 frame = surface.Plane().Position();
    gp_Dir normal = frame.XDirection().Crossed(frame.YDirection());
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

// The face lies to the left of its edges as it runs them, seen against its normal.
std::optional<gp_Dir> intoFace(const TopoDS_Face& face, const gp_Dir& normal, const TopoDS_Edge& edge,
                               const gp_Dir& along) {
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        if (it.Current().IsSame(edge))
            return normal.Crossed(it.Current().Orientation() == TopAbs_REVERSED ? along.Reversed() : along);
    return std::nullopt;
}

}  // namespace mk
