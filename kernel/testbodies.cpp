// Bodies for tests and benchmarks: a cylinder, a sphere and a plate with round through holes.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <cmath>

using namespace mk;

namespace {

// Wraps the shape in a record and commits it through an edit of its own before returning the tag.
// The creators below call it last, after their argument checks, so a refused call commits nothing.
int publish(const TopoDS_Shape& shape, bool facet = false) {
    auto record = makeBody(shape, facet);
    Edit edit;
    edit.put(record);
    edit.commit();
    return record->tag;
}

}  // namespace

// The axis gives a direction only: gp_Dir normalises it, so (0, 0, 5) and (0, 0, 1) build the same
// cylinder. The base point is the centre of the bottom disc, and the height runs from there along
// the axis.
int PKX_BODY_create_cylinder(const double base[3], const double axis[3], double radius, double height, int* body) {
    return fenced("PKX_BODY_create_cylinder", [&] {
        if (!base || !allFinite(base, 3)) fail(pkx::err::bad_argument, "base", 1);
        // gp_Dir throws on a vector without length, so a near-zero axis is refused here, where the
        // error can name the argument.
        if (!axis || !allFinite(axis, 3) || gp_Vec(axis[0], axis[1], axis[2]).Magnitude() < 1e-12)
            fail(pkx::err::bad_argument, "axis", 2);
        if (!std::isfinite(radius) || !(radius >= kSmallestSize)) fail(pkx::err::bad_argument, "radius", 3);
        if (!std::isfinite(height) || !(height >= kSmallestSize)) fail(pkx::err::bad_argument, "height", 4);
        if (!body) fail(pkx::err::bad_argument, "body", 5);
        BRepPrimAPI_MakeCylinder maker(gp_Ax2(pointIn(base), gp_Dir(axis[0], axis[1], axis[2])),
                                       units::lengthIn(radius), units::lengthIn(height));
        *body = publish(maker.Solid());
    });
}

// Puts the solid together by hand, because OCCT's own sphere primitive would bring a seam edge and
// degenerated edges at the poles. This one has a single face and no wire, edge or vertex.
int PKX_BODY_create_sphere(const double centre[3], double radius, int* body) {
    return fenced("PKX_BODY_create_sphere", [&] {
        if (!centre || !allFinite(centre, 3)) fail(pkx::err::bad_argument, "centre", 1);
        if (!std::isfinite(radius) || !(radius >= kSmallestSize)) fail(pkx::err::bad_argument, "radius", 2);
        if (!body) fail(pkx::err::bad_argument, "body", 3);
        // The sphere's surface as a face bounded by nothing, as solids from other systems have it.
        Handle(Geom_SphericalSurface) surface =
            new Geom_SphericalSurface(gp_Ax3(pointIn(centre), gp::DZ()), units::lengthIn(radius));
        BRep_Builder builder;
        TopoDS_Face face;
        builder.MakeFace(face, surface, Precision::Confusion());
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        // The face goes in forward. On right-handed axes a spherical surface's normal points away
        // from the centre, so the solid is the ball and not the space around it.
        builder.Add(shell, face);
        TopoDS_Solid solid;
        builder.MakeSolid(solid);
        builder.Add(solid, shell);
        *body = publish(solid);
    });
}

// Draws the bottom outline, adds the holes to that flat face as inner wires and sweeps it upward
// once, so no boolean cut is needed. The holes array holds triples of centre x, centre y and
// radius, measured from the corner.
int PKX_BODY_create_plate(const double corner[3], const double size[3], int n_holes, const double* holes, int* body) {
    return fenced("PKX_BODY_create_plate", [&] {
        if (!corner || !allFinite(corner, 3)) fail(pkx::err::bad_argument, "corner", 1);
        if (!size || !allFinite(size, 3) || !(size[0] > 0 && size[1] > 0 && size[2] > 0))
            fail(pkx::err::bad_argument, "size", 2);
        // With n_holes zero the array is not read and may be null.
        if (n_holes < 0 || (n_holes > 0 && (!holes || !allFinite(holes, 3 * n_holes)))) fail(pkx::err::bad_argument, "holes", 4);
        if (!body) fail(pkx::err::bad_argument, "body", 5);
        const gp_Pnt c = pointIn(corner);
        const double x = units::lengthIn(size[0]), y = units::lengthIn(size[1]);
        BRepBuilderAPI_MakePolygon outline(c, c.Translated(gp_Vec(x, 0, 0)), c.Translated(gp_Vec(x, y, 0)),
                                           c.Translated(gp_Vec(0, y, 0)), true);
        BRepBuilderAPI_MakeFace face(outline.Wire(), true);
        for (int i = 0; i < n_holes; ++i) {
            const double hx = units::lengthIn(holes[3 * i]), hy = units::lengthIn(holes[3 * i + 1]);
            const double r = units::lengthIn(holes[3 * i + 2]);
            // Keeps each hole strictly inside the outline, since a circle touching an edge would
            // leave no wall there. With x = 40 and r = 5, hx must lie between 5 and 35; at 35 the
            // sum reaches 40 and the hole is refused.
            if (!(r > 0) || hx - r <= 0 || hy - r <= 0 || hx + r >= x || hy + r >= y)
                fail(pkx::err::bad_argument, "holes", 4);
            // Clockwise about the plate's normal: a hole.
            gp_Circ circle(gp_Ax2(c.Translated(gp_Vec(hx, hy, 0)), gp_Dir(0, 0, -1)), r);
            face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
        }
        // Face() throws on a maker that is not done, so the state is asked for first.
        if (!face.IsDone()) fail(pkx::err::modelling_failure, "holes", 4);
        // Every edge of the face sweeps out one side face. A plate with two holes ends up with
        // eight: bottom, top, four flat sides and two cylinders.
        BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(0, 0, units::lengthIn(size[2])));
        *body = publish(prism.Shape());
    });
}

// The geometry is an ordinary box of six planar faces. What differs is the facet flag given to
// publish.
int PKX_BODY_create_facet_box(const double corner[3], const double size[3], int* body) {
    return fenced("PKX_BODY_create_facet_box", [&] {
        if (!corner || !allFinite(corner, 3)) fail(pkx::err::bad_argument, "corner", 1);
        if (!size || !allFinite(size, 3) || !(size[0] > 0 && size[1] > 0 && size[2] > 0))
            fail(pkx::err::bad_argument, "size", 2);
        if (!body) fail(pkx::err::bad_argument, "body", 3);
        BRepPrimAPI_MakeBox maker(pointIn(corner), units::lengthIn(size[0]), units::lengthIn(size[1]),
                                  units::lengthIn(size[2]));
        *body = publish(maker.Solid(), true);
    });
}

// Defect 1 leaves the top face off, 2 moves the surfaces of the top and bottom faces away from
// their edges, and 3 gives a flat body without volume.
int PKX_BODY_create_broken_box(const double corner[3], const double size[3], int defect, bool facet, int* body) {
    return fenced("PKX_BODY_create_broken_box", [&] {
        if (!corner || !allFinite(corner, 3)) fail(pkx::err::bad_argument, "corner", 1);
        if (!size || !allFinite(size, 3) || !(size[0] > 0 && size[1] > 0 && size[2] > 0))
            fail(pkx::err::bad_argument, "size", 2);
        if (defect < 1 || defect > 3) fail(pkx::err::bad_argument, "defect", 3);
        if (!body) fail(pkx::err::bad_argument, "body", 5);
        if (defect == 3) {
            // The base face swept sideways within its own plane: six faces, no volume.
            BRepPrimAPI_MakeBox base(pointIn(corner), units::lengthIn(size[0]), units::lengthIn(size[1]),
                                     units::lengthIn(size[2]));
            // With a size of 10 along x the sweep is 5 along x, so the result spans 15 in that
            // direction and nothing in z.
            BRepPrimAPI_MakePrism prism(base.BottomFace(), gp_Vec(units::lengthIn(size[0]) / 2, 0, 0));
            *body = publish(prism.Shape(), facet);
            return;
        }
        BRepPrimAPI_MakeBox maker(pointIn(corner), units::lengthIn(size[0]), units::lengthIn(size[1]),
                                  units::lengthIn(size[2]));
        // Taken from the same maker whose shell is walked below, as IsSame only matches faces that
        // share their underlying shape.
        const TopoDS_Face top = maker.TopFace(), bottom = maker.BottomFace();
        BRep_Builder builder;
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        for (TopExp_Explorer it(maker.Shell(), TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face face = TopoDS::Face(it.Current());
            if (defect == 1 && face.IsSame(top)) continue;
            if (defect == 2 && (face.IsSame(top) || face.IsSame(bottom))) {
                // Translated returns a copy, which replaces the face's surface while its edges
                // stay put. With a height of 10 the top surface moves to 15 and the bottom one to
                // 5 above the corner, each 5 away from its edges.
                const Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(
                    BRep_Tool::Surface(face)->Translated(gp_Vec(0, 0, units::lengthIn(size[2]) / 2)));
                builder.UpdateFace(face, moved, TopLoc_Location(), BRep_Tool::Tolerance(face));
            }
            builder.Add(shell, face);
        }
        // The builder does not work out closedness, so the flag is set by hand. Only defect 1 has
        // free edges, the four around the missing top.
        shell.Closed(defect != 1);
        TopoDS_Solid solid;
        builder.MakeSolid(solid);
        builder.Add(solid, shell);
        *body = publish(solid, facet);
    });
}
