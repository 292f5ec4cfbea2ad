#include "bench/modellingshapes.h"

#include "bench/occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

namespace bench::modelling {

namespace {

// A rectangle in the plane z (millimetres) swept by height (millimetres).
TopoDS_Shape prism(double x0, double y0, double x1, double y1, double z, double height) {
    BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), true);
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, height)).Shape();
}

}  // namespace

std::vector<double> plateHoles(HoleGrid grid) {
    std::vector<double> out;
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
    if (height < 0) return BRepAlgoAPI_Cut(plate, tool).Shape();
    return BRepAlgoAPI_Fuse(plate, tool).Shape();
}

TopoDS_Shape occtSubtract247Cylinders() {
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kX * kMm, kY * kMm, kBlockZ * kMm).Shape());
    const std::vector<double> bases = cylinderBases();
    for (size_t i = 0; i < bases.size(); i += 3) {
        const gp_Ax2 axis(gp_Pnt(bases[i] * kMm, bases[i + 1] * kMm, bases[i + 2] * kMm), gp_Dir(0, 0, 1));
        tools.Append(BRepPrimAPI_MakeCylinder(axis, kRadius * kMm, 2 * kSink * kMm).Shape());
    }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

TopoDS_Shape occtPocketIntoBlock(const TopoDS_Shape& block) {
    const TopoDS_Shape tool = prism(kPocketX * kMm, kPocketY * kMm, (kPocketX + kSide) * kMm,
                                    (kPocketY + kSide) * kMm, kBlockZ * kMm, -kDepth * kMm);
    ShapeUpgrade_UnifySameDomain unify(BRepAlgoAPI_Cut(block, tool).Shape(), Standard_True, Standard_True,
                                       Standard_False);
    unify.Build();
    return unify.Shape();
}

}  // namespace bench::modelling
