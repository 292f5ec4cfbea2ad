// Clash test of tool bodies against a target: whether each tool touches, abuts,
// overlaps or lies inside the target, so callers pass only clashing tools to booleans.
#include "kernel/bodyops.h"
#include "kernel/call.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <optional>

using namespace mk;

namespace {

constexpr double kTouch = 1e-5;       // millimetres: the layer's 1e-8 m
constexpr double kOnBoundary = 1e-4;  // millimetres: a face point this close lies on the boundary

std::optional<gp_Pnt> interiorPoint(const TopoDS_Face& face) {
    const TopoDS_Face f = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    BRepTopAdaptor_FClass2d classifier(f, 1e-7);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    constexpr int kSteps = 7;
    // Middle first, then a grid: the first sample inside the face.
    for (int k = -1; k < kSteps * kSteps; ++k) {
        const double a = k < 0 ? 0.5 : (k / kSteps + 0.5) / kSteps, b = k < 0 ? 0.5 : (k % kSteps + 0.5) / kSteps;
        const gp_Pnt2d uv(u0 + (u1 - u0) * a, v0 + (v1 - v0) * b);
        if (classifier.Perform(uv) == TopAbs_IN) return surface->Value(uv.X(), uv.Y());
    }
    return std::nullopt;
}

// True when some part of a tool face with area lies on the target's boundary.
bool sharesBoundaryArea(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    for (TopExp_Explorer faces(tool, TopAbs_FACE); faces.More(); faces.Next()) {
        // The part of the face in or on the target; its pieces are either inside or on the boundary.
        BRepAlgoAPI_Common common(faces.Current(), target);
        if (!common.IsDone() || common.HasErrors()) continue;
        for (TopExp_Explorer pieces(common.Shape(), TopAbs_FACE); pieces.More(); pieces.Next()) {
            std::optional<gp_Pnt> p = interiorPoint(TopoDS::Face(pieces.Current()));
            if (!p) continue;
            BRepClass3d_SolidClassifier classifier(target, *p, kOnBoundary);
            if (classifier.State() == TopAbs_ON) return true;
        }
    }
    return false;
}

double commonVolume(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Common common(target, tool);
    if (!common.IsDone() || common.HasErrors()) fail(pkx::err::modelling_failure, "tools", 3);
    return sizeOf(common.Shape());
}

// The clash type of one solid tool, 0 when it does not touch the target.
int clashType(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    BRepExtrema_DistShapeShape distance(target, tool);
    if (!distance.IsDone()) fail(pkx::err::modelling_failure, "tools", 3);
    if (distance.Value() > kTouch) return 0;
    const double targetVolume = sizeOf(target), toolVolume = sizeOf(tool);
    const double common = commonVolume(target, tool);
    const double eps = 1e-9 * std::max(targetVolume, toolVolume);
    if (common <= eps) return sharesBoundaryArea(target, tool) ? pkx::clash::abut : pkx::clash::touch;
    const bool toolWithin = std::abs(common - toolVolume) <= eps, targetWithin = std::abs(common - targetVolume) <= eps;
    if (toolWithin && targetWithin) return pkx::clash::coincident;
    if (targetWithin) return pkx::clash::target_inside;
    const bool onBoundary = sharesBoundaryArea(target, tool);
    if (toolWithin) return onBoundary ? pkx::clash::overlap_on_boundary : pkx::clash::tool_inside;
    return onBoundary ? pkx::clash::overlap_on_boundary : pkx::clash::overlap;
}

bool isSolid(const Record& body) { return body.bodyType == PK_BODY_type_solid_c; }

}  // namespace

int PK_TOPOL_clash(int target, int n_tools, const int* tools, const int* transfs, const pkx::ClashOptions*,
                   int* n_clashes, pkx::Clash** clashes) {
    if (n_clashes) *n_clashes = 0;
    if (clashes) *clashes = nullptr;
    return fenced("PK_TOPOL_clash", [&] {
        if (!n_clashes || !clashes) fail(pkx::err::bad_argument, "clashes", 7);
        if (transfs) fail(pkx::err::unsupported, "transfs", 4);
        RecordPtr body = liveBody(target, "target", 1);
        std::vector<RecordPtr> toolBodies = liveBodies(n_tools, tools, "tools", 3, target);
        if (!isSolid(*body)) fail(pkx::err::unsupported, "target", 1, target);
        std::vector<pkx::Clash> found;
        for (size_t i = 0; i < toolBodies.size(); ++i) {
            if (!isSolid(*toolBodies[i])) fail(pkx::err::unsupported, "tools", 3, toolBodies[i]->tag);
            if (int type = clashType(body->topo->shape, toolBodies[i]->topo->shape))
                found.push_back(pkx::Clash{int(i), type});
        }
        OutArrays arrays;
        *clashes = arrays.add(found);
        *n_clashes = int(found.size());
        arrays.keep();
    });
}
