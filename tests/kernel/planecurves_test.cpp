// Plane curves set aside while a stream is written: none is left on the edges in the
// meantime, each comes back as the same curve in its place, and curves that the
// projection would not give again stay where they are. Those made for a received
// body are the projections OCCT would compute.
#include "kernel/bodytopology.h"
#include "kernel/planecurves.h"
#include "tests/kernel/kernelfixture.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Pln.hxx>

#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace kerneltest {
namespace {

// Every curve of every edge, in the edges' order and each edge's own order.
std::vector<const BRep_CurveRepresentation*> curvesOf(const mk::BodyTopology& topo) {
    std::vector<const BRep_CurveRepresentation*> out;
    for (int i = 1; i <= topo.edges.Extent(); ++i) {
        const auto& tedge = *Handle(BRep_TEdge)::DownCast(topo.edges(i).TShape());
        for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge.Curves()); it.More(); it.Next())
            out.push_back(it.Value().get());
    }
    return out;
}

int planeCurvesOf(const TopoDS_Shape& edge) {
    int n = 0;
    const auto& tedge = *Handle(BRep_TEdge)::DownCast(edge.TShape());
    for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge.Curves()); it.More(); it.Next())
        if (it.Value()->IsCurveOnSurface() && it.Value()->Surface()->IsKind(STANDARD_TYPE(Geom_Plane))) ++n;
    return n;
}

int planeCurvesOf(const mk::BodyTopology& topo) {
    int n = 0;
    for (int i = 1; i <= topo.edges.Extent(); ++i) n += planeCurvesOf(topo.edges(i));
    return n;
}

TopoDS_Shape plateWithHoles() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(40, 30, 5).Shape();
    for (int i = 1; i <= 3; ++i)
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10 * i, 15, -1), gp::DZ()), 2, 7).Shape())
                    .Shape();
    mk::storePlaneCurves(plate);
    return plate;
}

class PlaneCurvesTest : public KernelTest {};

TEST_F(PlaneCurvesTest, SetAsideTheyComeBackAsTheyWere) {
    const auto topo = mk::makeTopology(plateWithHoles(), 0);
    const auto before = curvesOf(*topo);
    const int onPlanes = planeCurvesOf(*topo);
    ASSERT_GT(onPlanes, 0);
    {
        mk::PlaneCurvesSetAside aside(*topo);
        EXPECT_EQ(planeCurvesOf(*topo), 0);
        // The curves on the holes' cylinders stay, seams included.
        EXPECT_EQ(curvesOf(*topo).size(), before.size() - size_t(onPlanes));
        // OCCT still answers with the projection while they are away.
        for (int i = 1; i <= topo->faces.Extent(); ++i) {
            const TopoDS_Face& face = TopoDS::Face(topo->faces(i));
            for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
                double first = 0, last = 0;
                EXPECT_FALSE(BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Current()), face, first, last).IsNull());
            }
        }
    }
    EXPECT_EQ(curvesOf(*topo), before);
}

// The same plate placed twice shares its edges under two locations: each list is taken
// once and comes back whole, with no curve lost or doubled.
TEST_F(PlaneCurvesTest, EdgesSharedUnderTwoLocationsComeBackOnce) {
    const TopoDS_Shape plate = plateWithHoles();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(100, 0, 0));
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, plate);
    builder.Add(both, plate.Moved(TopLoc_Location(shift)));
    const auto topo = mk::makeTopology(both, 0);
    const auto before = curvesOf(*topo);
    ASSERT_GT(planeCurvesOf(*topo), 0);
    {
        mk::PlaneCurvesSetAside aside(*topo);
        EXPECT_EQ(planeCurvesOf(*topo), 0);
    }
    EXPECT_EQ(curvesOf(*topo), before);
    for (int i = 1; i <= topo->edges.Extent(); ++i) {
        const auto& tedge = *Handle(BRep_TEdge)::DownCast(topo->edges(i).TShape());
        int counted = 0;
        for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge.Curves()); it.More(); it.Next()) ++counted;
        EXPECT_EQ(counted, tedge.Curves().Extent());
    }
}

// A curve whose edge does not promise the same parameters as its 3D curve is not the
// projection's: it stays with the edge.
TEST_F(PlaneCurvesTest, ThoseOfEdgesWithoutSameParametersStay) {
    const auto topo = mk::makeTopology(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 0);
    const TopoDS_Edge kept = TopoDS::Edge(topo->edges(1));
    BRep_Builder().SameParameter(kept, Standard_False);
    ASSERT_EQ(planeCurvesOf(kept), 2);
    const auto before = curvesOf(*topo);
    {
        mk::PlaneCurvesSetAside aside(*topo);
        EXPECT_EQ(planeCurvesOf(kept), 2);
        EXPECT_EQ(planeCurvesOf(*topo), 2);
    }
    EXPECT_EQ(curvesOf(*topo), before);
}

// A block split into 8 by 8 blocks: its top and bottom pieces share the surface of the
// face they were cut from, and neighbouring pieces share edges on it.
TopoDS_Shape splitBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(80, 80, 5).Shape();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(block);
    for (int i = 1; i < 8; ++i) {
        tools.Append(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(10 * i, 0, 0), gp::DX()), -10, 90, -10, 90).Face());
        tools.Append(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 10 * i, 0), gp::DY()), -10, 90, -10, 90).Face());
    }
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

// A plate with holes turned about a slanted axis, so that its planes' frames and the
// holes' circles face every way.
TopoDS_Shape turnedPlate() {
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(3, -2, 1), gp_Dir(1, 2, 3)), 0.7);
    return BRepBuilderAPI_Transform(plateWithHoles(), turn, true).Shape();
}

// Bodies read back from a stream written without their plane curves: each curve made
// in the plane, or projected where a location leaves it to the projection, runs where
// OCCT's projection of the edge runs, in the same direction and with the same
// parameters; an edge gets one curve for each plane it lies on, however many faces on
// that plane share it.
TEST_F(PlaneCurvesTest, ThoseMadeForAReceivedBodyAreTheProjections) {
    gp_Trsf lift;
    lift.SetTranslation(gp_Vec(1, 2, 3));
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {{"turned plate", turnedPlate()},
                 {"split block", splitBlock()},
                 {"split block placed elsewhere", splitBlock().Moved(TopLoc_Location(lift))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mk::storePlaneCurves(c.shape);
        std::stringstream bytes;
        {
            const auto written = mk::makeTopology(c.shape, 0);
            mk::PlaneCurvesSetAside aside(*written);
            BinTools::Write(c.shape, bytes, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
        }
        TopoDS_Shape read;
        BinTools::Read(read, bytes);
        const auto topo = mk::makeTopology(read, 0);
        ASSERT_EQ(planeCurvesOf(*topo), 0);
        mk::storeReceivedPlaneCurves(*topo);
        std::set<std::pair<const void*, const void*>> pairs;  // edge and plane
        for (int i = 1; i <= topo->faces.Extent(); ++i) {
            const TopoDS_Face& face = TopoDS::Face(topo->faces(i));
            TopLoc_Location location;
            const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
            if (!surface->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
            for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
                pairs.emplace(edge.TShape().get(), surface.get());
                double first = 0, last = 0, f = 0, l = 0;
                const Handle(Geom2d_Curve) made = BRep_Tool::CurveOnSurface(edge, face, first, last);
                const Handle(Geom2d_Curve) projected = BRep_Tool::CurveOnPlane(edge, surface, location, f, l);
                ASSERT_FALSE(made.IsNull());
                ASSERT_FALSE(projected.IsNull());
                EXPECT_EQ(first, f);
                EXPECT_EQ(last, l);
                for (int k = 0; k <= 4; ++k) {
                    const double t = first + (last - first) * k / 4;
                    EXPECT_LT(made->Value(t).Distance(projected->Value(t)), 1e-9) << "face " << i << " at " << t;
                }
            }
        }
        EXPECT_EQ(planeCurvesOf(*topo), int(pairs.size()));
        EXPECT_GT(pairs.size(), 20u);
    }
}

}  // namespace
}  // namespace kerneltest
