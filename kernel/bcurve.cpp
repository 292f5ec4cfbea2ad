// B-curves from and to the standard form: homogeneous rational vertices, the
// periodic form with its first vertices repeated and its unwrapped knots, and
// linear reparameterisation. Vertices are metres outside, millimetres inside.
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BSplCLib.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <optional>
#include <vector>

using namespace mk;

namespace {

// Every reader and builder here works on this checked form. readForm fills it from the caller's
// struct, then makePeriodic or makeOpen turns it into an OCCT curve. Poles and weights run in
// parallel, as do knots and mults, and the mults add up to the pole count plus degree plus one.
struct Form {
    int degree = 0;
    std::vector<gp_Pnt> poles;  // millimetres, weights divided out
    std::vector<double> weights;
    bool rational = false;
    std::vector<double> knots;  // distinct, ascending
    std::vector<int> mults;
};

// Each token family: the unset value and its six values after it; anything else is refused.
int checkedToken(int value, int unset, const char* argument) {
    if (value < unset || value > unset + 6) fail(pkx::err::bad_argument, argument, 1);
    return value;
}

// Refuses bad input before any OCCT object is built. Counts and pointers are checked before the
// arrays behind them are read, and finiteness before any value is used in arithmetic.
Form readForm(const PK_BCURVE_sf_s& sf) {
    Form f;
    if (sf.degree < 1 || sf.degree > Geom_BSplineCurve::MaxDegree()) fail(pkx::err::bad_argument, "degree", 1);
    if (sf.vertex_dim != 3 && sf.vertex_dim != 4) fail(pkx::err::bad_argument, "vertex_dim", 1);
    // The flag and the dimension must agree: four numbers per vertex exactly when the curve is
    // rational, since the fourth number is the weight.
    if (sf.is_rational != (sf.vertex_dim == 4)) fail(pkx::err::bad_argument, "is_rational", 1);
    if (sf.n_vertices < sf.degree + 1 || !sf.vertex) fail(pkx::err::bad_argument, "n_vertices", 1);
    if (sf.n_knots < 2 || !sf.knot || !sf.knot_mult) fail(pkx::err::bad_argument, "n_knots", 1);
    f.degree = sf.degree;
    f.rational = sf.is_rational;
    const int dim = sf.vertex_dim;
    if (!allFinite(sf.vertex, sf.n_vertices * dim)) fail(pkx::err::bad_argument, "vertex", 1);
    for (int i = 0; i < sf.n_vertices; ++i) {
        const double* v = sf.vertex + i * dim;
        // Vertices are homogeneous, so the position is the first three numbers over the weight. A
        // vertex (2, 0, 0, 2) has weight 2 and lies at x = 1 m, stored as 1000 mm. The weight must
        // be positive for this division and for OCCT.
        double w = dim == 4 ? v[3] : 1.0;
        if (!(w > 0)) fail(pkx::err::bad_argument, "vertex", 1);
        f.poles.emplace_back(units::lengthIn(v[0] / w), units::lengthIn(v[1] / w), units::lengthIn(v[2] / w));
        f.weights.push_back(w);
    }
    if (!allFinite(sf.knot, sf.n_knots)) fail(pkx::err::bad_argument, "knot", 1);
    int sum = 0;
    for (int i = 0; i < sf.n_knots; ++i) {
        // Knots must strictly ascend, because a repeated knot is expressed by its multiplicity and
        // not by listing it twice.
        if (i > 0 && !(sf.knot[i] > sf.knot[i - 1])) fail(pkx::err::bad_argument, "knot", 1);
        int m = sf.knot_mult[i];
        bool end = i == 0 || i == sf.n_knots - 1;
        // Inner knots may repeat up to the degree, which keeps the curve in one piece. End knots
        // may repeat once more, as a clamped end does.
        if (m < 1 || m > (end ? f.degree + 1 : f.degree)) fail(pkx::err::bad_argument, "knot_mult", 1);
        sum += m;
        f.knots.push_back(sf.knot[i]);
        f.mults.push_back(m);
    }
    // A cubic with 4 vertices needs 4 + 3 + 1 = 8 knots counted with repeats, for example two end
    // knots of multiplicity 4.
    if (sum != sf.n_vertices + f.degree + 1) fail(pkx::err::bad_argument, "knot_mult", 1);
    return f;
}

// Writes each knot as often as its multiplicity: knots 0, 1 with multiplicities 2, 2 become 0, 0,
// 1, 1. groupKnots is the inverse.
std::vector<double> flatKnots(const Form& f) {
    std::vector<double> flat;
    for (std::size_t i = 0; i < f.knots.size(); ++i) flat.insert(flat.end(), std::size_t(f.mults[i]), f.knots[i]);
    return flat;
}

// Only the last group is compared, so equal knots must be neighbours in the input. The comparison
// is exact: knots that differ by rounding stay separate.
void groupKnots(const std::vector<double>& flat, std::vector<double>& knots, std::vector<int>& mults) {
    knots.clear();
    mults.clear();
    for (double k : flat) {
        if (!knots.empty() && k == knots.back()) ++mults.back();
        else {
            knots.push_back(k);
            mults.push_back(1);
        }
    }
}

// OCCT arrays count from 1, hence the shift by one against the vector's index.
template <class A, class V> A toArray(const std::vector<V>& values) {
    A array(1, int(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) array.SetValue(int(i) + 1, values[i]);
    return array;
}

// Weights are passed only for a rational form. The OCCT constructor throws on data it refuses, and
// PK_BCURVE_create turns that into a bad argument.
Handle(Geom_BSplineCurve) makeOpen(const Form& f) {
    auto poles = toArray<TColgp_Array1OfPnt>(f.poles);
    auto knots = toArray<TColStd_Array1OfReal>(f.knots);
    auto mults = toArray<TColStd_Array1OfInteger>(f.mults);
    if (f.rational) return new Geom_BSplineCurve(poles, toArray<TColStd_Array1OfReal>(f.weights), knots, mults, f.degree);
    return new Geom_BSplineCurve(poles, knots, mults, f.degree);
}

// The periodic OCCT curve of a wrapped standard form, when the form really is one:
// its last `degree` vertices repeat the first and its knots repeat with the period.
std::optional<Handle(Geom_BSplineCurve)> makePeriodic(const Form& f) {
    const int d = f.degree;
    const int n = int(f.poles.size());
    // At least two poles must remain once the repeated ones are dropped, so a cubic needs five
    // vertices or more.
    if (n - d < 2) return std::nullopt;
    // Positions may differ by rounding, up to 1e-9 mm, but weights must match exactly.
    for (int i = 0; i < d; ++i)
        if (f.poles[std::size_t(n - d + i)].Distance(f.poles[std::size_t(i)]) > 1e-9 ||
            f.weights[std::size_t(n - d + i)] != f.weights[std::size_t(i)])
            return std::nullopt;
    std::vector<double> flat = flatKnots(f);
    // Keeps one period of knots, from index d to index n. With degree 3 and 7 vertices there are
    // 11 flat knots, and indices 3 to 7 give the 5 knots that bound the 4 spans of the period.
    std::vector<double> span(flat.begin() + d, flat.begin() + n + 1), knots;
    std::vector<int> mults;
    groupKnots(span, knots, mults);
    // The first and last knot of the period are the same seam knot, so their multiplicities have
    // to agree.
    if (mults.front() != mults.back()) return std::nullopt;
    Form p = f;
    p.poles.resize(std::size_t(n - d));
    p.weights.resize(std::size_t(n - d));
    auto poles = toArray<TColgp_Array1OfPnt>(p.poles);
    auto ks = toArray<TColStd_Array1OfReal>(knots);
    auto ms = toArray<TColStd_Array1OfInteger>(mults);
    Handle(Geom_BSplineCurve) curve;
    // A refusal by OCCT is no error here: the caller falls back to the open curve.
    try {
        curve = f.rational ? new Geom_BSplineCurve(poles, toArray<TColStd_Array1OfReal>(p.weights), ks, ms, d, true)
                           : new Geom_BSplineCurve(poles, ks, ms, d, true);
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
    // The periodic curve must list exactly the unwrapped knots it was given.
    TColStd_Array1OfReal sequence(1, curve->NbPoles() + 2 * d + 1);
    curve->KnotSequence(sequence);
    if (sequence.Length() != int(flat.size())) return std::nullopt;
    // Repeated vertices alone do not make a form periodic. Clamped cubic knots 0, 0, 0, 0, 1, 2,
    // 3, 4, 4, 4, 4 also give the period 0 to 4, but the periodic curve unwraps to -3, -2, -1, 0
    // and so on, so the form is refused. The tolerance is relative for knots beyond 1 in size.
    for (int i = 0; i < sequence.Length(); ++i)
        if (std::abs(sequence(i + 1) - flat[std::size_t(i)]) > 1e-12 * std::max(1.0, std::abs(flat[std::size_t(i)])))
            return std::nullopt;
    return curve;
}

// The standard form of a periodic OCCT curve whose seam knot is simple: its poles
// with the first `degree` again, and the unwrapped knots. Nothing for other seams.
bool wrappedForm(const Handle(Geom_BSplineCurve)& c, std::vector<gp_Pnt>& poles, std::vector<double>& weights,
                 std::vector<double>& flat) {
    const int d = c->Degree();
    // Both refusals come before anything is appended to the output vectors.
    if (c->Multiplicity(1) != 1) return false;
    const int length = BSplCLib::KnotSequenceLength(c->Multiplicities(), d, true);
    if (length != c->NbPoles() + 2 * d + 1) return false;
    TColStd_Array1OfReal sequence(1, length);
    c->KnotSequence(sequence);
    for (int i = 1; i <= length; ++i) flat.push_back(sequence(i));
    // The index wraps round: 4 poles of degree 3 are listed as 1, 2, 3, 4, 1, 2, 3. These 7
    // vertices go with the 4 + 6 + 1 = 11 knots of the sequence, as readForm requires.
    for (int k = 0; k < c->NbPoles() + d; ++k) {
        int i = k % c->NbPoles() + 1;
        poles.push_back(c->Pole(i));
        weights.push_back(c->Weight(i));
    }
    return true;
}

// The same closed curve as an open B-curve whose knots run past both ends.
void unwrappedForm(const Handle(Geom_BSplineCurve)& c, std::vector<gp_Pnt>& poles, std::vector<double>& weights,
                   std::vector<double>& flat) {
    int nKnots = 0, nPoles = 0;
    // Asks for the sizes first, because Unperiodize fills arrays that its caller has already
    // allocated.
    BSplCLib::PrepareUnperiodize(c->Degree(), c->Multiplicities(), nKnots, nPoles);
    TColStd_Array1OfInteger mults(1, nKnots);
    TColStd_Array1OfReal knots(1, nKnots);
    TColgp_Array1OfPnt ps(1, nPoles);
    TColStd_Array1OfReal ws(1, nPoles);
    if (c->IsRational()) {
        BSplCLib::Unperiodize(c->Degree(), c->Multiplicities(), c->Knots(), c->Poles(), c->Weights(), mults, knots, ps, &ws);
    } else {
        BSplCLib::Unperiodize(c->Degree(), c->Multiplicities(), c->Knots(), c->Poles(), BSplCLib::NoWeights(), mults,
                              knots, ps, BSplCLib::NoWeights());
        // Unit weights keep the weights parallel to the poles for a curve that has none.
        ws.Init(1.0);
    }
    for (int i = 1; i <= nPoles; ++i) {
        poles.push_back(ps(i));
        weights.push_back(ws(i));
    }
    for (int i = 1; i <= nKnots; ++i) flat.insert(flat.end(), std::size_t(mults(i)), knots(i));
}

// The standard form of an OCCT curve. Periodic curves come in the wrapped form when
// their seam knot is simple, else as the open curve that unwraps them (not periodic, closed).
void writeForm(const Handle(Geom_BSplineCurve)& c, const Record& record, PK_BCURVE_sf_s& sf) {
    const bool rational = c->IsRational();
    std::vector<gp_Pnt> poles;
    std::vector<double> weights, flat, knots;
    std::vector<int> mults;
    bool periodic = false;
    if (c->IsPeriodic()) {
        periodic = wrappedForm(c, poles, weights, flat);
        if (!periodic) {
            poles.clear();
            weights.clear();
            flat.clear();
            unwrappedForm(c, poles, weights, flat);
        }
        // Both periodic routes deliver flat knots, so they are grouped here into distinct knots
        // and multiplicities.
        groupKnots(flat, knots, mults);
    } else {
        for (int i = 1; i <= c->NbPoles(); ++i) {
            poles.push_back(c->Pole(i));
            weights.push_back(c->Weight(i));
        }
        for (int i = 1; i <= c->NbKnots(); ++i) {
            knots.push_back(c->Knot(i));
            mults.push_back(c->Multiplicity(i));
        }
    }
    std::vector<double> vertex;
    for (std::size_t i = 0; i < poles.size(); ++i) {
        // Converts back to homogeneous vertices, the reverse of readForm: a pole at 1000 mm with
        // weight 2 is written as 1 m times 2, followed by the weight 2.
        double w = rational ? weights[i] : 1.0;
        vertex.push_back(units::lengthOut(poles[i].X()) * w);
        vertex.push_back(units::lengthOut(poles[i].Y()) * w);
        vertex.push_back(units::lengthOut(poles[i].Z()) * w);
        if (rational) vertex.push_back(w);
    }
    OutArrays arrays;
    sf.degree = c->Degree();
    sf.vertex_dim = rational ? 4 : 3;
    sf.n_vertices = int(poles.size());
    sf.vertex = arrays.add(vertex);
    sf.n_knots = int(knots.size());
    sf.knot_mult = arrays.add(mults);
    sf.knot = arrays.add(knots);
    // A zero in the record means that no token was stored, and it is reported as the family's
    // unset value.
    sf.form = record.bcurveForm ? record.bcurveForm : pkx::token::bcurve_form_unset;
    sf.knot_type = record.bcurveKnotType ? record.bcurveKnotType : pkx::token::knot_type_unset;
    sf.self_intersecting = record.bcurveSelfInt ? record.bcurveSelfInt : pkx::token::self_int_unset;
    sf.is_rational = rational;
    // Describes the form written, not the OCCT curve: a periodic curve with a double seam knot is
    // reported as not periodic, yet closed.
    sf.is_periodic = periodic;
    sf.is_closed = c->IsPeriodic() || c->IsClosed();
    arrays.keep();
}

}  // namespace

// Checks the tokens and the form, builds the curve, and publishes it as a new record. The tokens
// are stored as given, without comparing them with the geometry, so that PK_BCURVE_ask can report
// them.
int PK_BCURVE_create(const PK_BCURVE_sf_s* sf, int* bcurve) {
    return fenced("PK_BCURVE_create", [&] {
        if (!sf) fail(pkx::err::bad_argument, "bcurve_sf", 1);
        if (!bcurve) fail(pkx::err::bad_argument, "bcurve", 2);
        int form = checkedToken(sf->form, pkx::token::bcurve_form_unset, "form");
        int knotType = checkedToken(sf->knot_type, pkx::token::knot_type_unset, "knot_type");
        int selfInt = sf->self_intersecting;
        if (selfInt != pkx::token::self_int_unset && selfInt != pkx::token::self_int_true &&
            selfInt != pkx::token::self_int_false)
            fail(pkx::err::bad_argument, "self_intersecting", 1);
        Form f = readForm(*sf);
        std::optional<Handle(Geom_BSplineCurve)> curve;
        // The periodic flag is a request: makePeriodic returns nothing when the vertices or knots
        // do not bear it out.
        if (sf->is_periodic) curve = makePeriodic(f);
        // A form that is not truly periodic stays the open curve its knots describe.
        if (!curve) {
            try {
                curve = makeOpen(f);
            } catch (const Standard_Failure&) {
                fail(pkx::err::bad_argument, "bcurve_sf", 1);
            }
        }
        auto record = std::make_shared<Record>();
        record->kind = Kind::curve;
        record->curve = *curve;
        record->bcurveForm = form;
        record->bcurveKnotType = knotType;
        record->bcurveSelfInt = selfInt;
        record->tag = Session::get().newTag(Kind::curve, 0);
        // The record is complete, tag included, before it is put. The caller's tag is written only
        // after the commit.
        Edit edit;
        edit.put(record);
        edit.commit();
        *bcurve = record->tag;
    });
}

int PK_BCURVE_ask(int bcurve, PK_BCURVE_sf_s* sf) {
    return fenced("PK_BCURVE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "bcurve_sf", 2);
        CurveView view = requireCurve(bcurve, "bcurve", 1);
        writeForm(requireBCurve(view, "bcurve", 1, bcurve), *view.record, *sf);
    });
}

// Maps the knots linearly and leaves poles and weights alone, so the shape stays the same and only
// its parameters change.
int PK_BCURVE_reparameterise(int bcurve, PK_INTERVAL_s interval, const pkx::ReparamOptions*) {
    return fenced("PK_BCURVE_reparameterise", [&] {
        double low = interval.value[0], high = interval.value[1];
        if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) fail(pkx::err::bad_argument, "interval", 2);
        CurveView view = requireCurve(bcurve, "bcurve", 1);
        // Works on a copy, so the curve held by the record is not altered before replaceCurve
        // takes the finished one.
        Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(requireBCurve(view, "bcurve", 1, bcurve)->Copy());
        TColStd_Array1OfReal knots(1, copy->NbKnots());
        copy->Knots(knots);
        // One period of a periodic curve, or the whole range, onto the interval.
        double first = copy->FirstParameter(), last = copy->LastParameter();
        double scale = (high - low) / (last - first);
        // Going from the range 0 to 4 onto 10 to 12 the scale is 0.5, and knot 1 becomes 10.5.
        // Knots outside the parameter range of an unclamped curve follow the same line: -1 becomes
        // 9.5.
        for (int i = 1; i <= knots.Length(); ++i) knots(i) = low + (knots(i) - first) * scale;
        copy->SetKnots(knots);
        replaceCurve(view, copy);
    });
}
