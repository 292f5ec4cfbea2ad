// Clash test of tool bodies against a target: whether each tool touches, abuts,
// overlaps or lies inside the target, so callers pass only clashing tools to booleans.
#include "kernel/bodyops.h"
#include "kernel/call.h"
#include "kernel/clashcrossing.h"
#include "kernel/localpart.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace mk;

namespace {

constexpr double kTouch = 1e-5;       // millimetres: the layer's 1e-8 m
constexpr double kOnBoundary = 1e-4;  // millimetres: surfaces this close coincide

// Faces whose surfaces may coincide: other kinds of surface than planes and
// cylinders are left to the face common to decide.
bool maySurfacesCoincide(const TopoDS_Face& a, const TopoDS_Face& b) { return onOneSurface(a, b) != false; }

Bnd_Box boxOf(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    box.Enlarge(kOnBoundary);
    return box;
}

// The common of two shapes of live bodies, which OCCT must not change in place.
std::unique_ptr<BRepAlgoAPI_Common> runCommon(const TopoDS_Shape& object, const TopoDS_Shape& tool) {
    auto op = std::make_unique<BRepAlgoAPI_Common>();
    TopTools_ListOfShape objects, tools;
    objects.Append(object);
    tools.Append(tool);
    op->SetArguments(objects);
    op->SetTools(tools);
    op->SetNonDestructive(Standard_True);
    op->Build();
    return op;
}

// True when some part of a tool face with area lies on a target face: the two faces
// lie on one surface and their common has area.
bool sharesBoundaryArea(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    std::vector<std::pair<TopoDS_Face, Bnd_Box>> targetFaces;
    for (TopExp_Explorer it(target, TopAbs_FACE); it.More(); it.Next())
        targetFaces.emplace_back(TopoDS::Face(it.Current()), boxOf(it.Current()));
    for (TopExp_Explorer it(tool, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face toolFace = TopoDS::Face(it.Current());
        const Bnd_Box toolBox = boxOf(toolFace);
        for (const auto& [targetFace, targetBox] : targetFaces) {
            if (toolBox.IsOut(targetBox) || !maySurfacesCoincide(toolFace, targetFace)) continue;
            const std::unique_ptr<BRepAlgoAPI_Common> common = runCommon(toolFace, targetFace);
            if (!common->IsDone() || common->HasErrors()) continue;
            for (TopExp_Explorer pieces(common->Shape(), TopAbs_FACE); pieces.More(); pieces.Next())
                if (sizeOf(pieces.Current()) > kOnBoundary * kOnBoundary) return true;
        }
    }
    return false;
}

// The common volume of target and tool, and whether a face of it lies on a face of
// each (coincident faces are one face in OCCT's common, an image of both).
struct Common {
    double volume = 0;
    bool sharedFace = false;
};

Common commonOf(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    const std::unique_ptr<BRepAlgoAPI_Common> common = runCommon(target, tool);
    BRepAlgoAPI_Common& op = *common;
    if (!op.IsDone() || op.HasErrors()) fail(pkx::err::modelling_failure, "tools", 3);
    Common out;
    out.volume = sizeOf(op.Shape());
    const Handle(BRepTools_History) history = op.History();
    if (history.IsNull()) return out;
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(op.Shape(), TopAbs_FACE, resultFaces);
    auto imagesOf = [&](const TopoDS_Shape& shape, TopTools_MapOfShape& into) {
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            if (history->IsRemoved(it.Current())) continue;
            const TopTools_ListOfShape& modified = history->Modified(it.Current());
            for (const TopoDS_Shape& image : modified)
                if (resultFaces.Contains(image)) into.Add(image);
            if (modified.IsEmpty() && resultFaces.Contains(it.Current())) into.Add(it.Current());
        }
    };
    TopTools_MapOfShape fromTarget, fromTool;
    imagesOf(target, fromTarget);
    imagesOf(tool, fromTool);
    for (TopTools_MapOfShape::Iterator it(fromTool); it.More() && !out.sharedFace; it.Next())
        out.sharedFace = fromTarget.Contains(it.Key());
    return out;
}

// The target of a clash test; its volume is measured only when the whole target is used.
struct Target {
    TopoDS_Shape shape;
    std::vector<BoxedFace> faces;
    Bnd_Box box;
    std::optional<double> volume;
    PointClassifier points;  // one for all the tools of a clash test

    explicit Target(const BodyTopology& topo) : shape(topo.shape), points(topo.shape) {
        if (topo.faceBoxes.size() != size_t(topo.faces.Extent())) {
            topo.faceBoxes.clear();
            for (int i = 1; i <= topo.faces.Extent(); ++i) topo.faceBoxes.push_back(faceBox(TopoDS::Face(topo.faces(i))));
        }
        for (int i = 1; i <= topo.faces.Extent(); ++i) {
            faces.push_back(BoxedFace{TopoDS::Face(topo.faces(i)), topo.faceBoxes[size_t(i - 1)]});
            box.Add(topo.faceBoxes[size_t(i - 1)]);
        }
        box.Enlarge(kOnBoundary);
    }

    double wholeVolume() {
        if (!volume) volume = sizeOf(shape);
        return *volume;
    }
};

// The clash type from the common of the target and a tool; `targetMayLieWithin` is
// false when the target is known to reach beyond the tool.
int classify(const TopoDS_Shape& target, double targetVolume, const TopoDS_Shape& tool, bool targetMayLieWithin) {
    const double toolVolume = sizeOf(tool);
    const Common common = commonOf(target, tool);
    const double eps = 1e-9 * std::max(targetVolume, toolVolume);
    if (common.volume <= eps) {
        BRepExtrema_DistShapeShape distance(target, tool);
        if (!distance.IsDone()) fail(pkx::err::modelling_failure, "tools", 3);
        if (distance.Value() > kTouch) return 0;
        return sharesBoundaryArea(target, tool) ? pkx::clash::abut : pkx::clash::touch;
    }
    const bool toolWithin = std::abs(common.volume - toolVolume) <= eps;
    const bool targetWithin = targetMayLieWithin && std::abs(common.volume - targetVolume) <= eps;
    if (toolWithin && targetWithin) return pkx::clash::coincident;
    if (targetWithin) return pkx::clash::target_inside;
    if (toolWithin) return common.sharedFace ? pkx::clash::overlap_on_boundary : pkx::clash::tool_inside;
    return common.sharedFace ? pkx::clash::overlap_on_boundary : pkx::clash::overlap;
}

bool contains(const Bnd_Box& outer, const Bnd_Box& inner) {
    double ox0, oy0, oz0, ox1, oy1, oz1, ix0, iy0, iz0, ix1, iy1, iz1;
    outer.Get(ox0, oy0, oz0, ox1, oy1, oz1);
    inner.Get(ix0, iy0, iz0, ix1, iy1, iz1);
    return ox0 <= ix0 && oy0 <= iy0 && oz0 <= iz0 && ix1 <= ox1 && iy1 <= oy1 && iz1 <= oz1;
}

// The clash type against the target's part inside the region; empty when OCCT cannot
// make that part or its common with the tool, and the whole target must answer.
std::optional<int> clashWithPart(Target& target, const TopoDS_Shape& tool, const Bnd_Box& region) {
    try {
        OCC_CATCH_SIGNALS
        const std::optional<TopoDS_Shape> part = partInside(target.faces, region, target.points);
        if (!part) return std::nullopt;
        if (!TopExp_Explorer(*part, TopAbs_SOLID).More()) return 0;
        return classify(*part, sizeOf(*part), tool, false);
    } catch (const Error&) {
        return std::nullopt;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// The clash type of one solid tool, 0 when it does not touch the target. A target
// reaching beyond a box around the tool is replaced by its part inside that box:
// everything the answer depends on lies within the tool's reach, and a small tool
// against a target of hundreds of faces then costs what the few faces near it cost.
int clashType(Target& target, CrossingClash& crossings, const TopoDS_Shape& tool) {
    // From the geometry, not a tessellation, so the region surely holds the tool.
    Bnd_Box tight;
    BRepBndLib::Add(tool, tight, Standard_False);
    Bnd_Box toolBox = tight;
    toolBox.Enlarge(kOnBoundary);
    if (target.box.IsOut(toolBox)) return 0;
    try {
        OCC_CATCH_SIGNALS
        if (const std::optional<int> type = crossings.typeOf(tool, toolBox, tight)) return *type;
    } catch (const Standard_Failure&) {
        // Settled in full below.
    }
    Bnd_Box region = toolBox;
    // Wider than the touch and boundary tolerances, so nothing within them is cut off.
    region.Enlarge(0.05 * std::sqrt(toolBox.SquareExtent()) + 10 * kOnBoundary);
    if (!contains(region, target.box))
        if (const std::optional<int> type = clashWithPart(target, tool, region)) return *type;
    return classify(target.shape, target.wholeVolume(), tool, true);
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
        Target whole(*body->topo);
        CrossingClash crossings(whole.faces);
        for (size_t i = 0; i < toolBodies.size(); ++i) {
            if (!isSolid(*toolBodies[i])) fail(pkx::err::unsupported, "tools", 3, toolBodies[i]->tag);
            if (int type = clashType(whole, crossings, toolBodies[i]->topo->shape))
                found.push_back(pkx::Clash{int(i), type});
        }
        OutArrays arrays;
        *clashes = arrays.add(found);
        *n_clashes = int(found.size());
        arrays.keep();
    });
}
