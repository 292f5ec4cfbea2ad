/*
 * Works out hole grids, block sizes and pocket rectangles as plain numbers in metres, and builds
 * the matching OCCT solids from them in millimetres. The OCCT builders read their positions from
 * the same number functions that callers can use for another kernel, and scale by kMm only when
 * making geometry, so both sides get equal inputs. Pocket builders take a finished block or plate
 * as an argument, which lets a caller build it once and repeat just the prism and boolean. No
 * state is kept between calls.
 */
#include "bench/modellingshapes.h"

#include "bench/occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <functional>

namespace bench::modelling {

namespace {

// A rectangle in the plane z (millimetres) swept by height (millimetres).
TopoDS_Shape prism(double x0, double y0, double x1, double y1, double z, double height) {
    // The final true closes the polygon back to its first corner. A negative height sweeps
    // downwards from z, which is how the pockets are made.
    BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), true);
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, height)).Shape();
}

// A block with tools made from base points (millimetres) cut away in one boolean.
TopoDS_Shape cutFromBox(const std::array<double, 3>& size, const std::vector<double>& bases,
                        const std::function<TopoDS_Shape(const gp_Ax2&)>& tool) {
    // Size and bases arrive in metres and are scaled here; the axis given to the tool callback is
    // already in millimetres, so the callback scales only its own radius and height.
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), size[0] * kMm, size[1] * kMm, size[2] * kMm).Shape());
    for (size_t i = 0; i < bases.size(); i += 3)
        tools.Append(tool(gp_Ax2(gp_Pnt(bases[i] * kMm, bases[i + 1] * kMm, bases[i + 2] * kMm), gp_Dir(0, 0, 1))));
    // Filling the lists before Build lets one operation take every tool, instead of one cut per
    // hole.
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

TopoDS_Shape unified(const TopoDS_Shape& shape) {
    // The flags merge edges and faces that share a curve or surface, but leave B-spline edges
    // unconcatenated.
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.Build();
    return unify.Shape();
}

}  // namespace

std::vector<PerforatedPocket> perforatedPockets() {
    std::vector<PerforatedPocket> out;
    for (PocketKind kind : {PocketKind::across, PocketKind::around})
        for (double spacing : {0.005, 0.01, 0.02})
            for (int holes : {1, 4, 16, 40})
                for (bool deeper : {true, false}) out.push_back({spacing, holes, deeper, kind});
    // These two kinds have a fixed hole count, so only spacing and depth vary: 12 shapes after the
    // 48 above.
    for (PocketKind kind : {PocketKind::slot, PocketKind::through})
        for (double spacing : {0.005, 0.01, 0.02})
            for (bool deeper : {true, false})
                out.push_back({spacing, kind == PocketKind::slot ? kPerforatedX : 16, deeper, kind});
    return out;
}

std::string perforatedRowName(const std::string& row, const PerforatedPocket& shape) {
    // Indexed by the enum's value, so the order must follow PocketKind. The empty first entry
    // gives names such as row/5mm/16/deep, against row/5mm/around16/deep.
    const std::string kinds[] = {"", "around", "slot", "through"};
    const bool counted = shape.kind == PocketKind::across || shape.kind == PocketKind::around;
    return row + "/" + std::to_string(int(std::lround(shape.spacing * kMm))) + "mm/" + kinds[int(shape.kind)] +
           (counted ? std::to_string(shape.holes) : "") + (shape.deeperHoles ? "/deep" : "/shallow");
}

std::array<double, 3> perforatedBlockSize(const PerforatedPocket& shape) {
    return {(kPerforatedX + 1) * shape.spacing, (kPerforatedY + 1) * shape.spacing, kPerforatedZ};
}

double perforatedHoleHeight(const PerforatedPocket& shape) {
    // Twice the hole's depth, so the cylinder ends well above the top face rather than flush with
    // it.
    return 2 * (shape.deeperHoles ? kDeepHole : kShallowHole);
}

std::vector<double> perforatedHoleBases(const PerforatedPocket& shape) {
    // Half the height lies below the top face: a deep hole starts at 0.010 - 0.008 = 0.002, a
    // shallow one at 0.007, either side of the 0.005 pocket floor.
    const double base = kPerforatedZ - perforatedHoleHeight(shape) / 2;
    std::vector<double> out;
    for (int i = 1; i <= kPerforatedX; ++i)
        for (int j = 1; j <= kPerforatedY; ++j) out.insert(out.end(), {shape.spacing * i, shape.spacing * j, base});
    return out;
}

std::array<double, 4> perforatedPocketSquare(const PerforatedPocket& shape) {
    const double s = shape.spacing;
    // Holds the row j = 4: at 5 mm spacing y runs from 17.7 to 22.7 mm, clear of holes spanning
    // 18.5 to 21.5.
    if (shape.kind == PocketKind::slot) return {0, 3.5 * s + 0.0002, (kPerforatedX + 1) * s, 4.5 * s + 0.0002};
    if (shape.kind != PocketKind::across) {
        // Walls halfway between holes, a little off so no wall lies on a line of
        // symmetry; round a by b holes from the one at (3, 3).
        const int a = shape.holes == 40 ? 8 : int(std::lround(std::sqrt(shape.holes))), b = shape.holes / a;
        return {2.5 * s + 0.0003, 2.5 * s + 0.0002, (2.5 + a) * s + 0.0003, (2.5 + b) * s + 0.0002};
    }
    // Must come before the general case, where one hole gives n = 1 and a rectangle of no size.
    if (shape.holes <= 1) {
        // Narrower than the gap to the next holes, one side across the hole at (4, 4).
        const double cx = 4 * s, cy = 4 * s;
        return {cx - 0.4 * s, cy + 0.0002, cx + 0.4 * s, cy + 0.4 * s};
    }
    // Corners just off the centres of the holes at (3, 3) and (n + 2, n + 2), so each
    // side runs across the n holes of its row.
    const int n = shape.holes / 4 + 1;
    return {3 * s + 0.0003, 3 * s + 0.0002, (n + 2) * s + 0.0003, (n + 2) * s + 0.0002};
}

double perforatedPocketDepth(const PerforatedPocket& shape) {
    return shape.kind == PocketKind::through ? kPerforatedZ : kPocketDepth;
}

TopoDS_Shape occtPerforatedBlock(const PerforatedPocket& shape) {
    const double height = perforatedHoleHeight(shape) * kMm;
    return cutFromBox(perforatedBlockSize(shape), perforatedHoleBases(shape), [&](const gp_Ax2& axis) {
        return BRepPrimAPI_MakeCylinder(axis, kPerforatedRadius * kMm, height).Shape();
    });
}

TopoDS_Shape occtPocketIntoPerforatedBlock(const TopoDS_Shape& block, const PerforatedPocket& shape) {
    const std::array<double, 4> q = perforatedPocketSquare(shape);
    const TopoDS_Shape tool = prism(q[0] * kMm, q[1] * kMm, q[2] * kMm, q[3] * kMm, kPerforatedZ * kMm,
                                    -perforatedPocketDepth(shape) * kMm);
    return unified(BRepAlgoAPI_Cut(block, tool).Shape());
}

std::vector<double> plateHoles(HoleGrid grid) {
    std::vector<double> out;
    // Dividing by count + 1 leaves a full pitch at each edge; the default pitch is about 14.8 by
    // 15 mm. The multiplication by kX comes first, so the division is done in double. The third
    // value is the radius, not a z.
    for (int i = 1; i <= grid.nx; ++i)
        for (int j = 1; j <= grid.ny; ++j) out.insert(out.end(), {kX * i / (grid.nx + 1), kY * j / (grid.ny + 1), grid.r});
    return out;
}

std::vector<double> cylinderBases() {
    std::vector<double> out;
    for (int i = 1; i <= kCylindersX; ++i)
        for (int j = 1; j <= kCylindersY; ++j)
            out.insert(out.end(), {kX * i / (kCylindersX + 1), kY * j / (kCylindersY + 1), kBlockZ - kSink});
    return out;
}

TopoDS_Shape occtPlate(HoleGrid grid) { return occtHoledPlate({0, 0, 0}, {kX, kY, kZ}, plateHoles(grid)); }

TopoDS_Shape occtSquarePrism(double height) {
    return prism(kSquareX * kMm, kSquareY * kMm, (kSquareX + kSide) * kMm, (kSquareY + kSide) * kMm, kZ * kMm,
                 height * kMm);
}

TopoDS_Shape occtSquareOnPlate(const TopoDS_Shape& plate, double height) {
    const TopoDS_Shape tool = occtSquarePrism(height);
    // The sign picks the boolean: -0.005 sweeps from z = 10 down to 5 mm and is cut, +0.005 rises
    // to 15 mm and is fused. The result is not passed through unified.
    if (height < 0) return BRepAlgoAPI_Cut(plate, tool).Shape();
    return BRepAlgoAPI_Fuse(plate, tool).Shape();
}

TopoDS_Shape occtSubtract247Cylinders() {
    return cutFromBox({kX, kY, kBlockZ}, cylinderBases(), [](const gp_Ax2& axis) {
        return BRepPrimAPI_MakeCylinder(axis, kRadius * kMm, 2 * kSink * kMm).Shape();
    });
}

TopoDS_Shape occtSubtract247CirclePrisms() {
    return cutFromBox({kX, kY, kBlockZ}, cylinderBases(), [](const gp_Ax2& axis) {
        const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(axis, kRadius * kMm)).Edge();
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire(), true).Face();
        return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2 * kSink * kMm)).Shape();
    });
}

TopoDS_Shape occtPocketIntoBlock(const TopoDS_Shape& block) {
    // The pocket floor lies at z = 15 mm while the holes go down to 10 mm, so their lower halves
    // remain open below it.
    const TopoDS_Shape tool = prism(kPocketX * kMm, kPocketY * kMm, (kPocketX + kSide) * kMm,
                                    (kPocketY + kSide) * kMm, kBlockZ * kMm, -kDepth * kMm);
    return unified(BRepAlgoAPI_Cut(block, tool).Shape());
}

}  // namespace bench::modelling
