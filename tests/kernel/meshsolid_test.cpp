// The sweep-based check of a curved mesh face gives the full checker's verdict.
#include "kernel/meshsolid.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <gtest/gtest.h>

#include <vector>

namespace mk {
namespace {

using Loop = std::vector<gp_Pnt2d>;

// A wire of straight parameter lines through the points on a unit cylinder.
TopoDS_Wire loopOn(const Handle(Geom_Surface)& surface, const Loop& points) {
    // Points are (u, v) parameters. Each edge runs to the next point and the last one back to the
    // first, so a loop is listed without repeating its start. Neighbouring points must differ, as
    // a direction can't be made from a zero vector.
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < points.size(); ++i) {
        const gp_Pnt2d& a = points[i];
        const gp_Pnt2d& b = points[(i + 1) % points.size()];
        const Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
        // A 2D line is parametrised by length, so the edge ends at the distance between its
        // points. The edge has no 3D curve yet; faceOf adds those.
        wire.Add(BRepBuilderAPI_MakeEdge(line, surface, 0, a.Distance(b)).Edge());
    }
    return wire.Wire();
}

TopoDS_Face faceOf(const std::vector<Loop>& loops) {
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 1);
    BRepBuilderAPI_MakeFace made(cylinder, loopOn(cylinder, loops.front()), Standard_True);
    for (size_t i = 1; i < loops.size(); ++i) {
        TopoDS_Wire hole = loopOn(cylinder, loops[i]);
        // Loops are all listed in one sense, and a hole must run opposite to the outer loop.
        hole.Reverse();
        made.Add(hole);
    }
    TopoDS_Face face = made.Face();
    // Needed before checking, which compares each edge's 3D curve with its curve on the surface.
    BRepLib::BuildCurves3d(face);
    return face;
}

TEST(MeshSolid, CurvedFaceCheckAgreesWithTheFullChecker) {
    const Loop square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const struct {
        const char* name;
        std::vector<Loop> loops;
        bool valid;
    } cases[] = {
        {"crossing itself", {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, false},
        {"hole across the outer loop", {square, {{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {0.5, 0.8}}}, false},
        {"hole touching the outer loop", {square, {{0.2, 0.2}, {1, 0.5}, {0.2, 0.8}}}, false},
        {"square", {square}, true},
        {"square with a hole", {square, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}}, true},
    };
    for (const auto& c : cases) {
        const TopoDS_Face face = faceOf(c.loops);
        // The full checker is held to the expected verdict first, so the two can't pass by
        // agreeing on a wrong one.
        EXPECT_EQ(BRepCheck_Analyzer(face, Standard_True).IsValid(), c.valid) << c.name;
        EXPECT_EQ(curvedFaceValid(face), c.valid) << c.name;
    }
}

}  // namespace
}  // namespace mk
