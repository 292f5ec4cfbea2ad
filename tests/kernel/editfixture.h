// Bodies and measures the tests of local edits, lofts and sweeps share: volumes and
// areas, faces found by position, edges between faces, profile sheets and paths.
#pragma once

#include "kernel/pkedits.h"
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kerneltest {

using Point = std::array<double, 3>;

// Wraps kernel calls into short helpers that build bodies, find their faces and edges by position,
// and measure or check the result. Curves from segment and circleCurve pass through wireOf, which
// joins them into a wire body and deletes them. sheetOfWire then turns that wire into a sheet
// under the same tag. Most helpers check the kernel's return code themselves with EXPECT, so a
// failed call marks the test as failed but still returns a value. hollow instead hands its code
// back, because tests also use it for edits that must be refused.
class EditTest : public KernelTest {
protected:
    // What comes back depends on the topology passed: the volume for a solid, the area for a sheet
    // or a single face. The centre is written only when the caller gives a pointer.
    static double amount(int topol, Point* centre = nullptr) {
        double a = 0, mass = 0, cofg[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 0.99, nullptr, &a, &mass, cofg, nullptr, nullptr), 0);
        if (centre) std::copy(cofg, cofg + 3, centre->begin());
        return a;
    }
    // The face whose centre is nearest the point.
    static int faceNear(int body, Point point) {
        int best = 0;
        // The start value is far beyond these bodies, which measure centimetres, so the first face
        // measured replaces it. A body without faces gives 0.
        double bestDistance = 1e9;
        for (int face : faces(body)) {
            Point c;
            amount(face, &c);
            const double d = std::hypot(c[0] - point[0], c[1] - point[1], c[2] - point[2]);
            // The strict comparison keeps the earlier face on a tie. For a point equally far from
            // two centres the answer therefore depends on the order in which the kernel lists the
            // faces.
            if (d < bestDistance) bestDistance = d, best = face;
        }
        return best;
    }
    static std::vector<int> faceEdges(int face) { return list(PK_FACE_ask_edges, face); }
    // Compares the two edge lists pair by pair and returns the first shared tag, or 0 when the
    // faces do not meet. Faces that share several edges give whichever comes first in a's list.
    static int commonEdge(int a, int b) {
        for (int e : faceEdges(a))
            for (int f : faceEdges(b))
                if (e == f) return e;
        return 0;
    }
    // The middle of a straight edge's ends.
    static Point edgeMiddle(int edge) {
        int curve = 0, cls = 0;
        double ends[2][3];
        bool sense = true;
        EXPECT_EQ(PK_EDGE_ask_geometry(edge, false, &curve, &cls, ends, nullptr, &sense), 0);
        // This averages the two end points and not the curve, so on a curved edge the result
        // generally lies off the edge.
        return {(ends[0][0] + ends[1][0]) / 2, (ends[0][1] + ends[1][1]) / 2, (ends[0][2] + ends[1][2]) / 2};
    }
    // The body less the box from the corner with the sides.
    static void cutBox(int body, Point corner, Point size) {
        int tool = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner.data(), size.data(), &tool), 0);
        // The body is the target and is changed in place, so its tag stays usable after the cut.
        // The box is the tool.
        pkx::BooleanOptions subtract;
        subtract.function = pkx::token::boolean_subtract;
        pkx::BooleanResults cut;
        EXPECT_EQ(PK_BODY_boolean_2(body, 1, &tool, &subtract, nullptr, &cut), 0);
        EXPECT_EQ(PK_boolean_r_f(&cut), 0);
    }
    // Hollows the body with the faces left open; the call's error code.
    static int hollow(int body, std::vector<int> open, double thickness) {
        pkx::HollowOptions options;
        options.n_open = int(open.size());
        // The options hold a bare pointer into the vector, which is why `open` is a by-value
        // parameter that lives until the call has returned.
        options.open_faces = open.data();
        PK_TOPOL_local_r_t local;
        const int code = PK_BODY_hollow_2(body, thickness, 1e-8, &options, nullptr, &local);
        PK_TOPOL_local_r_f(&local);
        return code;
    }
    // A body is valid when the check lists no faults. The fault array belongs to the caller and is
    // freed before the count is compared.
    static bool valid(int body) {
        int n = 0;
        pkx::Fault* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), 0);
        PK_MEMORY_free(faults);
        return n == 0;
    }
    // True while the partition has not changed since its latest mark. A test calls mark() just
    // before the edit it wants to prove harmless; otherwise earlier construction would count as a
    // change.
    bool atMark() const {
        int pmark = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
        return at;
    }
    static bool alive(int tag) {
        // The return code is ignored on purpose of the default: if the call writes nothing, the
        // tag counts as dead.
        bool is = false;
        PK_ENTITY_is(tag, &is);
        return is;
    }

    // A rectangle sheet on the plane through `origin` with normal `axis`, u along `ref`.
    static int rectangle(Point origin, Point axis, Point ref, std::array<double, 4> uvbox) {
        pkx::PlaneSf sf;
        std::copy(origin.begin(), origin.end(), sf.basis_set.location);
        std::copy(axis.begin(), axis.end(), sf.basis_set.axis);
        std::copy(ref.begin(), ref.end(), sf.basis_set.ref_direction);
        int plane = 0, body = 0;
        EXPECT_EQ(PK_PLANE_create(&sf, &plane), 0);
        EXPECT_EQ(PK_SURF_make_sheet_body(plane, uvbox.data(), &body), 0);
        // Deleting geometry that is still attached is refused with an error, so this expectation
        // also shows that the sheet does not hold on to the plane tag made here.
        EXPECT_EQ(PK_ENTITY_delete(1, &plane), 0);
        return body;
    }
    // A wire body through the curves (deleted again afterwards), as one path.
    static int wireOf(std::vector<int> curves, std::vector<PK_INTERVAL_s> intervals) {
        pkx::WireBodyOptions options;
        // Allows pieces that do not touch, such as a square outline together with a circle inside
        // it for a hole.
        options.allow_disjoint = true;
        int body = 0, n = 0, *edges = nullptr;
        // Curves and intervals are matched by index, so the two vectors need the same length. Each
        // interval cuts its curve to the piece that becomes an edge.
        EXPECT_EQ(PK_CURVE_make_wire_body_2(int(curves.size()), curves.data(), intervals.data(), &options, &body, &n,
                                            &edges),
                  0);
        PK_MEMORY_free(edges);
        EXPECT_EQ(PK_ENTITY_delete(int(curves.size()), curves.data()), 0);
        return body;
    }
    static int circleCurve(Point centre, Point axis, double radius) {
        pkx::CircleSf sf;
        std::copy(centre.begin(), centre.end(), sf.basis_set.location);
        std::copy(axis.begin(), axis.end(), sf.basis_set.axis);
        // The reference direction must not be parallel to the axis. For an axis along x, such as
        // (1, 0, 0), it is switched to y.
        if (std::abs(axis[0]) > 0.9) sf.basis_set.ref_direction[0] = 0, sf.basis_set.ref_direction[1] = 1;
        sf.radius = radius;
        int circle = 0;
        EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), 0);
        return circle;
    }
    // A sheet of the closed loops of the wire body (the largest the boundary).
    static int sheetOfWire(int wire) {
        std::vector<int> edges = list(PK_BODY_ask_edges, wire);
        // A plain bool array is needed because std::vector<bool> packs its values and has no bool
        // pointer to hand to the kernel.
        std::unique_ptr<bool[]> senses(new bool[edges.size()]);
        std::fill(senses.get(), senses.get() + edges.size(), true);
        std::vector<int> shared(edges.size(), -1);
        // There may be fewer faces than edges, but the kernel gets one slot per edge in each
        // array.
        std::vector<int> made(edges.size(), 0);
        EXPECT_EQ(PK_EDGE_make_faces_from_wire(int(edges.size()), edges.data(), senses.get(), shared.data(), made.data()),
                  0);
        // The wire body itself has become the sheet, so the tag passed in is returned.
        return wire;
    }
    static int disc(Point centre, Point axis, double radius) {
        const int circle = circleCurve(centre, axis, radius);
        // The interval from 0 to 2π takes the whole circle, which closes on itself and so bounds a
        // face with a single edge.
        return sheetOfWire(wireOf({circle}, {{{0, 2 * std::acos(-1.0)}}}));
    }
    // A straight piece from a to b.
    static int segment(Point a, Point b, PK_INTERVAL_s* interval) {
        const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        pkx::LineSf sf;
        std::copy(a.begin(), a.end(), sf.basis_set.location);
        // Dividing by the length makes the direction a unit vector, so the line's parameter
        // measures distance from a. That is why the interval runs from 0 to length. The two points
        // must differ, or the length is zero.
        for (int i = 0; i < 3; ++i) sf.basis_set.axis[i] = (b[size_t(i)] - a[size_t(i)]) / length;
        int line = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), 0);
        *interval = PK_INTERVAL_s{{0, length}};
        return line;
    }
    // A wire through the points, in order.
    static int polyline(std::vector<Point> points) {
        std::vector<int> curves;
        // There is one segment fewer than there are points, so at least two points are needed. A
        // closed polygon has to repeat its first point at the end: four corners passed as five
        // points give four edges.
        std::vector<PK_INTERVAL_s> intervals(points.size() - 1);
        for (size_t i = 0; i + 1 < points.size(); ++i) curves.push_back(segment(points[i], points[i + 1], &intervals[i]));
        return wireOf(curves, intervals);
    }
    static Point vertexPoint(int vertex) {
        Point p{};
        EXPECT_EQ(PK_VERTEX_ask_point(vertex, p.data()), 0);
        return p;
    }
    static double distance(Point a, Point b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
};

}  // namespace kerneltest
