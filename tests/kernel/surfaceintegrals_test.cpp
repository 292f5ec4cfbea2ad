// Moments integrated to a relative accuracy against OCCT's own adaptive integration, on
// faces far from the origin bounded by many short edges, as faces built from meshes are.
#include "kernel/surfaceintegrals.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Turned off the axes and moved two metres off, in millimetres.
gp_Trsf farAway() {
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(0.3, -0.5, 0.8)), 1.1);
    move.SetTranslation(gp_Vec(2000, -1500, 300));
    // The right-hand factor acts first: the shape is turned about the origin and then moved. In
    // the other order the move itself would be turned too.
    return move * turn;
}

// A patch of a cylinder, a third of a turn wide, each side split into many short edges.
TopoDS_Face partialCylinder(int perSide) {
    // The corners are an angle in radians and a height, so the patch covers 4 * 2.1 * 10 = 84
    // square millimetres.
    Handle(Geom_CylindricalSurface) surface = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 4);
    const gp_Pnt2d corners[] = {{0, 0}, {2.1, 0}, {2.1, 10}, {0, 10}};
    BRepBuilderAPI_MakeWire wire;
    for (int side = 0; side < 4; ++side) {
        const gp_Pnt2d a = corners[side], b = corners[(side + 1) % 4];
        for (int k = 0; k < perSide; ++k) {
            // The end of one piece and the start of the next come from the same formula, so the
            // pieces join into one wire; the modulo above leads the fourth side back to the first
            // corner.
            const gp_Pnt2d p(a.XY() + (b.XY() - a.XY()) * double(k) / perSide);
            const gp_Pnt2d q(a.XY() + (b.XY() - a.XY()) * double(k + 1) / perSide);
            wire.Add(BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(p, q).Value(), surface).Edge());
        }
    }
    TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, wire.Wire()).Face();
    // The edges were made from curves in the surface's parameters only, so their curves in space
    // are built before the face is moved.
    BRepLib::BuildCurves3d(face);
    return TopoDS::Face(BRepBuilderAPI_Transform(face, farAway()).Shape());
}

// A plane polygon of many short sides round a slightly uneven circle.
TopoDS_Face polygon(int sides) {
    BRepBuilderAPI_MakePolygon outline;
    for (int k = 0; k < sides; ++k) {
        // The radius swings between 3.7 and 4.3 five times a turn, so the sides differ in length
        // and direction.
        const double t = 2 * std::numbers::pi * k / sides, r = 4 + 0.3 * std::sin(5 * t);
        outline.Add(gp_Pnt(r * std::cos(t), r * std::sin(t), 0));
    }
    // The loop stops one step short of a full turn, and this adds the last side.
    outline.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    return TopoDS::Face(BRepBuilderAPI_Transform(face, farAway()).Shape());
}

// The mass is an area or a volume, depending on the measure, and the inertia is taken about the
// centre of mass.
struct Reference {
    double mass;
    gp_Pnt centre;
    gp_Mat inertia;
};

// Asks for a tighter relative accuracy, 1e-12, than the 1e-10 asked of the code under test.
Reference occt(const TopoDS_Shape& shape, mk::Measure measure) {
    GProp_GProps props;
    if (measure == mk::Measure::area) BRepGProp::SurfaceProperties(shape, props, 1e-12);
    else BRepGProp::VolumeProperties(shape, props, 1e-12);
    return {props.Mass(), props.CentreOfMass(), props.MatrixOfInertia()};
}

// The moments come about `origin`: the total, three first moments, the three squares, then xy, xz
// and yz. Taking off the mass times the centre's products moves the second moments to the centre
// of mass, where OCCT gives its matrix; the centre itself is moved back by the origin.
Reference ours(const TopoDS_Shape& shape, mk::Measure measure, const gp_Pnt& origin) {
    const auto m = mk::exactMoments(shape, measure, origin, 1e-10).values;
    const double cx = m[1] / m[0], cy = m[2] / m[0], cz = m[3] / m[0];
    const double xx = m[4] - m[0] * cx * cx, yy = m[5] - m[0] * cy * cy, zz = m[6] - m[0] * cz * cz;
    const double xy = m[7] - m[0] * cx * cy, xz = m[8] - m[0] * cx * cz, yz = m[9] - m[0] * cy * cz;
    return {m[0], gp_Pnt(origin.X() + cx, origin.Y() + cy, origin.Z() + cz),
            gp_Mat(yy + zz, -xy, -xz, -xy, xx + zz, -yz, -xz, -yz, xx + yy)};
}

TEST(SurfaceIntegrals, FacesFarFromTheOriginWithManyShortEdgesMatchOcctAboutAnyOrigin) {
    const TopoDS_Face cylinder = partialCylinder(40), plane = polygon(180);
    // The third column is the turned z axis, which is the polygon's normal, so the prism stands
    // upright, 7 high.
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(plane, gp_Vec(farAway().VectorialPart().Column(3)) * 7).Shape();
    // The image of the origin, which lies amid the polygon, so moments about it stay small.
    const gp_Pnt near = farAway().TranslationPart();
    struct Case {
        std::string name;
        TopoDS_Shape shape;
        mk::Measure measure;
    } const cases[] = {
        {"partial cylinder", cylinder, mk::Measure::area},
        {"many-sided plane", plane, mk::Measure::area},
        {"prism on it", prism, mk::Measure::volume},
    };
    for (const auto& c : cases)
        for (const gp_Pnt& origin : {gp::Origin(), near}) {
            SCOPED_TRACE(c.name + (origin.Distance(near) == 0 ? " about a point beside it" : " about the origin"));
            const Reference want = occt(c.shape, c.measure), got = ours(c.shape, c.measure, origin);
            EXPECT_NEAR(got.mass, want.mass, 1e-9 * want.mass);
            EXPECT_LT(got.centre.Distance(want.centre), 1e-7);
            // The allowance is scaled by one diagonal entry, since off-diagonal entries can be
            // close to zero.
            for (int row = 1; row <= 3; ++row)
                for (int col = 1; col <= 3; ++col)
                    EXPECT_NEAR(got.inertia(row, col), want.inertia(row, col), 1e-6 * std::abs(want.inertia(1, 1)));
        }
}

}  // namespace
