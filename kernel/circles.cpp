// Circles: made as orphans (display output makes temporary ones) and read from
// orphans or from the curves of edges.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

// Turns a caller's location, axis, reference direction and radius into a curve record of its own
// and reads the same form back from a curve that is a circle. Both directions run inside the
// fence, so bad input ends as an error code, and lengths are converted on the way in and out.
int PK_CIRCLE_create(const pkx::CircleSf* sf, int* circle) {
    return fenced("PK_CIRCLE_create", [&] {
        if (!sf || !circle) fail(pkx::err::bad_argument, "circle_sf", 1);
        const pkx::BasisSet& b = sf->basis_set;
        if (!allFinite(b.location, 3) || !allFinite(b.axis, 3) || !allFinite(b.ref_direction, 3) || !std::isfinite(sf->radius) ||
            !(sf->radius >= kSmallestSize))
            fail(pkx::err::bad_argument, "circle_sf", 1);
        gp_Vec axis(b.axis[0], b.axis[1], b.axis[2]), ref(b.ref_direction[0], b.ref_direction[1], b.ref_direction[2]);
        // The length tests come first because OCCT cannot take an angle with a null vector.
        // Opposite vectors count as parallel too, and such a pair would make gp_Ax2 throw, ending
        // as internal_failure instead of bad_argument.
        if (axis.Magnitude() < 1e-12 || ref.Magnitude() < 1e-12 || axis.IsParallel(ref, 1e-9))
            fail(pkx::err::bad_argument, "circle_sf", 1);
        auto record = std::make_shared<Record>();
        record->kind = Kind::curve;
        // gp_Ax2 keeps the axis and squares the reference direction to it: axis (0,0,1) with
        // reference (1,0,1) is stored, and later read back, as (1,0,0).
        record->curve = new Geom_Circle(gp_Ax2(pointIn(b.location), gp_Dir(axis), gp_Dir(ref)), units::lengthIn(sf->radius));
        record->tag = Session::get().newTag(Kind::curve, 0);
        Edit edit;
        edit.put(record);
        // The tag is handed out only after this, so a failure leaves the caller's value untouched.
        edit.commit();
        *circle = record->tag;
    });
}

int PK_CIRCLE_ask(int circle, pkx::CircleSf* sf) {
    return fenced("PK_CIRCLE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "circle_sf", 2);
        Handle(Geom_Circle) c = Handle(Geom_Circle)::DownCast(curveGeometry(circle, "circle", 1));
        // DownCast gives a null handle for a curve of another kind.
        if (c.IsNull()) fail(pkx::err::wrong_class, "circle", 1, circle);
        const gp_Ax2& pos = c->Position();
        const gp_Pnt& p = pos.Location();
        const double loc[3] = {units::lengthOut(p.X()), units::lengthOut(p.Y()), units::lengthOut(p.Z())};
        // Directions are unit vectors, so they take no length conversion.
        const double axis[3] = {pos.Direction().X(), pos.Direction().Y(), pos.Direction().Z()};
        const double ref[3] = {pos.XDirection().X(), pos.XDirection().Y(), pos.XDirection().Z()};
        std::copy(loc, loc + 3, sf->basis_set.location);
        std::copy(axis, axis + 3, sf->basis_set.axis);
        std::copy(ref, ref + 3, sf->basis_set.ref_direction);
        sf->radius = units::lengthOut(c->Radius());
    });
}
