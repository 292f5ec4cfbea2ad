// Moving a body in place: rigid motions only move its location, so faces keep
// their triangulations; mirrors and scales copy the geometry. Either way the
// topology keeps its shape, so every sub-entity keeps its tag.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace {

// The old tags on the moved shape: mapSubShapes walks it in the same order.
std::shared_ptr<BodyTopology> retag(const TopoDS_Shape& moved, const BodyTopology& old) {
    auto topo = std::make_shared<BodyTopology>();
    topo->shape = moved;
    if (!moved.IsNull()) mapSubShapes(moved, *topo);
    if (topo->faces.Extent() != old.faces.Extent() || topo->edges.Extent() != old.edges.Extent() ||
        topo->vertices.Extent() != old.vertices.Extent() || topo->loops.Extent() != old.loops.Extent())
        fail(pkx::err::modelling_failure, "body", 1);
    topo->faceTags = old.faceTags;
    topo->edgeTags = old.edgeTags;
    topo->vertexTags = old.vertexTags;
    topo->loopTags = old.loopTags;
    topo->byTag = old.byTag;
    return topo;
}

// A scale multiplies every tolerance by its factor but takes none below the kernel's
// precision, so a body scaled down to that floor and back up came out with tolerances
// the factor too big (1e-7 mm x 1e9 is 100 mm on a 20 mm box), which the mesher and
// every later operation take as the body's accuracy. After a growing scale, what sat
// at the floor before keeps it unless its scaled geometry needs more.
void keepFloorTolerances(const BodyTopology& before, const BodyTopology& after) {
    const double floor = Precision::Confusion();
    const auto atFloor = [floor](double t) { return t <= floor * (1 + 1e-9); };
    const ShapeFix_ShapeTolerance set;
    ShapeAnalysis_Edge analysis;
    for (int i = 1; i <= before.faces.Extent(); ++i)
        if (atFloor(BRep_Tool::Tolerance(TopoDS::Face(before.faces(i)))))
            set.SetTolerance(after.faces(i), floor, TopAbs_FACE);
    for (int i = 1; i <= before.edges.Extent(); ++i) {
        if (!atFloor(BRep_Tool::Tolerance(TopoDS::Edge(before.edges(i))))) continue;
        const TopoDS_Edge edge = TopoDS::Edge(after.edges(i));
        double deviation = 0;
        analysis.CheckSameParameter(edge, deviation);
        set.SetTolerance(edge, std::clamp(deviation, floor, BRep_Tool::Tolerance(edge)), TopAbs_EDGE);
    }
    for (int i = 1; i <= before.vertices.Extent(); ++i)
        if (atFloor(BRep_Tool::Tolerance(TopoDS::Vertex(before.vertices(i)))))
            set.SetTolerance(after.vertices(i), floor, TopAbs_VERTEX);
    // Vertices cover their edges' ends and edges, edges their faces, as before.
    BRepLib::UpdateTolerances(after.shape);
}

}  // namespace

int PK_BODY_transform_2(int body, int transf, double tolerance, const pkx::BodyTransformOptions*) {
    return fenced("PK_BODY_transform_2", [&] {
        if (!std::isfinite(tolerance) || tolerance < 0) fail(pkx::err::bad_argument, "tolerance", 3);
        Resolved b = requireBody(body, "body", 1);
        auto t = Session::get().resolve(transf);
        const Resolved& found = requireKind(t, Kind::transf, "transf", 2, transf);
        const gp_Trsf& trsf = found.top->trsf;
        const TopoDS_Shape& shape = b.top->topo->shape;
        const bool rigid = std::abs(trsf.ScaleFactor() - 1.0) < 1e-12;
        TopoDS_Shape moved;
        if (rigid) {
            moved = shape.Moved(TopLoc_Location(trsf));
        } else {
            BRepBuilderAPI_Transform transformer(shape, trsf, true);
            if (!transformer.IsDone()) fail(pkx::err::modelling_failure, "transf", 2, transf);
            moved = transformer.Shape();
        }
        auto record = std::make_shared<Record>(*b.top);
        record->topo = retag(moved, *b.top->topo);
        if (!rigid && std::abs(trsf.ScaleFactor()) > 1) keepFloorTolerances(*b.top->topo, *record->topo);
        Edit edit;
        edit.put(record);
        edit.commit();
    });
}
