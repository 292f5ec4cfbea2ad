// The inner offset of a convex round whose radius is no more than the wall is the
// sharp edge the round replaced (eroding a rounded convex edge by at least its radius
// erodes the sharp edge), so such rounds are taken off before the body is offset, and
// with them the bevels that run round them as cones: their inner offsets lie beyond
// those of the plane bevels that meet in the sharp corner.
#include "kernel/hollowcut.h"

#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/faceedit.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

constexpr double kTolerance = 1e-5;

double volumeOf(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// A point inside the face near the middle of its parameter box, if the middle is on it.
std::optional<gp_Pnt> innerPoint(const TopoDS_Face& face) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const gp_Pnt2d middle((u0 + u1) / 2, (v0 + v1) / 2);
    BRepClass_FaceClassifier classifier(face, middle, kTolerance);
    if (classifier.State() != TopAbs_IN) return std::nullopt;
    return BRepAdaptor_Surface(face).Value(middle.X(), middle.Y());
}

// A cylinder or sphere the solid lies inside of (its outward normal leaves the centre)
// with a radius no more than the wall.
bool convexRoundWithin(const TopoDS_Face& face, double wall) {
    BRepAdaptor_Surface surface(face);
    gp_Pnt centre;
    double radius = 0;
    if (surface.GetType() == GeomAbs_Cylinder)
        radius = surface.Cylinder().Radius();
    else if (surface.GetType() == GeomAbs_Sphere)
        radius = surface.Sphere().Radius(), centre = surface.Sphere().Location();
    else
        return false;
    if (radius > wall + kTolerance) return false;
    const double u = (surface.FirstUParameter() + surface.LastUParameter()) / 2;
    const double v = (surface.FirstVParameter() + surface.LastVParameter()) / 2;
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1(u, v, p, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    gp_Vec radial;
    if (surface.GetType() == GeomAbs_Cylinder) {
        const gp_Ax1 axis = surface.Cylinder().Axis();
        const gp_Vec along(axis.Direction());
        const gp_Vec out(axis.Location(), p);
        radial = out - along * out.Dot(along);
    } else {
        radial = gp_Vec(centre, p);
    }
    return normal.Dot(radial) > 0;
}

// The cone of a face, directly or as the basis of an offset surface.
std::optional<gp_Cone> coneOf(const TopoDS_Face& face) {
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() == GeomAbs_Cone) return surface.Cone();
    if (surface.GetType() == GeomAbs_OffsetSurface && surface.BasisSurface()->GetType() == GeomAbs_Cone)
        return surface.BasisSurface()->Cone();
    return std::nullopt;
}

bool onAxisOfRound(const gp_Ax1& axis, const TopoDS_Face& round) {
    BRepAdaptor_Surface surface(round);
    if (surface.GetType() != GeomAbs_Cylinder) return false;
    const gp_Ax1 roundAxis = surface.Cylinder().Axis();
    return roundAxis.IsParallel(axis, 1e-9) && gp_Lin(roundAxis).Distance(axis.Location()) <= kTolerance;
}

// A cone on the axis of one of the rounds, sharing an edge with it: a bevel along the
// round's end, which goes with the round.
bool bevelAlongRound(const TopoDS_Face& face, const std::vector<TopoDS_Face>& rounds) {
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Cone) return false;
    const gp_Ax1 axis = surface.Cone().Axis();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    return std::any_of(rounds.begin(), rounds.end(), [&](const TopoDS_Face& round) {
        if (!onAxisOfRound(axis, round)) return false;
        for (TopExp_Explorer it(round, TopAbs_EDGE); it.More(); it.Next())
            if (edges.Contains(it.Current())) return true;
        return false;
    });
}

std::vector<TopoDS_Face> roundsWithin(const TopoDS_Shape& shape, double wall) {
    std::vector<TopoDS_Face> rounds;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        if (convexRoundWithin(TopoDS::Face(it.Current()), wall)) rounds.push_back(TopoDS::Face(it.Current()));
    return rounds;
}

bool touches(const TopoDS_Face& face, const std::vector<TopoDS_Face>& others) {
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
    for (const TopoDS_Face& other : others)
        for (TopExp_Explorer it(other, TopAbs_VERTEX); it.More(); it.Next())
            if (vertices.Contains(it.Current())) return true;
    return false;
}

TopoDS_Compound compoundOf(const std::vector<TopoDS_Face>& faces) {
    BRep_Builder builder;
    TopoDS_Compound out;
    builder.MakeCompound(out);
    for (const TopoDS_Face& f : faces) builder.Add(out, f);
    return out;
}

bool isOneOf(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces) {
    return std::any_of(faces.begin(), faces.end(), [&](const TopoDS_Face& f) { return f.IsSame(shape); });
}

// Points inside the face at the middle and the quarters of its parameter box.
std::vector<gp_Pnt> innerPoints(const TopoDS_Face& face) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepAdaptor_Surface surface(face);
    std::vector<gp_Pnt> out;
    for (auto [s, t] : {std::pair{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const gp_Pnt2d uv(u0 + s * (u1 - u0), v0 + t * (v1 - v0));
        if (BRepClass_FaceClassifier(face, uv, kTolerance).State() == TopAbs_IN)
            out.push_back(surface.Value(uv.X(), uv.Y()));
    }
    return out;
}

// A wall beside an opening runs on past the face it is offset from, out to the open
// face, which is not offset, so its middle may lie beyond that face: then the wall
// must lie on the offset of that face's surface.
bool offsetBesideOpening(const TopoDS_Face& wallFace, const std::vector<TopoDS_Face>& beside, double wall,
                         double slack) {
    const std::vector<gp_Pnt> points = innerPoints(wallFace);
    if (points.size() < 3) return false;
    return std::any_of(beside.begin(), beside.end(), [&](const TopoDS_Face& f) {
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
        return std::all_of(points.begin(), points.end(), [&](const gp_Pnt& p) {
            GeomAPI_ProjectPointOnSurf onSurface(p, surface);
            return onSurface.NbPoints() > 0 && std::abs(onSurface.LowerDistance() - wall) <= slack;
        });
    });
}

// The inner walls keep the wall's distance from every face they are offset from:
// none comes nearer, and each touches that distance somewhere inside it. `beside` are
// the outer faces that border an open face.
bool wallsAtDistance(const std::vector<TopoDS_Face>& walls, const std::vector<TopoDS_Face>& outer,
                     const std::vector<TopoDS_Face>& beside, double wall) {
    const TopoDS_Compound outside = compoundOf(outer);
    const double slack = std::max(kTolerance, wall * 1e-7);
    BRepExtrema_DistShapeShape nearest(compoundOf(walls), outside);
    if (!nearest.IsDone() || nearest.Value() < wall - slack) return false;
    for (const TopoDS_Face& f : walls) {
        const std::optional<gp_Pnt> p = innerPoint(f);
        if (!p) continue;
        BRepExtrema_DistShapeShape from(BRepBuilderAPI_MakeVertex(*p).Vertex(), outside);
        if (!from.IsDone()) return false;
        if (std::abs(from.Value() - wall) > slack && !offsetBesideOpening(f, beside, wall, slack)) return false;
    }
    return true;
}

// The body less the inner offset of its sharp form, checked: one valid solid of the
// volume the cavity leaves, walls at the wall's distance from the sharp form's faces
// and no nearer to the `clear` faces of the body.
std::optional<HollowedBody> cutByInnerOffset(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& open,
                                             const TopoDS_Shape& sharp, const std::vector<TopoDS_Face>& sharpOpen,
                                             const std::vector<TopoDS_Face>& clear, double wall, bool intersect) {
    // Open faces are offset outwards, so the inner solid comes out through them;
    // at zero it is the cavity itself.
    auto inner = [&](double openOffset) -> TopoDS_Shape {
        BRepOffset_MakeOffset offset;
        offset.Initialize(sharp, -wall, kTolerance, BRepOffset_Skin, intersect, Standard_False, GeomAbs_Intersection);
        for (const TopoDS_Face& f : sharpOpen) offset.SetOffsetOnFace(f, openOffset);
        offset.MakeOffsetShape();
        if (!offset.IsDone()) return {};
        return solidOfShells(offset.Shape());
    };
    const TopoDS_Shape tool = inner(wall), cavity = open.empty() ? tool : inner(0);
    if (tool.IsNull() || cavity.IsNull() || lumpsOf(tool).size() != 1) return std::nullopt;
    const double cavityVolume = volumeOf(cavity), bodyVolume = volumeOf(shape);
    if (!(cavityVolume > 0) || cavityVolume >= bodyVolume) return std::nullopt;

    const std::optional<ShapeBoolean> cut = cutOrFuse(false, shape, tool);
    if (!cut) return std::nullopt;
    const TopoDS_Shape result = cut->shape;
    if (!oneValidSolid(result)) return std::nullopt;
    // What the tool takes beyond the open faces lies outside the body.
    const double resultVolume = volumeOf(result);
    if (std::abs(resultVolume - (bodyVolume - cavityVolume)) > 1e-7 * bodyVolume) return std::nullopt;

    const BRepTools_History& steps = *cut->history;
    TopTools_IndexedMapOfShape fromBody, resultFaces;
    TopExp::MapShapes(shape, TopAbs_FACE, fromBody);
    TopExp::MapShapes(result, TopAbs_FACE, resultFaces);
    std::vector<TopoDS_Face> walls, outer;
    TopTools_IndexedMapOfShape outerImages;
    for (int i = 1; i <= fromBody.Extent(); ++i) {
        if (isOneOf(fromBody(i), open)) continue;
        if (resultFaces.Contains(fromBody(i))) outerImages.Add(fromBody(i));
        for (const TopoDS_Shape& image : steps.Modified(fromBody(i))) outerImages.Add(image);
    }
    // The walls are offsets of the sharp body's faces: measured from those.
    std::vector<TopoDS_Face> beside;
    for (TopExp_Explorer it(sharp, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face f = TopoDS::Face(it.Current());
        if (isOneOf(f, sharpOpen)) continue;
        outer.push_back(f);
        if (touches(f, sharpOpen)) beside.push_back(f);
    }
    for (int i = 1; i <= resultFaces.Extent(); ++i) {
        const TopoDS_Shape& f = resultFaces(i);
        if (outerImages.Contains(f)) continue;
        bool onOpen = false;
        for (const TopoDS_Face& o : open) {
            if (o.IsSame(f)) onOpen = true;
            for (const TopoDS_Shape& image : steps.Modified(o))
                if (image.IsSame(f)) onOpen = true;
        }
        if (!onOpen) walls.push_back(TopoDS::Face(f));
    }
    if (walls.empty() || !wallsAtDistance(walls, outer, beside, wall)) return std::nullopt;
    if (!clear.empty()) {
        BRepExtrema_DistShapeShape nearest(compoundOf(walls), compoundOf(clear));
        if (!nearest.IsDone() || nearest.Value() < wall - std::max(kTolerance, wall * 1e-7)) return std::nullopt;
    }

    // What is left of an open face is its rim, as where OCCT joins the walls.
    HollowedBody out;
    out.shape = result;
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape before;
        TopExp::MapShapes(shape, type, before);
        for (int i = 1; i <= before.Extent(); ++i) {
            const TopoDS_Shape& x = before(i);
            if (steps.IsRemoved(x)) {
                out.history.Remove(x);
                continue;
            }
            for (const TopoDS_Shape& image : steps.Modified(x))
                if (!image.IsSame(x)) out.history.AddModified(x, image);
        }
    }
    return out;
}

}  // namespace

std::optional<HollowedBody> hollowByCut(const Record& body, const std::vector<TopoDS_Face>& open, double wall) {
    const TopoDS_Shape& shape = body.topo->shape;
    try {
        const std::vector<TopoDS_Face> rounds = roundsWithin(shape, wall);
        std::vector<TopoDS_Face> dropped = rounds, clear;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
            if (bevelAlongRound(TopoDS::Face(it.Current()), rounds)) dropped.push_back(TopoDS::Face(it.Current()));
        // The walls keep the wall's distance from the faces taken off too, so the sharp
        // form's cavity is the body's; but a round beside the opening meets the walls that
        // run out through it.
        for (const TopoDS_Face& f : dropped) {
            if (isOneOf(f, open)) return std::nullopt;
            if (!isOneOf(f, rounds) || !touches(f, open)) clear.push_back(f);
        }
        // The sharp body the inner offset is taken from, and its open faces.
        TopoDS_Shape sharp = shape;
        std::vector<TopoDS_Face> sharpOpen = open;
        if (!dropped.empty()) {
            const std::optional<DeletedFaces> removed = removeFacesUnchecked(shape, dropped);
            if (!removed) return std::nullopt;
            sharp = removed->shape;
            for (TopoDS_Face& f : sharpOpen) {
                const TopTools_ListOfShape& images = removed->history.Modified(f);
                if (images.Extent() > 1) return std::nullopt;
                if (!images.IsEmpty()) f = TopoDS::Face(images.First());
            }
        }
        // Offset faces that vanish at this wall (a bevel narrower than the wall's inset)
        // are found only when every pair of offset faces is intersected; that costs more,
        // so it is the second try.
        for (bool intersect : {false, true})
            if (std::optional<HollowedBody> made =
                    cutByInnerOffset(shape, open, sharp, sharpOpen, clear, wall, intersect))
                return made;
        return std::nullopt;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

bool keepsVanishedBevel(const Record& body, const TopoDS_Shape& hollowed, double wall) {
    const TopoDS_Shape& shape = body.topo->shape;
    try {
        const std::vector<TopoDS_Face> rounds = roundsWithin(shape, wall);
        if (rounds.empty()) return false;
        std::vector<gp_Cone> bevels;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face f = TopoDS::Face(it.Current());
            if (bevelAlongRound(f, rounds)) bevels.push_back(*coneOf(f));
        }
        if (bevels.empty()) return false;
        // A cone on a round's axis whose apex is none of the bevels' is an inner wall.
        for (TopExp_Explorer it(hollowed, TopAbs_FACE); it.More(); it.Next()) {
            const std::optional<gp_Cone> cone = coneOf(TopoDS::Face(it.Current()));
            if (!cone || std::none_of(rounds.begin(), rounds.end(),
                                      [&](const TopoDS_Face& r) { return onAxisOfRound(cone->Axis(), r); }))
                continue;
            const bool outer = std::any_of(bevels.begin(), bevels.end(), [&](const gp_Cone& b) {
                return b.Apex().Distance(cone->Apex()) <= kTolerance;
            });
            if (!outer) return true;
        }
        return false;
    } catch (const Standard_Failure&) {
        return true;
    }
}

}  // namespace mk
