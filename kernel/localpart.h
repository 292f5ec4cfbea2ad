// The part of a large solid inside a small box, built from the few faces that reach
// the box, so a query about a small tool near a large target never touches the rest.
#pragma once

#include <BRepClass3d_SolidClassifier.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace mk {

struct BoxedFace {
    TopoDS_Face face;  // oriented as in its solid
    Bnd_Box box;
};

// The box of a face from its geometry, tolerance included.
Bnd_Box faceBox(const TopoDS_Face& face);

// A plane face of many loops cut down to its outer loop and the loops that reach the
// region: inside the region the same face. Other faces come back as they are.
TopoDS_Face loopsNear(const TopoDS_Face& face, const Bnd_Box& region);

// Where points lie in a solid. Setting the classifier up walks every face of the
// solid, so it is done on the first question and kept for the later ones.
class PointClassifier {
public:
    explicit PointClassifier(const TopoDS_Shape& solid) : solid_(solid) {}
    TopAbs_State stateOf(const gp_Pnt& point, double tolerance);

private:
    TopoDS_Shape solid_;
    std::unique_ptr<BRepClass3d_SolidClassifier> classifier_;
};

// The solids of a solid that lie inside `region` (a compound, empty when none),
// exact inside the region; `faces` are the solid's faces with their boxes and
// `points` answers where points lie in it. Empty optional when the part cannot be
// told apart locally, or when most of the solid's faces reach the region; the caller
// then works on the whole solid.
std::optional<TopoDS_Shape> partInside(const std::vector<BoxedFace>& faces, const Bnd_Box& region,
                                       PointClassifier& points);

}  // namespace mk
