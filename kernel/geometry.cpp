// Orphan geometry (points, planes, transforms) and the bodies made straight
// from it: a sheet over a surface's parameter box and a solid block.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace {

// Makes points, planes, transforms and simple bodies from the caller's numbers, and reads the
// geometry back. The create functions check their input, convert lengths to kernel units, fill a
// Record and publish it through an Edit; the tag is written to the output last, so a failed call
// leaves the output as it was. The ask functions resolve a tag, check its kind and convert lengths
// back. Directions and the rotation part of a matrix carry no length and are not converted.
int publishOrphan(std::shared_ptr<Record> record) {
    record->tag = Session::get().newTag(record->kind, 0);
    Edit edit;
    edit.put(record);
    edit.commit();
    return record->tag;
}

// No tag is drawn here as it is for an orphan: the record comes from makeBody, and its tag is read
// once the edit is committed.
int publishBody(const TopoDS_Shape& shape) {
    auto record = makeBody(shape);
    Edit edit;
    edit.put(record);
    edit.commit();
    return record->tag;
}

// Resolving a tag yields the record that holds the entity. If that record bears another tag, the
// geometry belongs to something larger, such as a body, and is refused. Errors name argument 1, so
// this fits only functions that take the tag first.
const Record& requireOrphan(int tag, Kind kind, const char* argument) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, kind, argument, 1, tag);
    if (found.top->tag != tag) fail(pkx::err::attached_geometry, argument, 1, tag);
    return *found.top;
}

}  // namespace

int PK_POINT_create(const double position[3], int* point) {
    return fenced("PK_POINT_create", [&] {
        if (!position || !allFinite(position, 3)) fail(pkx::err::bad_argument, "position", 1);
        if (!point) fail(pkx::err::bad_argument, "point", 2);
        auto record = std::make_shared<Record>();
        record->kind = Kind::point;
        record->point = pointIn(position);
        *point = publishOrphan(record);
    });
}

int PK_POINT_ask(int point, double position[3]) {
    return fenced("PK_POINT_ask", [&] {
        if (!position) fail(pkx::err::bad_argument, "position", 2);
        pointOut(requireOrphan(point, Kind::point, "point").point, position);
    });
}

int PK_PLANE_create(const pkx::PlaneSf* sf, int* plane) {
    return fenced("PK_PLANE_create", [&] {
        if (!sf || !plane) fail(pkx::err::bad_argument, "plane", 1);
        const pkx::BasisSet& b = sf->basis_set;
        if (!allFinite(b.location, 3) || !allFinite(b.axis, 3) || !allFinite(b.ref_direction, 3))
            fail(pkx::err::bad_argument, "basis_set", 1);
        gp_Vec axis(b.axis[0], b.axis[1], b.axis[2]), ref(b.ref_direction[0], b.ref_direction[1], b.ref_direction[2]);
        // Building a direction from a null vector, or a frame from parallel ones, would throw, so
        // both are refused beforehand. Opposite vectors count as parallel too.
        if (axis.Magnitude() < 1e-12 || ref.Magnitude() < 1e-12 || axis.IsParallel(ref, 1e-9))
            fail(pkx::err::bad_argument, "basis_set", 1);
        auto record = std::make_shared<Record>();
        record->kind = Kind::surface;
        // The axis is kept and the reference is made perpendicular to it: axis (0,0,1) with
        // reference (1,0,1) gives an X direction of (1,0,0). PK_PLANE_ask therefore returns unit
        // vectors that may differ from those passed in.
        record->surface = new Geom_Plane(gp_Ax3(pointIn(b.location), gp_Dir(axis), gp_Dir(ref)));
        *plane = publishOrphan(record);
    });
}

int PK_PLANE_ask(int plane, pkx::PlaneSf* sf) {
    return fenced("PK_PLANE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "plane_sf", 2);
        auto r = Session::get().resolve(plane);
        const Resolved& found = requireKind(r, Kind::surface, "plane", 1, plane);
        Handle(Geom_Plane) geom;
        // An orphan holds its surface directly. A surface within a body is reached through its
        // face: faceOfSurface gives a face number counted from 1, hence the - 1 into faceTags, and
        // the surface is read from that face's shape. The axis returned is the surface's own and
        // is not turned round for a reversed face.
        if (found.top->tag == plane) geom = Handle(Geom_Plane)::DownCast(found.top->surface);
        else geom = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(faceShape(Resolved{
                 {Kind::face, found.top->tag, 0}, found.top->topo->faceTags[found.top->topo->faceOfSurface.at(plane) - 1],
                 found.top})));
        // The cast gives null for a surface that is not a plane.
        if (geom.IsNull()) fail(pkx::err::wrong_class, "plane", 1, plane);
        const gp_Ax3& pos = geom->Position();
        pointOut(pos.Location(), sf->basis_set.location);
        dirOut(pos.Direction(), sf->basis_set.axis);
        dirOut(pos.XDirection(), sf->basis_set.ref_direction);
    });
}

int PK_TRANSF_create(const pkx::TransfSf* sf, int* transf) {
    return fenced("PK_TRANSF_create", [&] {
        if (!sf || !transf) fail(pkx::err::bad_argument, "transf_sf", 1);
        const auto& m = sf->matrix;
        if (!allFinite(&m[0][0], 16)) fail(pkx::err::bad_argument, "transf_sf", 1);
        // The matrix acts on column vectors, with the translation in the last column, so the
        // bottom row must be exactly 0, 0, 0, 1.
        if (m[3][0] != 0 || m[3][1] != 0 || m[3][2] != 0 || m[3][3] != 1) fail(pkx::err::unsupported, "transf_sf", 1);
        // Only similarities (rotations, mirrors, uniform scales) for now: M^T M = s^2 I.
        double s2 = m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0];
        // Compares each pair of columns: they must be perpendicular and all have the squared
        // length s2 of the first. Scales 2, 2, 2 give s2 = 4 and pass; scales 2, 2, 1 fail,
        // because the third column gives 1 instead of 4.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double dot = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
                if (std::abs(dot - (i == j ? s2 : 0.0)) > 1e-9 * std::max(1.0, s2))
                    fail(pkx::err::unsupported, "transf_sf", 1);
            }
        // A zero matrix passes the column test with s2 = 0 and is stopped here, as is any scale
        // below 1e-12.
        if (s2 < 1e-24) fail(pkx::err::bad_argument, "transf_sf", 1);
        gp_Trsf trsf;
        // SetValues throws on a matrix it finds singular, which is reported as an unsupported
        // transform.
        try {
            trsf.SetValues(m[0][0], m[0][1], m[0][2], units::lengthIn(m[0][3]), m[1][0], m[1][1], m[1][2],
                           units::lengthIn(m[1][3]), m[2][0], m[2][1], m[2][2], units::lengthIn(m[2][3]));
        } catch (const Standard_Failure&) {
            fail(pkx::err::unsupported, "transf_sf", 1);
        }
        auto record = std::make_shared<Record>();
        record->kind = Kind::transf;
        record->trsf = trsf;
        *transf = publishOrphan(record);
    });
}

int PK_TRANSF_create_translation(const double vector[3], int* transf) {
    return fenced("PK_TRANSF_create_translation", [&] {
        if (!vector || !allFinite(vector, 3)) fail(pkx::err::bad_argument, "vector", 1);
        if (!transf) fail(pkx::err::bad_argument, "transf", 2);
        auto record = std::make_shared<Record>();
        record->kind = Kind::transf;
        // A zero vector is accepted and gives the identity.
        record->trsf.SetTranslation(
            gp_Vec(units::lengthIn(vector[0]), units::lengthIn(vector[1]), units::lengthIn(vector[2])));
        *transf = publishOrphan(record);
    });
}

int PK_TRANSF_create_reflection(const double position[3], const double normal[3], int* transf) {
    return fenced("PK_TRANSF_create_reflection", [&] {
        if (!position || !allFinite(position, 3)) fail(pkx::err::bad_argument, "position", 1);
        // The normal need not have unit length, as gp_Dir normalizes it, but it must have a
        // direction.
        if (!normal || !allFinite(normal, 3) || gp_Vec(normal[0], normal[1], normal[2]).Magnitude() < 1e-12)
            fail(pkx::err::bad_argument, "normal", 2);
        if (!transf) fail(pkx::err::bad_argument, "transf", 3);
        auto record = std::make_shared<Record>();
        record->kind = Kind::transf;
        const gp_Pnt at(units::lengthIn(position[0]), units::lengthIn(position[1]), units::lengthIn(position[2]));
        // Given a gp_Ax2, SetMirror reflects in the plane through the point, perpendicular to the
        // main direction; a gp_Ax1 would give a half turn about the axis instead. With position
        // (0,0,1) and normal (0,0,1), a point at height 3 goes to -1.
        record->trsf.SetMirror(gp_Ax2(at, gp_Dir(normal[0], normal[1], normal[2])));
        *transf = publishOrphan(record);
    });
}

// Undoes the conversion of PK_TRANSF_create. Value counts rows and columns from 1 and includes the
// scale, so a uniform scale of 2 reads back as 2 on the diagonal. The bottom row is constant and
// is written out by hand.
int PKX_TRANSF_ask(int transf, pkx::TransfSf* sf) {
    return fenced("PKX_TRANSF_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "transf_sf", 2);
        const gp_Trsf& t = requireOrphan(transf, Kind::transf, "transf").trsf;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) sf->matrix[row][col] = t.Value(row + 1, col + 1);
            sf->matrix[row][3] = units::lengthOut(t.Value(row + 1, 4));
        }
        sf->matrix[3][0] = sf->matrix[3][1] = sf->matrix[3][2] = 0;
        sf->matrix[3][3] = 1;
    });
}

int PK_SURF_make_sheet_body(int surf, const double uvbox[4], int* body) {
    return fenced("PK_SURF_make_sheet_body", [&] {
        // Plane parameters are metres: a sheet narrower than the tolerance has no extent.
        if (!uvbox || !allFinite(uvbox, 4) || !(uvbox[1] - uvbox[0] >= kSmallestSize) ||
            !(uvbox[3] - uvbox[2] >= kSmallestSize))
            fail(pkx::err::bad_argument, "uvbox", 2);
        if (!body) fail(pkx::err::bad_argument, "body", 3);
        // A surface already in use by a body is refused here; the cast below then limits the
        // orphans to planes.
        const Record& surface = requireOrphan(surf, Kind::surface, "surf");
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface.surface);
        if (plane.IsNull()) fail(pkx::err::unsupported, "surf", 1, surf);
        // Plane parameters are lengths; the sheet owns a copy so the orphan stays free.
        Handle(Geom_Surface) own = Handle(Geom_Surface)::DownCast(plane->Copy());
        // The box is ordered low u, high u, low v, high v: {0, 0.1, 0, 0.05} gives a rectangle 0.1
        // by 0.05 in the plane's own axes.
        BRepBuilderAPI_MakeFace maker(own, units::lengthIn(uvbox[0]), units::lengthIn(uvbox[1]),
                                      units::lengthIn(uvbox[2]), units::lengthIn(uvbox[3]), 1e-5);
        if (!maker.IsDone()) fail(pkx::err::modelling_failure, "surf", 1, surf);
        // The single face is wrapped in a shell, so the body is published as an open shell, not as
        // a bare face.
        TopoDS_Shell shell;
        BRep_Builder builder;
        builder.MakeShell(shell);
        builder.Add(shell, maker.Face());
        *body = publishBody(shell);
    });
}

// The corner is the lowest one on each axis and the edges follow the global axes: corner (1,0,0)
// with size (1,2,3) reaches (2,2,3). A negative size is refused, not taken as a box on the other
// side of the corner.
int PKX_BODY_create_box(const double corner[3], const double size[3], int* body) {
    return fenced("PKX_BODY_create_box", [&] {
        if (!corner || !allFinite(corner, 3)) fail(pkx::err::bad_argument, "corner", 1);
        if (!size || !allFinite(size, 3) ||
            !(size[0] >= kSmallestSize && size[1] >= kSmallestSize && size[2] >= kSmallestSize))
            fail(pkx::err::bad_argument, "size", 2);
        if (!body) fail(pkx::err::bad_argument, "body", 3);
        BRepPrimAPI_MakeBox maker(pointIn(corner), units::lengthIn(size[0]), units::lengthIn(size[1]),
                                  units::lengthIn(size[2]));
        *body = publishBody(maker.Solid());
    });
}
