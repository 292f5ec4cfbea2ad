// Faceting faces and bodies into point, corner and index tables (sketch fills,
// exports). The entities are meshed together on one copy, so the asked tolerances
// hold, the display triangulations stay as they are, and the many regions of a
// sketch sheet cost one mesher run instead of one each.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/meshing.h"
#include "kernel/units.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <Bnd_Box.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mk;

namespace {

// Turns faces and bodies into flat arrays that refer to one another by index. PK_TOPOL_facet_2
// resolves the tags, settles one pair of tolerances, meshes a copy of all the shapes and lets
// addFace append each face's triangulation. A corner number leads through pointOfCorner to a
// triple in points, and three consecutive corners make one facet, whose entry in topolOfFacet is a
// position in the caller's list, not a tag. The tables asked for then go out as arrays, which
// PK_TOPOL_facet_2_r_f releases.
struct Tables {
    std::vector<double> points;
    std::vector<int> corners, pointOfCorner, topolOfFacet;

    // Nodes are appended face by face and never merged, so a point on an edge between two faces
    // appears once for each. A face without a triangulation adds nothing, which can leave an
    // entity with no facets.
    void addFace(const TopoDS_Face& face, int topol) {
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
        if (tri.IsNull()) return;
        const gp_Trsf trsf = loc.Transformation();
        // The mesher numbers nodes from 1 within a face. With 8 points already stored, node 1
        // becomes 8 + 1 - 1 = 8, the first point added here.
        const int base = int(points.size() / 3);
        for (int i = 1; i <= tri->NbNodes(); ++i) {
            const gp_Pnt p = tri->Node(i).Transformed(trsf);
            points.insert(points.end(), {units::lengthOut(p.X()), units::lengthOut(p.Y()), units::lengthOut(p.Z())});
        }
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int t = 1; t <= tri->NbTriangles(); ++t) {
            int n[3];
            tri->Triangle(t).Get(n[0], n[1], n[2]);
            // Triangles are wound for the surface's own normal. Swapping two nodes turns the
            // winding round on a reversed face, so that facets of a solid keep facing outwards.
            if (reversed) std::swap(n[1], n[2]);
            for (int k = 0; k < 3; ++k) {
                // Corners are not shared between facets, so this table simply counts up: the
                // second triangle gets 3, 4 and 5. Sharing happens only through pointOfCorner.
                corners.push_back(int(pointOfCorner.size()));
                pointOfCorner.push_back(base + n[k] - 1);
            }
            topolOfFacet.push_back(topol);
        }
    }
};

// A chord far larger than the body lets the mesher drop whole features: a body is
// faceted no coarser than a two-thousandth of its size, so each export keeps its volume
// and finer settings never give fewer facets.
constexpr double kLargestRelativeChord = 5e-4;

// Gives the smallest box diagonal among the bodies, since one tolerance serves them all and must
// suit the smallest. Void boxes and zero sizes are passed over; 0 means there is nothing to
// measure.
double bodySize(const std::vector<TopoDS_Shape>& bodies) {
    double smallest = 0;
    for (const TopoDS_Shape& body : bodies) {
        Bnd_Box box;
        // The false keeps existing triangulations out of the box, so the size does not depend on
        // how a body was meshed for display.
        BRepBndLib::Add(body, box, false);
        if (box.IsVoid()) continue;
        const double size = std::sqrt(box.SquareExtent());
        if (size > 0 && (smallest == 0 || size < smallest)) smallest = size;
    }
    return smallest;
}

// An option counts only when it is switched on, finite and positive. With 0.2 and 0.1 the result
// is 0.1, with one usable value it is that value, and with none it is 0.
double finer(bool aOn, double a, bool bOn, double b) {
    double v = 0;
    if (aOn && std::isfinite(a) && a > 0) v = a;
    if (bOn && std::isfinite(b) && b > 0) v = v > 0 ? std::min(v, b) : b;
    return v;
}

}  // namespace

int PK_TOPOL_facet_2(int n, const int* topols, const int* transfs, const pkx::FacetOptions* options,
                     pkx::FacetResults* results) {
    return fenced("PK_TOPOL_facet_2", [&] {
        // Checked first because the results are cleared next, so that a later failure leaves them
        // empty.
        if (!results) fail(pkx::err::bad_argument, "results", 5);
        *results = pkx::FacetResults{};
        if (n <= 0 || !topols) fail(pkx::err::bad_argument, "topols", 2);
        // A list of transforms is accepted only if each entry is 0.
        if (transfs)
            for (int i = 0; i < n; ++i)
                if (transfs[i] != 0) fail(pkx::err::unsupported, "transfs", 3);
        const pkx::FacetOptions o = options ? *options : pkx::FacetOptions{};
        Tolerances tol =
            displayTolerances(finer(o.curve_chord_tol_on, o.curve_chord_tol, o.surface_plane_tol_on, o.surface_plane_tol),
                              finer(o.curve_chord_angle_on, o.curve_chord_angle, o.surface_plane_angle_on,
                                    o.surface_plane_angle));
        std::vector<TopoDS_Shape> shapes, bodies;
        for (int i = 0; i < n; ++i) {
            auto r = Session::get().resolve(topols[i]);
            if (!r) fail(pkx::err::not_a_tag, "topols", 2, topols[i]);
            if (r->info.kind == Kind::body) {
                shapes.push_back(r->top->topo->shape);
                bodies.push_back(shapes.back());
            } else if (r->info.kind == Kind::face) {
                shapes.push_back(faceShape(*r));
            } else {
                fail(pkx::err::wrong_class, "topols", 2, topols[i]);
            }
        }
        // A body of size 100 caps the deflection at 0.05, and a finer request stands. With faces
        // alone the size is 0 and no cap applies.
        if (const double size = bodySize(bodies); size > 0)
            tol.deflection = std::min(tol.deflection, kLargestRelativeChord * size);
        // One compound, copied and meshed once: its children keep the order of topols.
        TopoDS_Compound all;
        BRep_Builder builder;
        builder.MakeCompound(all);
        for (const TopoDS_Shape& shape : shapes) builder.Add(all, shape);
        // The flags copy the geometry but not the mesh, so the mesher starts with no old
        // triangulation to reuse.
        BRepBuilderAPI_Copy copier(all, true, false);
        const TopoDS_Shape copy = copier.Shape();
        meshInPlace(copy, tol);
        Tables tables;
        int topol = 0;
        for (TopoDS_Iterator child(copy); child.More(); child.Next(), ++topol)
            for (TopExp_Explorer ex(child.Value(), TopAbs_FACE); ex.More(); ex.Next())
                tables.addFace(TopoDS::Face(ex.Current()), topol);
        // A count above four is cut to four and a negative one gives no tables, which keeps the
        // reads inside the array.
        int wanted[4] = {0, 0, 0, 0};
        const int nWanted = std::clamp(o.n_tables, 0, 4);
        for (int i = 0; i < nWanted; ++i) wanted[i] = o.tables[i];

        OutArrays arrays;
        std::vector<pkx::FacetTable> out;
        for (int i = 0; i < nWanted; ++i) {
            // The length counts points, not coordinates, in the points table and entries in the
            // others. A face with 4 nodes and 2 triangles adds 4 points, 6 corners and 2 facets.
            pkx::FacetTable table;
            table.kind = wanted[i];
            switch (wanted[i]) {
            case pkx::token::table_points:
                table.length = int(tables.points.size() / 3);
                table.points = arrays.add(tables.points);
                break;
            case pkx::token::table_facet_corners:
                table.length = int(tables.corners.size());
                table.indices = arrays.add(tables.corners);
                break;
            case pkx::token::table_corner_points:
                table.length = int(tables.pointOfCorner.size());
                table.indices = arrays.add(tables.pointOfCorner);
                break;
            case pkx::token::table_facet_topol:
                table.length = int(tables.topolOfFacet.size());
                table.indices = arrays.add(tables.topolOfFacet);
                break;
            default: fail(pkx::err::bad_option, "options", 4);
            }
            out.push_back(table);
        }
        // The results are filled in only after each table is built, so an unknown kind fails the
        // call before they or the arrays are handed over.
        results->tables = arrays.add(out);
        results->n_tables = int(out.size());
        arrays.keep();
    });
}

int PK_TOPOL_facet_2_r_f(pkx::FacetResults* results) {
    return fenced(
        "PK_TOPOL_facet_2_r_f",
        [&] {
            if (!results) return;
            Session& s = Session::get();
            // The arrays are reached through the table list, so they have to be released before
            // it. Null results are accepted and do nothing.
            for (int i = 0; i < results->n_tables && results->tables; ++i) {
                s.release(results->tables[i].points);
                s.release(results->tables[i].indices);
            }
            s.release(results->tables);
            *results = pkx::FacetResults{};
        },
        Needs::nothing);
}
