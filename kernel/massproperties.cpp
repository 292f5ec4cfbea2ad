// Mass properties of bodies and faces: a fixed OCCT rule for quick answers (the
// view's centre), integrals to 1e-10 relative when the accuracy asked is high.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/surfaceintegrals.h"
#include "kernel/units.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include <cmath>

using namespace mk;

namespace {

// At or above this accuracy the answer is exact to the last few digits.
constexpr double kExactAccuracy = 0.9;
constexpr double kRelativeError = 1e-10;

// Holds volume or area in the kernel's own units, without density; conversion happens only in
// PK_TOPOL_eval_mass_props.
struct Result {
    double mass = 0;
    gp_Pnt centre;
    gp_Mat inertia;  // about the centre
};

GProp_GProps quickProperties(const TopoDS_Shape& shape, bool solids) {
    GProp_GProps one;
    if (solids) BRepGProp::VolumeProperties(shape, one);
    else BRepGProp::SurfaceProperties(shape, one);
    return one;
}

// bodies[i] is the topology shapes[i] is the whole of, or null for a face.
Result fixedRule(const std::vector<TopoDS_Shape>& shapes, const std::vector<const BodyTopology*>& bodies, bool solids) {
    GProp_GProps props;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!bodies[i]) {
            props.Add(quickProperties(shapes[i], solids));
            continue;
        }
        // Volume and area are kept apart because one solid can be asked both ways: alone it gives
        // its volume, together with a face its area. A face has no topology of its own here and is
        // computed each time.
        auto& kept = solids ? bodies[i]->quickVolume : bodies[i]->quickArea;
        if (!kept) kept = quickProperties(shapes[i], solids);
        props.Add(*kept);
    }
    // OCCT gives the matrix about the combined centre of mass, as Result expects.
    return {props.Mass(), props.CentreOfMass(), props.MatrixOfInertia()};
}

Result exact(const std::vector<TopoDS_Shape>& shapes, bool solids) {
    Bnd_Box box;
    for (const TopoDS_Shape& shape : shapes) BRepBndLib::Add(shape, box, Standard_False);
    // Moments about a point inside the shapes keep the sums free of cancellation.
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    // With no extent to measure, the corners stay 0 and the moments are taken about the global
    // origin.
    if (!box.IsVoid()) box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt origin((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    Moments sum;
    for (const TopoDS_Shape& shape : shapes)
        sum += exactMoments(shape, solids ? Measure::volume : Measure::area, origin, kRelativeError);
    const auto& m = sum.values;
    Result r;
    r.mass = m[0];
    // Guards the divisions below; the centre then falls back to the box's middle.
    const bool massless = std::abs(m[0]) < 1e-300;
    // The values hold mass, then the moments in x, y, z, then xx, yy, zz, xy, xz, yz, all about
    // the chosen origin. So cx is an offset: mass 2 and x moment 1 give 0.5 from the origin.
    const double cx = massless ? 0 : m[1] / m[0], cy = massless ? 0 : m[2] / m[0], cz = massless ? 0 : m[3] / m[0];
    r.centre = gp_Pnt(origin.X() + cx, origin.Y() + cy, origin.Z() + cz);
    // Second moments moved to the centre, then the inertia tensor.
    const double xx = m[4] - m[0] * cx * cx, yy = m[5] - m[0] * cy * cy, zz = m[6] - m[0] * cz * cz;
    // Each shift subtracts mass times the two offsets. With mass 2, cx 0.5 and m[4] 3, xx becomes
    // 3 - 2 * 0.25 = 2.5.
    const double xy = m[7] - m[0] * cx * cy, xz = m[8] - m[0] * cx * cz, yz = m[9] - m[0] * cy * cz;
    r.inertia = gp_Mat(yy + zz, -xy, -xz, -xy, xx + zz, -yz, -xz, -yz, xx + yy);
    return r;
}

}  // namespace

int PK_TOPOL_eval_mass_props(int n, const int* topols, double accuracy, const pkx::MassOptions*, double* amount,
                             double* mass, double cofg[3], double* moi, double* periphery) {
    return fenced("PK_TOPOL_eval_mass_props", [&] {
        if (n <= 0 || !topols) fail(pkx::err::bad_argument, "topols", 2);
        // A NaN would compare false below and quietly select the quick rule, so it is refused
        // here.
        if (!std::isfinite(accuracy)) fail(pkx::err::bad_argument, "accuracy", 3);
        std::vector<TopoDS_Shape> shapes;
        std::vector<const BodyTopology*> bodies;
        // One face or non-solid body switches the whole request to areas, and solids in the same
        // list then count by their surface.
        bool allSolids = true;
        for (int i = 0; i < n; ++i) {
            auto r = Session::get().resolve(topols[i]);
            if (!r) fail(pkx::err::not_a_tag, "topols", 2, topols[i]);
            if (r->info.kind == Kind::body) {
                shapes.push_back(r->top->topo->shape);
                bodies.push_back(r->top->topo.get());
                allSolids = allSolids && r->top->bodyType == PK_BODY_type_solid_c;
            } else if (r->info.kind == Kind::face) {
                shapes.push_back(faceShape(*r));
                bodies.push_back(nullptr);
                allSolids = false;
            } else {
                fail(pkx::err::wrong_class, "topols", 2, topols[i]);
            }
        }
        // The limit is inclusive: 0.9 takes the exact integrals, 0.89 the fixed rule.
        const bool precise = accuracy >= kExactAccuracy;
        const Result result = precise ? exact(shapes, allSolids) : fixedRule(shapes, bodies, allSolids);
        const double value = allSolids ? units::volumeOut(result.mass) : units::areaOut(result.mass);
        // No density is applied, so amount and mass are equal. Each output is optional and skipped
        // when null.
        if (amount) *amount = value;
        if (mass) *mass = value;
        if (cofg) {
            cofg[0] = units::lengthOut(result.centre.X());
            cofg[1] = units::lengthOut(result.centre.Y());
            cofg[2] = units::lengthOut(result.centre.Z());
        }
        if (moi)
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    // The matrix counts from 1 and the output from 0, row by row: row 1, column 2
                    // of the output is moi[5], read from Value(2, 3).
                    const double v = result.inertia.Value(row + 1, col + 1);
                    moi[row * 3 + col] = allSolids ? units::volumeInertiaOut(v) : units::areaInertiaOut(v);
                }
        // The boundary is one dimension lower: surface area for solids, edge length otherwise.
        // Edge lengths use the quick rule even when precise.
        if (periphery) {
            double around = 0;
            for (const TopoDS_Shape& shape : shapes) {
                // Stays empty in the precise branch, which adds to the total directly, so adding
                // its mass afterwards contributes 0.
                GProp_GProps one;
                if (!allSolids) BRepGProp::LinearProperties(shape, one);
                else if (precise) around += exactMoments(shape, Measure::area, gp::Origin(), kRelativeError).values[0];
                else BRepGProp::SurfaceProperties(shape, one);
                around += one.Mass();
            }
            *periphery = allSolids ? units::areaOut(around) : units::lengthOut(around);
        }
    });
}
