// Questions about mesh fins and the perimeters of regions grown across them.
#include "kernel/call.h"
#include "kernel/curvegeom.h"
#include "kernel/exchangerecords.h"
#include "kernel/meshregions.h"
#include "kernel/pkexchange.h"
#include "kernel/units.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace {

// A checked fin together with shared ownership of its mesh, so the mesh data stays alive for as
// long as the caller uses the indices.
struct FinAt {
    std::shared_ptr<const MeshData> mesh;
    int facet = 0, side = 0;
};

// Errors are reported against argument 1 under the name "fin", so this suits functions that take
// the fin first. The mesh has to be found before the facet index can be checked against its size.
FinAt requireFin(const pkx::MFin& fin) {
    auto mesh = requireMesh(fin.mesh, "fin", 1);
    if (fin.facet < 0 || fin.facet >= int(mesh->facets.size()) || fin.side < 0 || fin.side > 2)
        fail(pkx::err::bad_argument, "fin", 1);
    return {std::move(mesh), fin.facet, fin.side};
}

// A closed chain of straight segments through the positions, parameter i at point i.
std::shared_ptr<Record> polylineRecord(const MeshData& mesh, const std::vector<int>& loop) {
    // One pole more than the loop has vertices: the modulo below brings the first position round
    // again at the end and closes the chain.
    const int n = int(loop.size()) + 1;
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i) poles(i + 1) = positionOf(mesh, loop[size_t(i) % loop.size()]);
    TColStd_Array1OfReal knots(1, n);
    TColStd_Array1OfInteger mults(1, n);
    for (int i = 1; i <= n; ++i) {
        knots(i) = i - 1;
        // A degree 1 curve that starts and ends on its poles needs double end knots. A loop of
        // three vertices gives 4 poles, knots 0, 1, 2, 3 and multiplicities 2, 1, 1, 2, whose sum
        // 6 is poles + degree + 1.
        mults(i) = i == 1 || i == n ? 2 : 1;
    }
    auto record = newCurveRecord(new Geom_BSplineCurve(poles, knots, mults, 1));
    // PK_PLINE_ask accepts a curve only when this flag is set.
    record->polyline = true;
    return record;
}

}  // namespace

int PK_MFIN_is_sharp(pkx::MFin fin, const pkx::SharpOptions* options, bool* sharp) {
    return fenced("PK_MFIN_is_sharp", [&] {
        if (!sharp) fail(pkx::err::bad_argument, "sharp", 3);
        const pkx::SharpOptions defaults;
        const double angle = (options ? *options : defaults).angle;
        // An angle of zero is allowed; negative and non-finite ones are refused before the fin is
        // looked up.
        if (!std::isfinite(angle) || angle < 0) fail(pkx::err::bad_option, "options", 2);
        const FinAt at = requireFin(fin);
        *sharp = finIsSharp(*at.mesh, at.facet, at.side, angle);
    });
}

int PK_MFIN_ask_mfacet(pkx::MFin fin, pkx::MFacet* facet) {
    return fenced("PK_MFIN_ask_mfacet", [&] {
        if (!facet) fail(pkx::err::bad_argument, "facet", 2);
        const FinAt at = requireFin(fin);
        const int across = neighboursOf(*at.mesh).across[size_t(at.facet)][size_t(at.side)];
        if (across < 0) fail(pkx::err::bad_argument, "fin", 1);  // a border fin has nothing across
        *facet = pkx::MFacet{fin.mesh, across};
    });
}

int PK_MFACET_find_perimeters(int n, const pkx::MFacet* facets, const pkx::FindPerimetersOptions* options,
                              pkx::PerimeterResults* results) {
    // Cleared ahead of the checks, so a call refused by them leaves empty results rather than old
    // pointers.
    if (results) *results = pkx::PerimeterResults{};
    return fenced("PK_MFACET_find_perimeters", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 4);
        if (n < 1 || !facets) fail(pkx::err::bad_argument, "facets", 2);
        const pkx::FindPerimetersOptions defaults;
        const pkx::FindPerimetersOptions& o = options ? *options : defaults;
        const int meshTag = facets[0].mesh;
        // Held: the filter may call back into the layer.
        const auto mesh = requireMesh(meshTag, "facets", 2);
        std::vector<int> seeds;
        for (int i = 0; i < n; ++i) {
            // The first facet names the mesh, and a facet of another mesh fails the whole call.
            if (facets[i].mesh != meshTag || facets[i].index < 0 || facets[i].index >= int(mesh->facets.size()))
                fail(pkx::err::bad_argument, "facets", 2);
            seeds.push_back(facets[i].index);
        }
        // A filter that searches the same mesh again gets marks of its own.
        std::vector<char> own;
        const bool shared = !mesh->marksInUse;
        std::vector<char>& placed = shared ? mesh->marks : own;
        // Resizing zeroes new entries only, so a buffer used before must have been left all zero;
        // Unmark sees to that. The flag is set after this line, so a failed allocation cannot
        // leave it set.
        placed.resize(mesh->facets.size(), 0);
        if (shared) mesh->marksInUse = true;
        std::vector<int> region;
        // Runs on every way out, exceptions included. It refers to region, which is declared
        // earlier and so is still alive then, and sees the facets assigned to it later. Clearing
        // just those costs time by the size of the region, not of the mesh.
        struct Unmark {
            const MeshData& mesh;
            std::vector<char>& placed;
            const std::vector<int>& region;
            bool shared;
            ~Unmark() {
                // A growth cut short leaves marks no region lists.
                if (region.empty()) std::fill(placed.begin(), placed.end(), 0);
                for (int f : region) placed[size_t(f)] = 0;
                if (shared) mesh.marksInUse = false;
            }
        } unmark{*mesh, placed, region, shared};
        bool stopped = false;
        // The callback answers whether growth may cross a side. Without a filter it crosses
        // wherever the fin is not sharp.
        region = grownRegion(*mesh, seeds, placed, [&](int f, int side, int) {
            if (stopped) return false;
            if (!o.filter) return !finIsSharp(*mesh, f, side, smoothRegionAngle);
            int answer = 0;
            // The answer given along with a stop still counts; after it every crossing is refused,
            // so the region found so far is kept. Only an answer of 1 crosses, and a filter that
            // writes nothing means no.
            if (o.filter(pkx::MFin{meshTag, f, side}, o.context, &answer) != pkx::token::visit_continue) stopped = true;
            return answer == 1;
        });
        Edit edit;
        std::vector<int> perimeters;
        for (const auto& loop : regionBorders(*mesh, region)) {
            if (loop.size() < 2) continue;
            auto record = polylineRecord(*mesh, loop);
            perimeters.push_back(record->tag);
            edit.put(record);
        }
        std::vector<pkx::MFacet> found;
        found.reserve(region.size());
        for (int f : region) found.push_back(pkx::MFacet{meshTag, f});
        OutArrays out;
        results->facets = out.add(found);
        results->perimeters = out.add(perimeters);
        results->n_facets = int(found.size());
        results->n_perimeters = int(perimeters.size());
        // Committed only once the loops are recorded and the result arrays filled, so an exception
        // while building them comes before the new curves are committed.
        edit.commit();
        out.keep();
    });
}

// Takes null results quietly. The struct is emptied after the release so that it keeps no pointers
// to released arrays.
int PK_MFACET_perimeters_r_f(pkx::PerimeterResults* results) {
    return fenced("PK_MFACET_perimeters_r_f", [&] {
        if (!results) return;
        Session::get().release(results->facets);
        Session::get().release(results->perimeters);
        *results = pkx::PerimeterResults{};
    });
}

int PK_PLINE_ask(int pline, pkx::PlineSf* sf) {
    if (sf) *sf = pkx::PlineSf{};
    return fenced("PK_PLINE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "sf", 2);
        const CurveView view = requireCurve(pline, "pline", 1);
        // Being a B-spline is not enough: the curve must have been marked as a polyline when its
        // record was made.
        if (!view.record || !view.record->polyline) fail(pkx::err::wrong_class, "pline", 1, pline);
        const auto curve = Handle(Geom_BSplineCurve)::DownCast(view.record->curve);
        if (curve.IsNull()) fail(pkx::err::wrong_class, "pline", 1, pline);
        std::vector<std::array<double, 3>> points;
        // At degree 1 the poles are the corners themselves. A closed chain repeats its first
        // corner, so a perimeter of three vertices reports 4 positions.
        for (int i = 1; i <= curve->NbPoles(); ++i) {
            const gp_Pnt p = curve->Pole(i);
            points.push_back({units::lengthOut(p.X()), units::lengthOut(p.Y()), units::lengthOut(p.Z())});
        }
        OutArrays out;
        // The points are contiguous arrays of three doubles, which is the layout the caller's
        // pointer type expects.
        sf->positions = reinterpret_cast<double(*)[3]>(out.add(points));
        sf->n_positions = int(points.size());
        out.keep();
    });
}
