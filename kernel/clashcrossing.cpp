// Crossings of tool faces with target faces near them, found on the curves where their
// surfaces meet: a point of such a curve strictly inside both faces, where the surfaces
// are not tangent, is where one solid passes through the other's boundary. Faces the
// two share are told from the side the solids lie on and the area they have in common.
#include "kernel/clashcrossing.h"

#include "kernel/pk.h"

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <ElSLib.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <IntTools_Context.hxx>
#include <IntTools_FClass2d.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mk {

namespace {

constexpr double kOnBoundary = 1e-4;  // millimetres: points this close to a boundary lie on it
constexpr double kOnSurface = 1e-5;   // millimetres: the layer's 1e-8 m
constexpr int kSamplesPerCurve = 16;
constexpr int kAreaGrid = 6;

// A face ready for point questions: where a point lies on its surface and whether it
// lies strictly inside the face, away from its boundary.
class FaceProbe {
public:
    explicit FaceProbe(const TopoDS_Face& face)
        : face_(face), surface_(face, Standard_False) {}

    const TopoDS_Face& face() const { return face_; }
    const BRepAdaptor_Surface& surface() const { return surface_; }

    std::optional<gp_Pnt2d> parametersOf(const gp_Pnt& p) const {
        double u = 0, v = 0;
        switch (surface_.GetType()) {
        case GeomAbs_Plane: ElSLib::Parameters(surface_.Plane(), p, u, v); break;
        case GeomAbs_Cylinder: ElSLib::Parameters(surface_.Cylinder(), p, u, v); break;
        default: {
            if (!projector_) {
                projector_ = std::make_unique<GeomAPI_ProjectPointOnSurf>();
                projector_->Init(surface_.Surface().Surface(), surface_.FirstUParameter(), surface_.LastUParameter(),
                                 surface_.FirstVParameter(), surface_.LastVParameter());
            }
            projector_->Perform(p.Transformed(surface_.Trsf().Inverted()));
            if (!projector_->IsDone() || projector_->NbPoints() == 0) return std::nullopt;
            projector_->LowerDistanceParameters(u, v);
        }
        }
        if (surface_.Value(u, v).Distance(p) > kOnSurface) return std::nullopt;
        return gp_Pnt2d(u, v);
    }

    bool strictlyInside(const gp_Pnt2d& uv) const {
        // Made on first use: most faces near a tool are never asked.
        if (!classifier_) classifier_ = std::make_unique<IntTools_FClass2d>(face_, kOnBoundary);
        return classifier_->Perform(uv) == TopAbs_IN;
    }

    bool strictlyInside(const gp_Pnt& p) const {
        const std::optional<gp_Pnt2d> uv = parametersOf(p);
        return uv && strictlyInside(*uv);
    }

    // The normal pointing out of the solid the face bounds.
    std::optional<gp_Dir> outwardNormal(const gp_Pnt2d& uv) const {
        gp_Pnt p;
        gp_Vec du, dv;
        surface_.D1(uv.X(), uv.Y(), p, du, dv);
        const gp_Vec n = du.Crossed(dv);
        if (n.Magnitude() < gp::Resolution()) return std::nullopt;
        return face_.Orientation() == TopAbs_REVERSED ? gp_Dir(n.Reversed()) : gp_Dir(n);
    }

    std::optional<gp_Dir> outwardNormal(const gp_Pnt& p) const {
        const std::optional<gp_Pnt2d> uv = parametersOf(p);
        if (!uv) return std::nullopt;
        return outwardNormal(*uv);
    }

private:
    TopoDS_Face face_;
    BRepAdaptor_Surface surface_;
    mutable std::unique_ptr<IntTools_FClass2d> classifier_;
    mutable std::unique_ptr<GeomAPI_ProjectPointOnSurf> projector_;
};

struct NearPair {
    const FaceProbe* tool;
    const FaceProbe* target;
    Bnd_Box common;  // where both faces' boxes meet
};

// The parameter range of a curve inside a box; empty when the curve is unbounded and
// not a line, which cannot be clipped here.
std::optional<std::pair<double, double>> rangeIn(const Handle(Geom_Curve)& curve, const Bnd_Box& box) {
    if (curve.IsNull()) return std::nullopt;
    const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
    if (!Precision::IsInfinite(t0) && !Precision::IsInfinite(t1)) return std::make_pair(t0, t1);
    GeomAdaptor_Curve adaptor(curve);
    if (adaptor.GetType() != GeomAbs_Line) return std::nullopt;
    const gp_Lin line = adaptor.Line();
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    double lo = Precision::Infinite(), hi = -Precision::Infinite();
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            for (double z : {z0, z1}) {
                const double t = gp_Vec(line.Location(), gp_Pnt(x, y, z)).Dot(gp_Vec(line.Direction()));
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
    // The curve's own parameter may be shifted from the distance along the line.
    const double shift = gp_Vec(line.Location(), curve->Value(0)).Dot(gp_Vec(line.Direction()));
    return std::make_pair(std::max(t0, lo - shift), std::min(t1, hi - shift));
}

bool tangentAt(const NearPair& pair, const gp_Pnt& p) {
    const std::optional<gp_Dir> a = pair.tool->outwardNormal(p), b = pair.target->outwardNormal(p);
    return !a || !b || a->IsParallel(*b, 1e-6);
}

// True when the two faces cross: a point where their surfaces meet lies strictly inside
// both and the surfaces are not tangent there.
bool cross(const NearPair& pair) {
    const Handle(Geom_Surface) a = BRep_Tool::Surface(pair.tool->face()), b = BRep_Tool::Surface(pair.target->face());
    GeomAPI_IntSS intersection(a, b, kOnSurface);
    if (!intersection.IsDone()) return false;
    for (int i = 1; i <= intersection.NbLines(); ++i) {
        const Handle(Geom_Curve) curve = intersection.Line(i);
        const std::optional<std::pair<double, double>> range = rangeIn(curve, pair.common);
        if (!range || range->second <= range->first) continue;
        for (int k = 0; k < kSamplesPerCurve; ++k) {
            const gp_Pnt p = curve->Value(range->first + (range->second - range->first) * (k + 0.5) / kSamplesPerCurve);
            if (pair.common.IsOut(p)) continue;
            if (pair.tool->strictlyInside(p) && pair.target->strictlyInside(p) && !tangentAt(pair, p)) return true;
        }
    }
    return false;
}

// Whether the outward normals of two faces on one surface agree (both solids on the
// same side), at a point inside the tool's face; empty when that cannot be told.
std::optional<bool> sameSide(const NearPair& pair, const Handle(IntTools_Context)& context) {
    gp_Pnt p;
    gp_Pnt2d uv;
    if (BOPTools_AlgoTools3D::PointInFace(pair.tool->face(), p, uv, context) != 0) return std::nullopt;
    const std::optional<gp_Dir> a = pair.tool->outwardNormal(uv), b = pair.target->outwardNormal(p);
    if (!a || !b) return std::nullopt;
    return a->Dot(*b) > 0;
}

// True when some area of the tool's face lies strictly inside the target's face, found
// on a grid of points over the tool face's parameters.
bool shareArea(const NearPair& pair) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(pair.tool->face(), u0, u1, v0, v1);
    for (int i = 0; i < kAreaGrid; ++i)
        for (int j = 0; j < kAreaGrid; ++j) {
            const gp_Pnt2d uv(u0 + (u1 - u0) * (i + 0.5) / kAreaGrid, v0 + (v1 - v0) * (j + 0.5) / kAreaGrid);
            if (pair.tool->strictlyInside(uv) && pair.target->strictlyInside(pair.tool->surface().Value(uv.X(), uv.Y())))
                return true;
        }
    return false;
}

// True when the faces, found on one surface within the boundary tolerance, lie on it
// within their own tolerances: a boolean then takes them for one face.
bool onOneSurfaceWithinTolerance(const NearPair& pair) {
    const BRepAdaptor_Surface &a = pair.tool->surface(), &b = pair.target->surface();
    const double tolerance = BRep_Tool::Tolerance(pair.tool->face()) + BRep_Tool::Tolerance(pair.target->face());
    switch (a.GetType()) {
    case GeomAbs_Plane: return b.GetType() == GeomAbs_Plane && b.Plane().Distance(a.Plane().Location()) <= tolerance;
    case GeomAbs_Cylinder: {
        if (b.GetType() != GeomAbs_Cylinder) return false;
        const gp_Cylinder ca = a.Cylinder(), cb = b.Cylinder();
        return std::abs(ca.Radius() - cb.Radius()) + gp_Lin(cb.Axis()).Distance(ca.Location()) <= tolerance;
    }
    default: return false;
    }
}

// True when the tool and the target have volume in common beside this face they
// share: both solids lie on the same side of it, it lies on one surface as a boolean
// sees it, and some of its area lies strictly inside both faces.
bool shareVolumeBeside(const NearPair& pair, const Handle(IntTools_Context)& context) {
    if (!onOneSurfaceWithinTolerance(pair)) return false;
    const std::optional<bool> same = sameSide(pair, context);
    return same && *same && shareArea(pair);
}

// True when the boxes of the target and the tool overlap along some axis by no more
// than the touch tolerance: the solids then share no volume.
bool apart(const Bnd_Box& targetBox, const Bnd_Box& toolBox) {
    if (targetBox.IsVoid() || toolBox.IsVoid()) return false;
    double a[6], b[6];
    targetBox.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    toolBox.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int axis = 0; axis < 3; ++axis)
        if (std::min(a[axis + 3], b[axis + 3]) - std::max(a[axis], b[axis]) <= kOnSurface) return true;
    return false;
}

}  // namespace

std::optional<bool> onOneSurface(const TopoDS_Face& a, const TopoDS_Face& b) {
    BRepAdaptor_Surface sa(a, Standard_False), sb(b, Standard_False);
    if (sa.GetType() != sb.GetType()) return false;
    switch (sa.GetType()) {
    case GeomAbs_Plane: {
        const gp_Pln pa = sa.Plane(), pb = sb.Plane();
        return pa.Axis().IsParallel(pb.Axis(), 1e-9) && pb.Distance(pa.Location()) < kOnBoundary;
    }
    case GeomAbs_Cylinder: {
        const gp_Cylinder ca = sa.Cylinder(), cb = sb.Cylinder();
        return std::abs(ca.Radius() - cb.Radius()) < kOnBoundary && ca.Axis().IsParallel(cb.Axis(), 1e-9) &&
               gp_Lin(cb.Axis()).Distance(ca.Location()) < kOnBoundary;
    }
    default: return std::nullopt;
    }
}

struct CrossingClash::Probes {
    std::vector<std::unique_ptr<FaceProbe>> whole;  // by target face, made when first near a tool
};

CrossingClash::CrossingClash(const std::vector<BoxedFace>& targetFaces)
    : targetFaces_(targetFaces), probes_(std::make_unique<Probes>()) {
    probes_->whole.resize(targetFaces.size());
    for (const BoxedFace& f : targetFaces) targetBox_.Add(f.box);
}

CrossingClash::~CrossingClash() = default;

std::optional<int> CrossingClash::typeOf(const TopoDS_Shape& tool, const Bnd_Box& toolBox, const Bnd_Box& tightBox) {
    std::vector<std::unique_ptr<FaceProbe>> toolFaces, reducedFaces;
    std::vector<const FaceProbe*> nearFaces;
    std::vector<Bnd_Box> toolBoxes, nearBoxes;
    for (TopExp_Explorer it(tool, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        toolFaces.push_back(std::make_unique<FaceProbe>(face));
        toolBoxes.push_back(faceBox(face));
        toolBoxes.back().Enlarge(kOnBoundary);
    }
    bool reachesOut = false;  // a target face lies wholly outside the tool's box
    for (size_t j = 0; j < targetFaces_.size(); ++j) {
        const BoxedFace& f = targetFaces_[j];
        if (f.box.IsOut(toolBox)) {
            reachesOut = true;
            continue;
        }
        // Only the loops near the tool can meet it.
        const TopoDS_Face near = loopsNear(f.face, toolBox);
        if (near.IsEqual(f.face)) {
            if (!probes_->whole[j]) probes_->whole[j] = std::make_unique<FaceProbe>(f.face);
            nearFaces.push_back(probes_->whole[j].get());
        } else {
            reducedFaces.push_back(std::make_unique<FaceProbe>(near));
            nearFaces.push_back(reducedFaces.back().get());
        }
        nearBoxes.push_back(f.box);
    }
    std::vector<NearPair> crossing, shared;
    for (size_t i = 0; i < toolFaces.size(); ++i)
        for (size_t j = 0; j < nearFaces.size(); ++j) {
            if (toolBoxes[i].IsOut(nearBoxes[j])) continue;
            const std::optional<bool> coincide = onOneSurface(toolFaces[i]->face(), nearFaces[j]->face());
            if (!coincide) return std::nullopt;
            Bnd_Box common = toolBoxes[i].FinitePart();
            double x0, y0, z0, x1, y1, z1, a0, b0, c0, a1, b1, c1;
            common.Get(x0, y0, z0, x1, y1, z1);
            nearBoxes[j].Get(a0, b0, c0, a1, b1, c1);
            common.SetVoid();
            common.Update(std::max(x0, a0), std::max(y0, b0), std::max(z0, c0), std::min(x1, a1), std::min(y1, b1),
                          std::min(z1, c1));
            common.Enlarge(kOnBoundary);
            (*coincide ? shared : crossing).push_back(NearPair{toolFaces[i].get(), nearFaces[j], common});
        }
    const Handle(IntTools_Context) context = new IntTools_Context;
    if (apart(targetBox_, tightBox)) {
        // No volume in common: a face shared with the solids on its two sides abuts.
        for (const NearPair& pair : shared) {
            const std::optional<bool> same = sameSide(pair, context);
            if (!same || *same) return std::nullopt;
            if (shareArea(pair)) return pkx::clash::abut;
        }
        return std::nullopt;  // touching or apart: the distance tells
    }
    // Volume of both beside a face they share, with a part of the target out of the
    // tool's reach, is an overlap on the boundary however else they meet: whether or
    // not a tool face crosses a target face, and whether or not the tool lies within.
    if (reachesOut)
        for (const NearPair& pair : shared)
            if (shareVolumeBeside(pair, context)) return pkx::clash::overlap_on_boundary;
    if (std::none_of(crossing.begin(), crossing.end(), cross)) return std::nullopt;
    for (const NearPair& pair : shared) {
        const std::optional<bool> same = sameSide(pair, context);
        if (!same) return std::nullopt;
        if (!*same) continue;  // solids on opposite sides share no volume there
        if (!onOneSurfaceWithinTolerance(pair) || !shareArea(pair)) return std::nullopt;
        return pkx::clash::overlap_on_boundary;
    }
    return pkx::clash::overlap;
}

}  // namespace mk
