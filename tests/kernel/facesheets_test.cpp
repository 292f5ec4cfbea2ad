// Sheets copied from faces, holes filled, and sheets extended across their boundary.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kerneltest {
namespace {

// Copies faces of plates and cylinders into sheet bodies, then fills their holes, extends them or
// builds sheets from polygon wires. Most tests go the same way: faceWith picks a source face by
// loop count and surface class, sheetsOf copies it, and the test edits the copy and compares its
// area with a hand calculation. Tags of faces, loops and edges are compared before and after,
// since an edit should keep what it does not touch. Marks show that a refused edit changed nothing
// or bring back an earlier state.
class FaceSheetsTest : public KernelTest {
protected:
    // Gives the area for a face or sheet but the volume for a solid, which the copy test uses on
    // its source plate.
    static double area(int topol) {
        double amount = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 1.0, nullptr, &amount, nullptr, c, nullptr, nullptr), 0);
        return amount;
    }
    static int loopType(int loop) {
        int type = 0;
        EXPECT_EQ(PK_LOOP_ask_type(loop, &type), 0);
        return type;
    }
    static int surfaceClass(int face) {
        int surf = 0, cls = 0;
        EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        EXPECT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        return cls;
    }
    // A face of the body with the given number of loops and surface class.
    static int faceWith(int body, size_t loops, int cls) {
        // Returns the first match. The plate's top and bottom both have three loops, so which of
        // them is found depends on the kernel's face order; the tests hold for either.
        for (int face : faces(body))
            if (list(PK_FACE_ask_loops, face).size() == loops && surfaceClass(face) == cls) return face;
        // This failure does not stop the test, so a value must still be returned, and 0 is no
        // valid tag.
        ADD_FAILURE() << "no such face";
        return 0;
    }
    // A 3 x 2 plate, 0.1 thick, with two holes of radius 0.2.
    static int plate() {
        // Each hole is three numbers: centre x, centre y and radius.
        const double corner[3] = {0, 0, 0}, size[3] = {3, 2, 0.1}, holes[6] = {0.8, 1, 0.2, 2.2, 1, 0.2};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, 2, holes, &body), 0);
        return body;
    }
    static int cylinder(double radius, double height) {
        const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_cylinder(base, axis, radius, height, &body), 0);
        return body;
    }
    // One sheet per face; checks the tracking names face and sheet.
    static std::vector<int> sheetsOf(std::vector<int> const& sources) {
        int n = 0;
        int* bodies = nullptr;
        pkx::TrackResults tracking;
        pkx::MakeSheetOptions options;
        EXPECT_EQ(PK_FACE_make_sheet_bodies(int(sources.size()), sources.data(), &options, &n, &bodies, &tracking), 0);
        // The tags are copied out before the kernel's array is freed.
        std::vector<int> sheets(bodies, bodies + n);
        PK_MEMORY_free(bodies);
        EXPECT_EQ(tracking.n_track_records, int(sources.size()));
        // Bounded by both counts, so that a mismatch already reported above cannot lead to reading
        // past the sheets.
        for (int i = 0; i < tracking.n_track_records && i < n; ++i) {
            const pkx::TrackRecord& r = tracking.track_records[i];
            // Records follow the order of the sources, and record i belongs to sheet i.
            EXPECT_EQ(r.original_entities[0], sources[size_t(i)]);
            EXPECT_EQ(r.original_classes[0], pkx::cls::face);
            EXPECT_GE(r.n_product_entities, 1);
            if (r.n_product_entities > 0) {
                EXPECT_EQ(r.product_entities[0], faces(sheets[size_t(i)]).at(0));
            }
        }
        PK_ENTITY_track_r_f(&tracking);
        return sheets;
    }
    static PK_TOPOL_local_r_t extend(int sheet, std::vector<int> const& along, double distance, int expectedCode = 0) {
        pkx::ExtendOptions options;
        options.distance = distance;
        pkx::TrackResults tracking;
        PK_TOPOL_local_r_t result;
        // The return code is checked here, but an extension the geometry does not allow is
        // reported through the result's status with a code of 0. The result is handed back for the
        // caller to inspect and release.
        EXPECT_EQ(PK_BODY_extend(sheet, int(along.size()), along.data(), &options, &tracking, &result), expectedCode);
        PK_TOPOL_track_r_f(&tracking);
        return result;
    }
};

TEST_F(FaceSheetsTest, CopiesFacesWithTheirColourAndLeavesTheSourceAsItWas) {
    const int source = plate();
    // Three loops are the outline and the two holes.
    const int face = faceWith(source, 3, pkx::cls::plane);
    const int side = faceWith(cylinder(0.5, 2), 1, pkx::cls::cyl);
    int colour = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(face, attdef("SDL/TYSA_COLOUR"), &colour), 0);
    const double rgb[3] = {0.1, 0.2, 0.3};
    ASSERT_EQ(PKX_ATTRIB_set_reals(colour, 0, 3, rgb), 0);
    const std::vector<int> sourceFaces = faces(source), sourceEdges = edges(source);

    const std::vector<int> sheets = sheetsOf({face, side});
    ASSERT_EQ(sheets.size(), 2u);
    for (int sheet : sheets) {
        int type = 0;
        EXPECT_EQ(PK_BODY_ask_type(sheet, &type), 0);
        EXPECT_EQ(type, PK_BODY_type_sheet_c);
        EXPECT_EQ(faces(sheet).size(), 1u);
    }
    // The plate's face is 3 x 2 less two circles of radius 0.2, about 5.749. The cylinder's side
    // is its circumference times its height, 2π.
    EXPECT_NEAR(area(sheets[0]), 6 - 2 * M_PI * 0.04, 1e-9);
    EXPECT_NEAR(area(sheets[1]), 2 * M_PI * 0.5 * 2, 1e-9);
    int copied = 0;
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(faces(sheets[0])[0], attdef("SDL/TYSA_COLOUR"), &copied), 0);
    EXPECT_NE(copied, 0);
    // The sheet needs a colour attribute of its own; sharing the source's tag would tie the two
    // bodies together.
    EXPECT_NE(copied, colour);
    // The cylinder's side keeps one loop running round through its seam.
    const std::vector<int> sideLoops = list(PK_FACE_ask_loops, faces(sheets[1])[0]);
    ASSERT_EQ(sideLoops.size(), 1u);
    EXPECT_EQ(loopType(sideLoops[0]), pkx::token::loop_winding);

    // Compares the lists in order, so the source must keep both its tags and their sequence.
    EXPECT_EQ(faces(source), sourceFaces);
    EXPECT_EQ(edges(source), sourceEdges);
    int kept = 0;
    EXPECT_EQ(PK_ENTITY_ask_first_attrib(face, attdef("SDL/TYSA_COLOUR"), &kept), 0);
    EXPECT_EQ(kept, colour);
    EXPECT_NEAR(area(source), 0.1 * (6 - 2 * M_PI * 0.04), 1e-9);  // the volume of the solid
}

TEST_F(FaceSheetsTest, DeletingHoleLoopsFillsTheHolesAndKeepsTheOutline) {
    const int sheet = sheetsOf({faceWith(plate(), 3, pkx::cls::plane)}).at(0);
    const int face = faces(sheet)[0];
    const std::vector<int> loops = list(PK_FACE_ask_loops, face);
    ASSERT_EQ(loops.size(), 3u);
    ASSERT_EQ(loopType(loops[0]), pkx::token::loop_outer);
    // The outline's edges are noted before the edit so that they can be compared by tag
    // afterwards.
    const std::vector<int> outline = list(PK_LOOP_ask_edges, loops[0]);

    // The outer loop is no hole: refused, nothing changes.
    EXPECT_NE(PK_LOOP_delete_from_sheet_body(1, &loops[0]), 0);
    EXPECT_EQ(list(PK_FACE_ask_loops, face).size(), 3u);

    // Passes the last two entries of the loop list, which are the holes because the outer loop was
    // checked to be first.
    ASSERT_EQ(PK_LOOP_delete_from_sheet_body(2, &loops[1]), 0);
    EXPECT_EQ(faces(sheet), std::vector<int>{face});
    const std::vector<int> left = list(PK_FACE_ask_loops, face);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(list(PK_LOOP_ask_edges, left[0]), outline);
    EXPECT_NEAR(area(sheet), 6, 1e-9);
}

TEST_F(FaceSheetsTest, AFaceInteriorPointFollowsTheFaceThroughAChangeAndBack) {
    const double corner[3] = {0, 0, 0}, size[3] = {3, 2, 0.1}, hole[3] = {1.5, 1, 0.3};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &plate), 0);
    const int sheet = sheetsOf({faceWith(plate, 2, pkx::cls::plane)}).at(0);
    const int face = faces(sheet)[0];
    // Measures how far the kernel's interior point lies from the plate's middle in x and y, where
    // the hole's centre is. Each call asks the kernel again.
    auto offCentre = [&] {
        double uv[2], point[3];
        EXPECT_EQ(PK_FACE_find_interior_vec(face, nullptr, uv, point), 0);
        return std::hypot(point[0] - 1.5, point[1] - 1);
    };
    // Asked twice, the same answer; both away from the hole over the middle.
    const double first = offCentre();
    // The hole has radius 0.3, so a point inside the face must be farther than that from its
    // centre.
    EXPECT_GT(first, 0.3);
    // Compared exactly and not within a tolerance: the same face must give the identical point
    // again.
    EXPECT_EQ(offCentre(), first);
    const int before = mark();
    const std::vector<int> loops = list(PK_FACE_ask_loops, face);
    ASSERT_EQ(loops.size(), 2u);
    ASSERT_EQ(PK_LOOP_delete_from_sheet_body(1, &loops[1]), 0);
    EXPECT_NEAR(offCentre(), 0, 1e-9) << "the filled face is inside at its middle";
    go(before);
    // Going back restores the hole, so the point found while the face was filled must not be
    // returned any more.
    EXPECT_EQ(offCentre(), first);
}

TEST_F(FaceSheetsTest, ExtendingGrowsTheSheetAcrossItsWholeBoundary) {
    struct Case {
        const char* what;
        int body;
        size_t loops;
        int cls;
        double distance, area;
    };
    // The flat sheets grow on each side, so 3 x 2 becomes 3.5 x 2.5 and the disc's radius goes
    // from 0.5 to 0.75. The cylinder gains 0.25 at both ends, from 2 to 2.5. The plate's holes
    // keep their radius of 0.2 and are subtracted unchanged.
    const Case cases[] = {
        {"plate face, sharp corners", plate(), 3, pkx::cls::plane, 0.25, 3.5 * 2.5 - 2 * M_PI * 0.04},
        {"cylinder side, longer at both ends", cylinder(0.5, 2), 1, pkx::cls::cyl, 0.25, 2 * M_PI * 0.5 * 2.5},
        {"cylinder end, a larger disc", cylinder(0.5, 2), 1, pkx::cls::plane, 0.25, M_PI * 0.75 * 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int sheet = sheetsOf({faceWith(c.body, c.loops, c.cls)}).at(0);
        const int face = faces(sheet)[0];
        // The whole edge list is passed, hole edges included, because extending along part of the
        // boundary is refused.
        PK_TOPOL_local_r_t result = extend(sheet, edges(sheet), c.distance);
        EXPECT_EQ(result.status, PK_local_status_ok_c);
        PK_TOPOL_local_r_f(&result);
        EXPECT_EQ(faces(sheet), std::vector<int>{face});
        EXPECT_NEAR(area(sheet), c.area, 1e-7);
    }
}

TEST_F(FaceSheetsTest, ExtendingWithPartOfTheBoundaryFailsAndChangesNothing) {
    // The qualifier is needed because the new variable hides the fixture's method of the same
    // name.
    const int sheet = this->sheet(1.0);
    const std::vector<int> boundary = edges(sheet);
    ASSERT_EQ(boundary.size(), 4u);
    const int before = mark();
    PK_TOPOL_local_r_t result = extend(sheet, {boundary[0], boundary[1]}, 0.5);
    EXPECT_NE(result.status, PK_local_status_ok_c);
    // The result lists as many entities as the edges that were given.
    EXPECT_EQ(result.n_entities, 2);
    PK_TOPOL_local_r_f(&result);
    EXPECT_NEAR(area(sheet), 4, 1e-9);
    int at = 0;
    bool unchanged = false;
    EXPECT_EQ(PK_PARTITION_ask_pmark(partition, &at, &unchanged), 0);
    // Both are checked: the latest mark is still the one set above, and the partition has not
    // moved on from it.
    EXPECT_EQ(at, before);
    EXPECT_TRUE(unchanged);
    // A distance of nothing and a solid are no extension at all.
    extend(sheet, boundary, 0, pkx::err::bad_argument);
    extend(box(1, 1, 1), {}, 0.5, pkx::err::wrong_class);
}

// Sheets from closed polygons of a wire body: loops either way round give a sound
// face; a loop crossing itself gives none and the wire body stays a wire.
TEST_F(FaceSheetsTest, APolygonWireBecomesASheetOnlyWhenItsFaceIsSound) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> corners;
        bool sound;
    };
    // The bow tie joins the same four corners in another order, so its two diagonals cross at
    // (0.5, 0.5).
    const Case cases[] = {
        {"anticlockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> lines;
        std::vector<PK_INTERVAL_s> intervals;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            const auto [x0, y0] = c.corners[i];
            // The remainder wraps the last corner back to the first, so the polygon closes without
            // repeating a point.
            const auto [x1, y1] = c.corners[(i + 1) % c.corners.size()];
            const double length = std::hypot(x1 - x0, y1 - y0);
            pkx::LineSf sf;
            sf.basis_set.location[0] = x0;
            sf.basis_set.location[1] = y0;
            sf.basis_set.axis[0] = (x1 - x0) / length;
            sf.basis_set.axis[1] = (y1 - y0) / length;
            // Cleared so that the line runs in the xy plane and the direction stays a unit vector,
            // which lets the interval run from 0 to length.
            sf.basis_set.axis[2] = 0;
            int line = 0;
            ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
            lines.push_back(line);
            intervals.push_back({{0, length}});
        }
        pkx::WireBodyOptions options;
        int wire = 0, n = 0, *made = nullptr;
        ASSERT_EQ(PK_CURVE_make_wire_body_2(int(lines.size()), lines.data(), intervals.data(), &options, &wire, &n, &made),
                  0);
        const std::vector<int> edges(made, made + n);
        PK_MEMORY_free(made);
        std::unique_ptr<bool[]> senses(new bool[edges.size()]);
        std::fill(senses.get(), senses.get() + edges.size(), true);
        // One slot per edge; the single face of a sound polygon is read from the first slot below.
        std::vector<int> shared(edges.size(), -1), faceTags(edges.size(), 0);
        const int code =
            PK_EDGE_make_faces_from_wire(int(edges.size()), edges.data(), senses.get(), shared.data(), faceTags.data());
        // Asked before the code is looked at, because both outcomes make a claim about the body's
        // type.
        int type = 0;
        ASSERT_EQ(PK_BODY_ask_type(wire, &type), 0);
        if (c.sound) {
            ASSERT_EQ(code, 0);
            EXPECT_EQ(type, PK_BODY_type_sheet_c);
            int check = 0;
            EXPECT_EQ(PK_FACE_attach_surf_fitting(faceTags[0], true, &check), 0);
            EXPECT_EQ(check, 18100);
            // Either direction round must give the unit square's area as a positive 1.
            EXPECT_NEAR(area(wire), 1, 1e-9);
        } else {
            EXPECT_NE(code, 0);
            EXPECT_EQ(type, PK_BODY_type_wire_c);
            EXPECT_EQ(faces(wire).size(), 0u);
        }
    }
}

}  // namespace
}  // namespace kerneltest
