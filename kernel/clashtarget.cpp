// The clash of one tool with a target: the quick road from the faces near the tool,
// and the full road from the common of the tool with the target or its part near it.
#include "kernel/clashtarget.h"

#include "kernel/call.h"
#include "kernel/clashcrossing.h"
#include "kernel/records.h"
#include "kernel/tagtransfer.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mk {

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

}  // namespace

ClashTarget::ClashTarget(const BodyTopology& topo) : shape_(topo.shape), points_(topo.shape) {
    if (topo.faceBoxes.size() != size_t(topo.faces.Extent())) {
        topo.faceBoxes.clear();
        for (int i = 1; i <= topo.faces.Extent(); ++i) topo.faceBoxes.push_back(faceBox(TopoDS::Face(topo.faces(i))));
    }
    for (int i = 1; i <= topo.faces.Extent(); ++i) {
        faces_.push_back(BoxedFace{TopoDS::Face(topo.faces(i)), topo.faceBoxes[size_t(i - 1)]});
        box_.Add(topo.faceBoxes[size_t(i - 1)]);
    }
    box_.Enlarge(kOnBoundary);
    crossings_ = std::make_unique<CrossingClash>(faces_);
}

ClashTarget::~ClashTarget() = default;

ClashTarget::Reach ClashTarget::reachOf(const TopoDS_Shape& tool) {
    // From the geometry, not a tessellation, so the box surely holds the tool.
    Reach reach;
    BRepBndLib::Add(tool, reach.tight, Standard_False);
    reach.box = reach.tight;
    reach.box.Enlarge(kOnBoundary);
    return reach;
}

int ClashTarget::typeOf(const TopoDS_Shape& tool) {
    const Reach reach = reachOf(tool);
    if (const std::optional<int> type = quick(tool, reach)) return *type;
    return full(tool, reach);
}

std::optional<int> ClashTarget::quickTypeOf(const TopoDS_Shape& tool) { return quick(tool, reachOf(tool)); }

int ClashTarget::fullTypeOf(const TopoDS_Shape& tool) {
    const Reach reach = reachOf(tool);
    if (box_.IsOut(reach.box)) return 0;
    return full(tool, reach);
}

std::optional<int> ClashTarget::quick(const TopoDS_Shape& tool, const Reach& reach) {
    if (box_.IsOut(reach.box)) return 0;
    try {
        OCC_CATCH_SIGNALS
        return crossings_->typeOf(tool, reach.box, reach.tight);
    } catch (const Standard_Failure&) {
        return std::nullopt;  // settled in full
    }
}

// A target reaching beyond a box around the tool is replaced by its part inside that
// box: everything the answer depends on lies within the tool's reach, and a small tool
// against a target of hundreds of faces then costs what the few faces near it cost.
int ClashTarget::full(const TopoDS_Shape& tool, const Reach& reach) {
    Bnd_Box region = reach.box;
    // Wider than the touch and boundary tolerances, so nothing within them is cut off.
    region.Enlarge(0.05 * std::sqrt(reach.box.SquareExtent()) + 10 * kOnBoundary);
    if (!contains(region, box_))
        if (const std::optional<int> type = withPart(tool, region)) return *type;
    return classify(shape_, wholeVolume(), tool, true);
}

// The clash type against the target's part inside the region; empty when OCCT cannot
// make that part or its common with the tool, and the whole target must answer.
std::optional<int> ClashTarget::withPart(const TopoDS_Shape& tool, const Bnd_Box& region) {
    try {
        OCC_CATCH_SIGNALS
        const std::optional<TopoDS_Shape> part = partInside(faces_, region, points_);
        if (!part) return std::nullopt;
        if (!TopExp_Explorer(*part, TopAbs_SOLID).More()) return 0;
        return classify(*part, sizeOf(*part), tool, false);
    } catch (const Error&) {
        return std::nullopt;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

double ClashTarget::wholeVolume() {
    if (!volume_) volume_ = sizeOf(shape_);
    return *volume_;
}

}  // namespace mk
