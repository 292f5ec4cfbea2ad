// Closed-form areas and volumes against OCCT's numeric integration on the same shapes:
// boxes, a tilted cylinder, a holed plate, its mirror image (left-handed frames), a
// moved copy, the pieces of a split and reversed faces; a sphere is not of that kind.
#include "kernel/boundarymeasures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Compares the closed-form volume of each shape, and the area of each of its faces, with OCCT's
// integration to a relative 1e-12. The holed plate is the base for the mirrored, moved and split
// cases, so one shape is measured under several placements and cuts. A second test covers the
// inputs that must give no value at all.
TopoDS_Shape holedPlate() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(100, 100, 10).Shape();
    // Centres fall at 20, 50 and 80 each way. The cylinders run from z = -1 to 11 through a plate
    // 10 thick, leaving 100000 - 9 * 16 * 10 * pi, about 95476.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20 + 30 * i, 20 + 30 * j, -1), gp::DZ()),
                                                                    4, 12)
                                               .Shape())
                        .Shape();
    return plate;
}

// Splits a shape by a plane and returns the solids that result. The cutting face reaches 1000 each
// way from the plane's origin, so the shape must lie within that reach to be cut through.
std::vector<TopoDS_Shape> piecesOf(const TopoDS_Shape& shape, const gp_Pln& plane) {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(shape);
    tools.Append(BRepBuilderAPI_MakeFace(plane, -1000, 1000, -1000, 1000).Shape());
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    std::vector<TopoDS_Shape> pieces;
    for (TopExp_Explorer it(splitter.Shape(), TopAbs_SOLID); it.More(); it.Next()) pieces.push_back(it.Current());
    return pieces;
}

TEST(BoundaryMeasures, AgreeWithNumericIntegrationOnPlanesAndCylinders) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(100, 80, 50).Shape();
    const TopoDS_Shape plate = holedPlate();
    gp_Trsf mirror;
    // With a gp_Ax2 this reflects through a plane and flips handedness; a gp_Ax1 would give a half
    // turn, which keeps it.
    mirror.SetMirror(gp_Ax2(gp_Pnt(3, 4, 5), gp_Dir(1, 2, 3)));
    gp_Trsf move;
    move.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(0.3, 0.4, 1)), 0.7);
    // Must follow SetRotation, which sets the translation itself; this replaces that part and
    // leaves the rotation.
    move.SetTranslationPart(gp_Vec(500, -300, 20));
    const std::vector<TopoDS_Shape> pieces = piecesOf(plate, gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()));
    // The plane at z = 3 leaves pieces 3 and 7 thick; both are indexed below.
    ASSERT_EQ(pieces.size(), 2u);
    const std::vector<std::pair<std::string, TopoDS_Shape>> cases = {
        {"box", box},
        {"reversed box", box.Reversed()},
        {"tilted cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, -20, 7), gp_Dir(1, 1, 0.3)), 12, 40).Shape()},
        {"box with a hole through its side",
         BRepAlgoAPI_Cut(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 40, 20), gp::DX()), 15, 60).Shape()).Shape()},
        {"holed plate", plate},
        {"mirrored plate", BRepBuilderAPI_Transform(plate, mirror, true).Shape()},
        {"moved plate", plate.Moved(TopLoc_Location(move))},
        {"lower piece of a split", pieces[0]},
        {"upper piece of a split", pieces[1]},
    };
    for (const auto& [name, shape] : cases) {
        SCOPED_TRACE(name);
        GProp_GProps volume;
        BRepGProp::VolumeProperties(shape, volume);
        const auto closed = mk::boundaryVolume(shape);
        ASSERT_TRUE(closed.has_value());
        // A reversed solid has negative volume, -400000 for the reversed box, so the tolerance
        // needs the absolute value, here 4e-7. The sign itself must agree too.
        EXPECT_NEAR(*closed, volume.Mass(), 1e-12 * std::abs(volume.Mass()));
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            GProp_GProps area;
            BRepGProp::SurfaceProperties(it.Current(), area);
            const auto face = mk::boundaryArea(it.Current());
            ASSERT_TRUE(face.has_value());
            // Area stays positive whatever the face's orientation, so no absolute value is needed.
            EXPECT_NEAR(*face, area.Mass(), 1e-12 * area.Mass());
        }
    }
}

TEST(BoundaryMeasures, OtherSurfacesAndShapesWithoutFacesGiveNone) {
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(10).Shape();
    EXPECT_FALSE(mk::boundaryVolume(sphere).has_value());
    EXPECT_FALSE(mk::boundaryArea(TopExp_Explorer(sphere, TopAbs_FACE).Current()).has_value());
    // A null shape must give an empty result, not an exception.
    EXPECT_FALSE(mk::boundaryVolume(TopoDS_Shape()).has_value());
    EXPECT_FALSE(mk::boundaryArea(BRepPrimAPI_MakeBox(1, 1, 1).Shape()).has_value()) << "a solid is not a face";
}

}  // namespace
