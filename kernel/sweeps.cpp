// Sweeps of sheets and wires along a vector and spins about an axis, in place: the
// body and its profile keep their tags; lateral faces and end-cap edges are reported.
#include "kernel/bodyops.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/units.h"

#include <BRepClass_FaceClassifier.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>

#include <algorithm>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <TopExp_Explorer.hxx>

#include <cmath>
#include <numbers>
#include <optional>

using namespace mk;

namespace {

struct SweepOutputs {
    int* n_lateral;
    int** lateral;
    int** base;
    int* local_check;
};

void clear(const SweepOutputs& out) {
    if (out.n_lateral) *out.n_lateral = 0;
    if (out.lateral) *out.lateral = nullptr;
    if (out.base) *out.base = nullptr;
    if (out.local_check) *out.local_check = pkx::token::local_check_ok;
}

RecordPtr profileBody(int tag) {
    RecordPtr body = liveBody(tag, "body", 1);
    if (body->bodyType != PK_BODY_type_sheet_c && body->bodyType != PK_BODY_type_wire_c)
        fail(pkx::err::wrong_class, "body", 1, tag);
    return body;
}

// The layer's tolerance, 1e-8 m, inside.
constexpr double kThinnest = 1e-5;

// True when the swept result is thinner than the tolerance everywhere: a profile moved
// within its own plane or surface, or a wire moved along itself. Its mean thickness is
// its volume per profile area (its area per profile length for a wire).
bool sweptFlat(const TopoDS_Shape& result, const TopoDS_Shape& profile) {
    if (TopExp_Explorer(result, TopAbs_SOLID).More())
        return sizeOf(result) <= kThinnest * sizeOf(profile);
    if (TopExp_Explorer(result, TopAbs_FACE).More() && !TopExp_Explorer(profile, TopAbs_FACE).More())
        return sizeOf(result) <= kThinnest * sizeOf(profile);
    return false;
}

// The normal of a profile whose faces all lie on parallel planes and passed the full
// check when the sheet was made. Moved off its plane such a profile sweeps into a
// prism that is sound by construction, as thick as its move across the plane.
std::optional<gp_Dir> checkedPlaneNormal(const BodyTopology& profile) {
    if (!profile.checkedValid || profile.faces.IsEmpty()) return std::nullopt;
    std::optional<gp_Dir> normal;
    for (int i = 1; i <= profile.faces.Extent(); ++i) {
        const BRepAdaptor_Surface surface(TopoDS::Face(profile.faces(i)), Standard_False);
        if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
        const gp_Dir n = surface.Plane().Axis().Direction();
        if (normal && !normal->IsParallel(n, 1e-12)) return std::nullopt;
        normal = n;
    }
    return normal;
}

// Runs the sweep maker, checks the result, publishes it under the body's tag and
// reports one lateral face per profile edge with the edge at its far end. A result
// without thickness is refused as a fault of the named argument. `sound` when the
// caller knows the result is a valid solid of some thickness.
template <class Maker> void finishSweep(const RecordPtr& body, Maker& maker, bool fullTurn, const SweepOutputs& out,
                                        const char* argument, int number, bool sound = false) {
    if (!maker.IsDone()) fail(pkx::err::modelling_failure, "body", 1, body->tag);
    const TopoDS_Shape result = maker.Shape();
    if (!sound && sweptFlat(result, body->topo->shape)) fail(pkx::err::bad_argument, argument, number, body->tag);
    if ((!sound && !isValidShape(result)) || lumpsOf(result).size() != 1) {
        if (out.local_check) *out.local_check = pkx::token::local_check_failed;
        fail(pkx::err::check_failure, "body", 1, body->tag);
    }
    TopTools_ListOfShape arguments;
    arguments.Append(body->topo->shape);
    BRepTools_History history(arguments, maker);
    Transferred transferred = TagTransfer({body}).transfer(result, history);
    const Record& swept = *transferred.bodies.front();
    std::vector<int> lateral, base;
    const BodyTopology& profile = *body->topo;
    for (int i = 1; i <= profile.edges.Extent(); ++i) {
        const TopoDS_Shape& edge = profile.edges(i);
        int face = 0;
        for (const TopoDS_Shape& generated : maker.Generated(edge))
            if (generated.ShapeType() == TopAbs_FACE) face = tagOfSubShape(swept, generated);
        if (!face) {
            // A full turn rebuilds the faces of edges square to the axis without history:
            // the face is the one the edge's middle lies in.
            BRepAdaptor_Curve curve(TopoDS::Edge(edge));
            const gp_Pnt middle = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
            for (int f = 1; f <= swept.topo->faces.Extent() && !face; ++f) {
                const TopoDS_Face candidate = TopoDS::Face(swept.topo->faces(f));
                if (profile.faces.Contains(candidate)) continue;
                const int tag = swept.topo->faceTags[size_t(f - 1)];
                if (std::count(lateral.begin(), lateral.end(), tag)) continue;
                if (BRepClass_FaceClassifier(candidate, middle, 1e-4).State() != TopAbs_OUT) face = tag;
            }
        }
        if (!face) continue;  // a degenerate edge sweeps to nothing
        lateral.push_back(face);
        base.push_back(fullTurn ? 0 : tagOfSubShape(swept, maker.LastShape(edge)));
    }
    publishTransferred(transferred);
    OutArrays arrays;
    if (out.lateral) *out.lateral = arrays.add(lateral);
    if (out.base) *out.base = arrays.add(base);
    *out.n_lateral = int(lateral.size());
    arrays.keep();
}

// True when the axis line passes through the inside of a planar profile face, which
// would make the spun body cut through itself.
bool axisCrossesProfile(const TopoDS_Shape& profile, const gp_Lin& axis) {
    Bnd_Box box;
    BRepBndLib::Add(profile, box);
    const double diagonal = std::sqrt(box.SquareExtent());
    for (TopExp_Explorer it(profile, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        BRepLib_FindSurface find(face, 1e-5, Standard_True);
        if (!find.Found()) continue;
        const gp_Pln plane = Handle(Geom_Plane)::DownCast(find.Surface())->Pln();
        std::vector<gp_Pnt> samples;
        if (std::abs(plane.Axis().Direction().Dot(axis.Direction())) > 1e-9) {
            // Crosses the plane at one point.
            const gp_Vec toPlane(axis.Location(), plane.Location());
            const double t = toPlane.Dot(plane.Axis().Direction()) / axis.Direction().Dot(plane.Axis().Direction());
            samples.push_back(axis.Location().Translated(gp_Vec(axis.Direction()) * t));
        } else if (plane.Distance(axis.Location()) < 1e-5) {
            // Lies in the plane: sample it across the profile's extent.
            const double t0 = gp_Vec(axis.Location(), box.CornerMin()).Dot(axis.Direction());
            constexpr int kSamples = 400;
            for (int k = 0; k <= kSamples; ++k) {
                const double t = t0 - diagonal + 2 * diagonal * k / kSamples;
                samples.push_back(axis.Location().Translated(gp_Vec(axis.Direction()) * t));
            }
        }
        for (const gp_Pnt& p : samples)
            if (BRepClass_FaceClassifier(face, p, 1e-5).State() == TopAbs_IN) return true;
    }
    return false;
}

}  // namespace

int PK_BODY_sweep(int body, const double path[3], bool, int* n_lateral, int** lateral, int** base, int* local_check) {
    const SweepOutputs out{n_lateral, lateral, base, local_check};
    clear(out);
    return fenced("PK_BODY_sweep", [&] {
        if (!n_lateral) fail(pkx::err::bad_argument, "n_lateral", 4);
        RecordPtr profile = profileBody(body);
        if (!path || !allFinite(path, 3)) fail(pkx::err::bad_argument, "path", 2);
        const gp_Vec vector(units::lengthIn(path[0]), units::lengthIn(path[1]), units::lengthIn(path[2]));
        // Below the layer's 1e-8 m there is nothing to sweep.
        if (vector.Magnitude() < units::lengthIn(1e-8)) fail(pkx::err::bad_argument, "path", 2);
        // A prism's volume is the profile's area times the move across its plane.
        const std::optional<gp_Dir> normal = checkedPlaneNormal(*profile->topo);
        if (normal && std::abs(vector.Dot(gp_Vec(*normal))) <= kThinnest) fail(pkx::err::bad_argument, "path", 2, body);
        BRepPrimAPI_MakePrism maker(profile->topo->shape, vector, Standard_False, Standard_True);
        finishSweep(profile, maker, false, out, "path", 2, normal.has_value());
    });
}

int PK_BODY_spin(int body, const pkx::Axis* axis, double angle, bool, int* n_lateral, int** lateral, int** base,
                 int* local_check) {
    const SweepOutputs out{n_lateral, lateral, base, local_check};
    clear(out);
    return fenced("PK_BODY_spin", [&] {
        if (!n_lateral) fail(pkx::err::bad_argument, "n_lateral", 5);
        RecordPtr profile = profileBody(body);
        if (!axis || !allFinite(axis->location, 3) || !allFinite(axis->axis, 3) ||
            gp_Vec(axis->axis[0], axis->axis[1], axis->axis[2]).Magnitude() < 1e-12)
            fail(pkx::err::bad_argument, "axis", 2);
        constexpr double kTurn = 2 * std::numbers::pi;
        if (!std::isfinite(angle) || std::abs(angle) < 1e-11 || std::abs(angle) > kTurn + 1e-11)
            fail(pkx::err::bad_argument, "angle", 3);
        const bool fullTurn = std::abs(std::abs(angle) - kTurn) <= 1e-11;
        const gp_Ax1 line(gp_Pnt(units::lengthIn(axis->location[0]), units::lengthIn(axis->location[1]),
                                 units::lengthIn(axis->location[2])),
                          gp_Dir(axis->axis[0], axis->axis[1], axis->axis[2]));
        if (axisCrossesProfile(profile->topo->shape, gp_Lin(line))) fail(pkx::err::bad_argument, "axis", 2, body);
        BRepPrimAPI_MakeRevol maker(profile->topo->shape, line, fullTurn ? (angle < 0 ? -kTurn : kTurn) : angle,
                                    Standard_False);
        finishSweep(profile, maker, fullTurn, out, "axis", 2);
    });
}
