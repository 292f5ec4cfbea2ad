// Extrude and revolve of sketch contours: volumes and placement of the tools, the
// automatic boolean against a box (unite, pocket, refusal), and going back to the mark.
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidsheets.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"
#include "tests/support/kernelenginefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zp {
namespace {

// Sweeps and revolves small sketch contours and compares the solids with closed formulas for
// volume, area and centre, and with face counts. Lengths are metres, so 0.01 is 10 mm. A new solid
// is reported in newBodies and a changed target in modifiedBodies, and the tests check both lists
// because a solid missing from them would be lost to the caller. Tests that try several operations
// on one box set a partition mark first and go back to it in between, which restores the kernel
// bodies under their old tags.
class ExtrudeTest : public test::KernelEngineFixture {
protected:
    // The plane lies level with its x axis along world x, so sketch coordinates are world x and y
    // and only the height changes.
    static std::shared_ptr<Workplane> planeAt(double z) {
        return std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, z}, {1, 0, 0}, {0, 0, 1}));
    }
    static Contour rectangle(double x0, double y0, double x1, double y1) {
        Contour contour;
        const double2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        // The remainder closes the loop: for i = 3 the segment runs from (x0, y1) back to corner
        // 0.
        for (int i = 0; i < 4; ++i)
            contour.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
        return contour;
    }
    // Asks for volume and centre of mass in one call. The centre is copied out only when the
    // caller passes room for three numbers.
    static double volume(int body, double* centre = nullptr) {
        double v = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
        if (centre) std::copy(c, c + 3, centre);
        return v;
    }
    static int faceCount(int body) {
        int n = 0, *faces = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
        PK_MEMORY_free(faces);
        return n;
    }
    static BodyElementList list(std::initializer_list<std::shared_ptr<ParasolidBodyElement>> elements) {
        return std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(elements);
    }
    // Records the state of the engine's partition. The mark has to be set after the bodies that
    // are to survive and before the operation to be undone.
    static int mark() {
        int pmark = 0;
        EXPECT_EQ(PK_PARTITION_make_pmark_2(Engine::shared().parasolid.partition, nullptr, &pmark), 0);
        return pmark;
    }
    // Goes to the mark; the bodies the change lists name modified.
    static std::vector<int> goBack(int pmark) {
        // The kernel hands back three arrays and all are released here, though only the modified
        // tags are returned. They are copied out first.
        pkx::PmarkGotoResults r;
        EXPECT_EQ(PK_PMARK_goto_2(pmark, nullptr, &r), 0);
        std::vector<int> modified(r.modified, r.modified + r.n_modified);
        PK_MEMORY_free(r.new_entities);
        PK_MEMORY_free(r.modified);
        PK_MEMORY_free(r.deleted);
        return modified;
    }
};

TEST_F(ExtrudeTest, ASquareExtrudesToItsVolumeAndSymmetricSpansBothSides) {
    const std::vector<Contour> square{rectangle(0, 0, 0.01, 0.01)};
    struct Case {
        bool symmetric;
        double distance, volume, centreZ;
    };
    // A negative distance sweeps below the plane with the same positive volume. Symmetric goes the
    // full distance to both sides, so 0.01 gives a solid 0.02 long with 2e-6 of volume, centred on
    // the plane.
    for (Case c : {Case{false, 0.01, 1e-6, 0.005}, Case{false, -0.01, 1e-6, -0.005}, Case{true, 0.01, 2e-6, 0.0}}) {
        BooleanOperationResult r =
            parasolid::extrudeWithBoolean(square, planeAt(0), BooleanMode::none, nullptr, c.symmetric, c.distance, 0);
        ASSERT_FALSE(r.error) << *r.error;
        EXPECT_TRUE(r.modifiedBodies.empty());
        ASSERT_EQ(r.newBodies.size(), 1u);
        double centre[3];
        EXPECT_NEAR(volume(r.newBodies[0]->bodyTag, centre), c.volume, 1e-12);
        EXPECT_NEAR(centre[2], c.centreZ, 1e-9);
        EXPECT_NEAR(centre[0], 0.005, 1e-9);
        // Six faces also in the symmetric case: no seam may remain round the sides at the sketch
        // plane.
        EXPECT_EQ(faceCount(r.newBodies[0]->bodyTag), 6);
        EXPECT_TRUE(r.newBodies[0]->isVisible());
    }
}

// The face whose centre lies nearest the height z, and its area.
static std::pair<int, double> faceAtHeight(int body, double z) {
    int n = 0, *faces = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    std::pair<int, double> best{0, 0};
    double bestDistance = 1e9;
    for (int i = 0; i < n; ++i) {
        // Asked about a face, the kernel gives its area as the amount.
        double area = 0, mass = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &faces[i], 1.0, nullptr, &area, &mass, c, nullptr, nullptr), 0);
        // Goes by the centre of the face, so an end face lies exactly at its height, while a side
        // of a 0.01 high solid has its centre near the middle. Of two equally near faces the first
        // one stays.
        if (std::abs(c[2] - z) < bestDistance) bestDistance = std::abs(c[2] - z), best = {faces[i], area};
    }
    PK_MEMORY_free(faces);
    return best;
}

TEST_F(ExtrudeTest, ADraftKeepsTheProfileOnTheSketchPlaneAndNarrowsTheFarFace) {
    // A frustum of height h between areas A0 and A1 holds h/3 (A0 + A1 + sqrt(A0 A1)).
    const double h = 0.01, shrink = h * std::tan(0.1);
    // Over 0.01 of height a draft of 0.1 rad moves a side in by 0.01 tan 0.1 = 0.001003. Both
    // sides move, so the far square is 0.007993 wide and its area falls from 1e-4 to about
    // 6.39e-5.
    const double square0 = 1e-4, square1 = (0.01 - 2 * shrink) * (0.01 - 2 * shrink);
    auto frustum = [&](double a0, double a1) { return h / 3 * (a0 + a1 + std::sqrt(a0 * a1)); };
    // A negative draft moves the sides outwards by the same amount, to a far square about 0.012007
    // wide.
    const double squareFrustum = frustum(square0, square1), widened = std::pow(0.01 + 2 * shrink, 2);
    const double r0 = 0.005, r1 = r0 - shrink;
    const double circle0 = M_PI * r0 * r0, circle1 = M_PI * r1 * r1;
    // The frustum formula again with circles for the areas, where the square root of A0 A1 becomes
    // pi r0 r1.
    const double cone = M_PI * h / 3 * (r0 * r0 + r0 * r1 + r1 * r1);
    const Contour square = rectangle(-0.005, -0.005, 0.005, 0.005);
    Contour circle;
    circle.addCurve(std::make_shared<Circle2D>(double2{0, 0}, r0));
    // The hole's wall leans the other way: the hole widens away from the sketch.
    const double hole0 = 0.002, hole1 = hole0 + shrink;
    // Copies the square and adds the circle as an inner loop, so the plain square stays usable for
    // the other cases.
    Contour holed = square;
    holed.addLoop({std::make_shared<Circle2D>(double2{0, 0}, hole0)});
    const double holeCone = M_PI * h / 3 * (hole0 * hole0 + hole0 * hole1 + hole1 * hole1);
    // Free-form sides: a convex profile moved in by d keeps A - P d + pi d^2, so the solid
    // holds A h - P t h^2 / 2 + pi t^2 h^3 / 3 with t = tan(draft).
    // A hole grows instead: A + P d + pi d^2.
    const double t = std::tan(0.1);
    // An ellipse has no simple formula for its perimeter, so it is summed from 100000 short steps,
    // each taken at its middle. The error is far below the 1e-5 allowed for free-form cases.
    auto perimeterOf = [](double a, double b) {
        double length = 0;
        for (int i = 0; i < 100000; ++i) {
            const double u = 2 * M_PI * (i + 0.5) / 100000;
            length += std::hypot(a * std::sin(u), b * std::cos(u)) * 2 * M_PI / 100000;
        }
        return length;
    };
    const double a = 0.008, b = 0.005, perimeter = perimeterOf(a, b);
    // With semi-axes 0.008 and 0.005 the area starts at about 1.257e-4. It loses the perimeter
    // times the shrink, about 4.15e-5, and gains pi shrink^2, about 3.2e-6, so the far face has
    // about 8.73e-5.
    const double ellipse0 = M_PI * a * b, ellipse1 = ellipse0 - perimeter * shrink + M_PI * shrink * shrink;
    const double ellipseVolume = ellipse0 * h - perimeter * t * h * h / 2 + M_PI * t * t * h * h * h / 3;
    auto ellipseCurve = std::make_shared<Ellipse2D>(double2{0, 0}, a, b, 0.0);
    Contour ellipse, nurbs;
    ellipse.addCurve(ellipseCurve);
    // The same ellipse as a free-form curve, so both cases share their expected volume and areas.
    nurbs.addCurve(Nurbs2D::makeNurbs2DFromEllipse2D(ellipseCurve));
    const double holeA = 0.002, holeB = 0.0015, holePerimeter = perimeterOf(holeA, holeB);
    const double ellipseHole0 = M_PI * holeA * holeB;
    const double ellipseHole1 = ellipseHole0 + holePerimeter * shrink + M_PI * shrink * shrink;
    const double ellipseHoleVolume =
        ellipseHole0 * h + holePerimeter * t * h * h / 2 + M_PI * t * t * h * h * h / 3;
    Contour ellipseHoled = square;
    ellipseHoled.addLoop({std::make_shared<Ellipse2D>(double2{0, 0}, holeA, holeB, 0.0)});
    struct Case {
        const char* name;
        Contour profile;
        double distance, draft;
        bool symmetric;
        double volume, sketchArea, farArea;
        int faces;
        // Offsets of free-form loops are approximated.
        double tolerance = 1e-6;
    };
    // The face counts are sides plus two ends: 6 for a square, 3 for one closed curve, 7 with a
    // hole. The symmetric solid has 10, because its halves narrow away from the sketch separately
    // and each keeps its own four sides. The downward cases narrow too: the sign of the distance
    // does not turn the draft round.
    for (const Case& c : {Case{"square up", square, h, 0.1, false, squareFrustum, square0, square1, 6},
                          Case{"square down", square, -h, 0.1, false, squareFrustum, square0, square1, 6},
                          Case{"negative draft widens", square, h, -0.1, false, frustum(square0, widened), square0,
                               widened, 6},
                          Case{"tiny draft is none", square, h, 1e-12, false, 1e-6, square0, square0, 6},
                          Case{"circle", circle, h, 0.1, false, cone, circle0, circle1, 3},
                          Case{"square with a round hole", holed, h, 0.1, false, squareFrustum - holeCone,
                               square0 - M_PI * hole0 * hole0, square1 - M_PI * hole1 * hole1, 7},
                          Case{"ellipse", ellipse, h, 0.1, false, ellipseVolume, ellipse0, ellipse1, 3, 1e-5},
                          Case{"free-form curve", nurbs, -h, 0.1, false, ellipseVolume, ellipse0, ellipse1, 3, 1e-5},
                          Case{"square with a free-form hole", ellipseHoled, h, 0.1, false,
                               squareFrustum - ellipseHoleVolume, square0 - ellipseHole0, square1 - ellipseHole1, 7,
                               1e-5},
                          Case{"symmetric", square, h, 0.1, true, 2 * squareFrustum, 0, square1, 10}}) {
        SCOPED_TRACE(c.name);
        BooleanOperationResult r =
            parasolid::extrudeWithBoolean({c.profile}, planeAt(0), BooleanMode::none, nullptr, c.symmetric, c.distance,
                                          c.draft);
        ASSERT_FALSE(r.error) << *r.error;
        ASSERT_EQ(r.newBodies.size(), 1u);
        const int body = r.newBodies[0]->bodyTag;
        EXPECT_NEAR(volume(body), c.volume, c.volume * c.tolerance);
        EXPECT_EQ(faceCount(body), c.faces);
        // The symmetric solid has no face on the sketch plane, only a ring of edges. Its area is
        // given as 0 to skip this check.
        if (c.sketchArea > 0) {
            EXPECT_NEAR(faceAtHeight(body, 0).second, c.sketchArea, c.sketchArea * c.tolerance);
        }
        // The distance carries its sign, so for the downward cases this looks for the far face
        // below the sketch.
        EXPECT_NEAR(faceAtHeight(body, c.distance).second, c.farArea, c.farArea * c.tolerance);
        if (c.symmetric) {
            EXPECT_NEAR(faceAtHeight(body, -c.distance).second, c.farArea, c.farArea * c.tolerance);
        }
    }
}

TEST_F(ExtrudeTest, TheDraftHingesOnTheProfileEdgesAndEveryTagSurvivesIt) {
    // The kernel query is a parameter, so faces and edges share this helper. The sorting makes tag
    // lists comparable and is needed for the binary search below.
    auto sorted = [](int body, int (*ask)(int, int*, int**)) {
        int n = 0, *tags = nullptr;
        EXPECT_EQ(ask(body, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        std::sort(out.begin(), out.end());
        return out;
    };
    Contour circle, ellipse, holed = rectangle(-0.01, -0.01, 0.01, 0.01);
    circle.addCurve(std::make_shared<Circle2D>(double2{0, 0}, 0.005));
    ellipse.addCurve(std::make_shared<Ellipse2D>(double2{0, 0}, 0.008, 0.005, 0.0));
    // The faces round closed curves also own their seams: still one hinge per face.
    holed.addLoop({std::make_shared<Ellipse2D>(double2{0, 0}, 0.002, 0.0015, 0.0)});
    holed.addLoop({std::make_shared<Circle2D>(double2{0.006, 0.006}, 0.0005)});
    const std::pair<const char*, Contour> cases[] = {
        {"square", rectangle(0, 0, 0.01, 0.01)}, {"circle", circle}, {"ellipse", ellipse}, {"holes", holed}};
    for (auto const& [name, contour] : cases) {
        SCOPED_TRACE(name);
        std::optional<int> sheet = parasolid::makeSheetBodyFromContour(contour, planeAt(0));
        ASSERT_TRUE(sheet);
        // Must be read before the sweep, while the sheet has no edges but those of the profile.
        // Afterwards they are mixed with the edges of the sides and the far end.
        const std::vector<int> profileEdges = sorted(*sheet, PK_BODY_ask_edges);
        const double path[3] = {0, 0, 0.01};
        int n = 0, check = 0, *lateral = nullptr, *base = nullptr;
        // The sweep turns the sheet itself into the solid, so the tag in sheet stays in use. It
        // returns two arrays of the same length, the side faces and the entities they grew from.
        ASSERT_EQ(PK_BODY_sweep(*sheet, path, true, &n, &lateral, &base, &check), 0);
        const std::vector<int> lateralFaces(lateral, lateral + n), baseEntities(base, base + n);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        const std::vector<int> faces = sorted(*sheet, PK_BODY_ask_faces), edges = sorted(*sheet, PK_BODY_ask_edges);
        // Tapered planes stay planes, also where the free-form sides beside them are rebuilt.
        auto planes = [&] {
            // Counts the faces lying on planes. If a taper replaced a flat side by a free-form
            // surface, the count would fall although the face tags stayed the same.
            int count = 0;
            for (int face : sorted(*sheet, PK_BODY_ask_faces)) {
                int surf = 0, surfClass = 0;
                EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
                EXPECT_EQ(PK_ENTITY_ask_class(surf, &surfClass), 0);
                count += surfClass == pkx::cls::plane;
            }
            return count;
        };
        const int planesBefore = planes();

        // One hinge for each side face, in the same order, since the taper call takes both as
        // parallel arrays. A hinge has to be an edge of the original profile, or the outline on
        // the sketch plane would move.
        const std::vector<int> hinges = parasolid::taperReferenceEdges(lateralFaces, baseEntities);
        ASSERT_EQ(hinges.size(), lateralFaces.size());
        for (int hinge : hinges)
            EXPECT_TRUE(std::binary_search(profileEdges.begin(), profileEdges.end(), hinge)) << hinge;

        const double down[3] = {0, 0, -1};
        pkx::TaperOptions options;
        pkx::TrackResults tracking;
        PK_TOPOL_local_r_t local;
        EXPECT_EQ(PK_FACE_taper(n, lateralFaces.data(), hinges.data(), down, -0.1, 1e-8, &options, &tracking, &local),
                  0);
        // The call can return 0 while the taper itself failed, so the status in the local result
        // has to be checked separately.
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        PK_TOPOL_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
        // Equal tag lists mean that the taper changed the geometry under the faces and edges
        // without replacing them, so a tag kept from before the draft still names the same face or
        // edge.
        EXPECT_EQ(sorted(*sheet, PK_BODY_ask_faces), faces);
        EXPECT_EQ(sorted(*sheet, PK_BODY_ask_edges), edges);
        EXPECT_EQ(planes(), planesBefore);
        EXPECT_TRUE(parasolid::taperReferenceEdges({}, {}).empty());
    }
}

TEST_F(ExtrudeTest, ADraftThatBreaksTheProfileIsRefusedWithTheKernelStatus) {
    // Sides leaning in by 1.2 rad cross inside a 10 mm square; a free-form hole 0.5 mm
    // from the wall grows into the narrowing wall within 10 mm.
    Contour nearWall = rectangle(-0.005, -0.005, 0.005, 0.005);
    // The hole reaches 4.5 mm along x and the wall stands at 5 mm. Over 10 mm of height a draft of
    // 0.1 rad moves each towards the other by about 1 mm, so they meet long before the far end.
    nearWall.addLoop({std::make_shared<Ellipse2D>(double2{0, 0}, 0.0045, 0.002, 0.0)});
    // At 1.2 rad each side would move in by 10 mm x tan 1.2, about 25.7 mm, while the middle of
    // the square is only 5 mm away.
    const std::pair<Contour, double> cases[] = {{rectangle(0, 0, 0.01, 0.01), 1.2}, {nearWall, 0.1}};
    for (auto const& [profile, draft] : cases) {
        SCOPED_TRACE(draft);
        zp::test::CapturedDiagnostics diagnostics("engine,kernel");
        BooleanOperationResult r = parasolid::extrudeWithBoolean({profile}, planeAt(0), BooleanMode::none, nullptr,
                                                                 false, 0.01, draft);
        const std::string printed = diagnostics.text();
        EXPECT_EQ(r.error, "Modelling operation impossible");
        EXPECT_TRUE(r.newBodies.empty());
        EXPECT_NE(printed.find("taper status PK_local_status_failed_c\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("taper error entity "), std::string::npos) << printed;
        EXPECT_NE(printed.find(", class 5004\n"), std::string::npos) << printed;
        // The solid was already swept when the taper failed, so a refusal has to delete it. The
        // partition holds no other bodies in this test, so the count must be 0.
        int n = 0, *bodies = nullptr;
        PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &bodies);
        PK_MEMORY_free(bodies);
        EXPECT_EQ(n, 0) << "the refused solid is not left behind";
    }
}

TEST_F(ExtrudeTest, ZeroDistanceOrNoContoursGiveNothing) {
    const std::vector<Contour> square{rectangle(0, 0, 0.01, 0.01)};
    // Five nanometres either way counts as no distance. The result is empty without an error, and
    // no body may be left in the partition.
    for (double distance : {0.0, 5e-9, -5e-9}) {
        BooleanOperationResult r =
            parasolid::extrudeWithBoolean(square, planeAt(0), BooleanMode::none, nullptr, false, distance, 0);
        EXPECT_FALSE(r.error);
        EXPECT_TRUE(r.newBodies.empty());
    }
    BooleanOperationResult none =
        parasolid::extrudeWithBoolean({}, planeAt(0), BooleanMode::none, nullptr, false, 1, 0);
    EXPECT_FALSE(none.error);
    EXPECT_TRUE(none.newBodies.empty());
    int n = 0, *bodies = nullptr;
    PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &bodies);
    PK_MEMORY_free(bodies);
    EXPECT_EQ(n, 0);
}

TEST_F(ExtrudeTest, ContoursThatMakeNoSheetAreLeftOutAndOnlyAllFailingIsAnError) {
    // The empty contour comes first, so a loop that stopped at the first failure would give no
    // body at all.
    const std::vector<Contour> mixed{Contour{}, rectangle(0, 0, 0.01, 0.01)};
    auto some = parasolid::extrudeWithBoolean(mixed, planeAt(0), BooleanMode::none, nullptr, false, 0.01, 0);
    EXPECT_FALSE(some.error);
    ASSERT_EQ(some.newBodies.size(), 1u);
    EXPECT_NEAR(volume(some.newBodies[0]->bodyTag), 1e-6, 1e-12);
    // Contours were given and not one made a sheet, which is an error. An empty list of contours
    // is not, as the test before shows.
    auto none = parasolid::extrudeWithBoolean({Contour{}}, planeAt(0), BooleanMode::none, nullptr, false, 0.01, 0);
    EXPECT_EQ(none.error, "Modelling operation impossible");
    EXPECT_TRUE(none.newBodies.empty());
}

// New bodies carry the colour attribute itself, not only the default a reader falls back to.
TEST_F(ExtrudeTest, NewExtrudedAndRevolvedBodiesCarryTheDefaultColour) {
    // Saves the colour when it is created and puts it back when the test ends, also when a failed
    // ASSERT leaves early. It has to stand before the assignment, or it would save the test
    // colour.
    struct Restore {
        float4 colour = engine().configuration.bodyDefaultColor;
        ~Restore() { engine().configuration.bodyDefaultColor = colour; }
    } restore;
    engine().configuration.bodyDefaultColor = float4{0.25f, 0.5f, 0.75f, 1};
    // Upright in the plane y = 0: sketch x is world x and sketch y is world z. The revolve needs
    // its axis, here z, to lie in the sketch plane.
    auto plane = std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    const std::vector<Contour> square{rectangle(0.01, 0, 0.02, 0.01)};
    // Three ways to a new body: a plain sweep, a symmetric one with draft, and a half turn. Each
    // has to set the attribute.
    const BooleanOperationResult made[] = {
        parasolid::extrudeWithBoolean(square, planeAt(0), BooleanMode::none, nullptr, false, 0.01, 0),
        parasolid::extrudeWithBoolean(square, planeAt(0), BooleanMode::none, nullptr, true, 0.01, 0.1),
        parasolid::revolveWithBoolean(square, plane, {0, 0, 0}, {0, 0, 1}, M_PI, BooleanMode::none, nullptr)};
    int colourDef = 0;
    ASSERT_EQ(PK_ATTDEF_find("SDL/TYSA_COLOUR_2", &colourDef), 0);
    for (const BooleanOperationResult& result : made) {
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_EQ(result.newBodies.size(), 1u);
        int attrib = 0;
        // Asks the kernel for the attribute, because an element's color() could answer with the
        // default even if nothing was stored. A tag of 0 means that the body has none.
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(result.newBodies[0]->bodyTag, colourDef, &attrib), 0);
        ASSERT_NE(attrib, 0);
        int n = 0;
        double* rgb = nullptr;
        ASSERT_EQ(PKX_ATTRIB_ask_reals(attrib, 0, &n, &rgb), 0);
        // Exact comparison works because quarters and halves lose nothing between float and
        // double. Three numbers are stored, so the alpha value is not among them.
        EXPECT_EQ(std::vector<double>(rgb, rgb + n), (std::vector<double>{0.25, 0.5, 0.75}));
        PK_MEMORY_free(rgb);
    }
}

TEST_F(ExtrudeTest, TwoDisjointContoursGiveTwoBodiesOverlappingOnesOne) {
    const std::vector<Contour> apart{rectangle(0, 0, 0.01, 0.01), rectangle(0.02, 0, 0.03, 0.01)};
    auto two = parasolid::extrudeWithBoolean(apart, planeAt(0), BooleanMode::none, nullptr, false, 0.01, 0);
    EXPECT_EQ(two.newBodies.size(), 2u);
    // These overlap from 0.105 to 0.11 and together cover 0.015 x 0.01, which swept by 0.01 gives
    // 1.5e-6. They start at x = 0.1 to keep clear of the two bodies made above, which still exist.
    const std::vector<Contour> overlapping{rectangle(0.1, 0, 0.11, 0.01), rectangle(0.105, 0, 0.115, 0.01)};
    auto one = parasolid::extrudeWithBoolean(overlapping, planeAt(0), BooleanMode::none, nullptr, false, 0.01, 0);
    ASSERT_EQ(one.newBodies.size(), 1u);
    EXPECT_NEAR(volume(one.newBodies[0]->bodyTag), 1.5e-6, 1e-12);
}

// Contours of several sketches: each solid stands on its own plane and goes along its
// own normal, symmetric about its own plane; a contour without a plane is left out.
TEST_F(ExtrudeTest, EachContourIsSweptFromItsOwnPlane) {
    // A plane at x = 0.1 facing +x: its local x is world y, local y world z.
    auto side = std::make_shared<Workplane>(Workplane::fromAxes({0.1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
    // The planes are matched to the contours by position. With three equal squares only the planes
    // can tell the solids apart.
    const std::vector<Contour> squares{rectangle(0, 0, 0.01, 0.01), rectangle(0, 0, 0.01, 0.01),
                                       rectangle(0, 0, 0.01, 0.01)};
    struct Case {
        const char* what;
        bool symmetric;
        double3 flatCentre, sideCentre;  // of the solids on z = 0.02 and on the side plane
    };
    const Case cases[] = {
        {"one side", false, {0.005, 0.005, 0.0225}, {0.1025, 0.005, 0.005}},
        {"symmetric", true, {0.005, 0.005, 0.02}, {0.1, 0.005, 0.005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = mark();
        // The third contour has a null plane. It is skipped without an error, which leaves two
        // bodies.
        auto r = parasolid::extrudeWithBoolean(squares, {planeAt(0.02), side, nullptr}, BooleanMode::none, nullptr,
                                               c.symmetric, 0.005, 0);
        ASSERT_FALSE(r.error);
        ASSERT_EQ(r.newBodies.size(), 2u);
        for (auto const& body : r.newBodies) {
            double centre[3];
            EXPECT_NEAR(volume(body->bodyTag, centre), c.symmetric ? 1e-6 : 0.5e-6, 1e-12);
            // Tells the solids apart by x, not by their place in the list: one centre lies at
            // 0.005, the other at 0.1 or more. One-sided, each centre is half of 0.005 off its
            // plane, as in 0.02 + 0.0025.
            const double3 expected = centre[0] > 0.05 ? c.sideCentre : c.flatCentre;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], expected[i], 1e-9) << "axis " << i;
        }
        // Clears the two solids away, so the next case starts from an empty partition.
        goBack(start);
    }
}

TEST_F(ExtrudeTest, AutomaticModeOnABoxUnitesCutsOrRefusesAndTheMarkRestoresIt) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.02};
    int boxTag = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &boxTag), 0);
    auto box = std::make_shared<ParasolidBodyElement>(boxTag);
    box->setColor(float3{1, 0, 0});
    // Set after the box has its colour, so going back restores the box together with the colour.
    const int start = mark();
    const std::vector<Contour> square{rectangle(0.005, 0.005, 0.015, 0.015)};
    const double boxVolume = 8e-6;

    // The tool stands on the top face and rises out of the box, so automatic unites. It adds
    // 0.01^3 = 1e-6 to the box, which keeps its tag.
    BooleanOperationResult up =
        parasolid::extrudeWithBoolean(square, planeAt(0.02), BooleanMode::automatic, list({box}), false, 0.01, 0);
    ASSERT_FALSE(up.error) << *up.error;
    ASSERT_EQ(up.modifiedBodies.size(), 1u);
    EXPECT_EQ(up.modifiedBodies[0]->bodyTag, boxTag);
    EXPECT_TRUE(up.newBodies.empty());
    EXPECT_NEAR(volume(boxTag), boxVolume + 1e-6, 1e-12);
    // The change list has to name the box, since whoever draws it relies on that list to know that
    // its shape changed back.
    std::vector<int> modified = goBack(start);
    EXPECT_NE(std::find(modified.begin(), modified.end(), boxTag), modified.end());
    EXPECT_NEAR(volume(boxTag), boxVolume, 1e-12);
    EXPECT_EQ(faceCount(boxTag), 6);

    // Same sketch and mode, but the sweep goes into the box, so automatic cuts a pocket. The
    // pocket adds four walls and a floor to the six faces.
    BooleanOperationResult down =
        parasolid::extrudeWithBoolean(square, planeAt(0.02), BooleanMode::automatic, list({box}), false, -0.01, 0);
    ASSERT_FALSE(down.error) << *down.error;
    ASSERT_EQ(down.modifiedBodies.size(), 1u);
    EXPECT_EQ(down.modifiedBodies[0]->bodyTag, boxTag);
    EXPECT_TRUE(down.newBodies.empty());
    EXPECT_NEAR(volume(boxTag), boxVolume - 1e-6, 1e-12);
    EXPECT_EQ(faceCount(boxTag), 11);  // five pocket faces
    goBack(start);

    const std::vector<Contour> small{rectangle(0.008, 0.008, 0.012, 0.012)};
    // The tool fills z from 0.008 to 0.012 and touches no side of the box, so automatic finds
    // neither a boss nor a pocket. The answer is a refusal, not a hidden hollow in the box.
    BooleanOperationResult inside =
        parasolid::extrudeWithBoolean(small, planeAt(0.008), BooleanMode::automatic, list({box}), false, 0.004, 0);
    EXPECT_EQ(inside.error, "Modelling operation impossible");
    goBack(start);
    EXPECT_NEAR(volume(boxTag), boxVolume, 1e-12);
    EXPECT_EQ(faceCount(boxTag), 6);
    EXPECT_EQ(box->color(), (float3{1, 0, 0}));
}

TEST_F(ExtrudeTest, ABossFlushWithTheSidesLeavesNoSeamsOnThem) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.02};
    int boxTag = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &boxTag), 0);
    auto box = std::make_shared<ParasolidBodyElement>(boxTag);
    // A step along the whole depth, flush with three sides: an L-shaped prism of eight faces.
    const std::vector<Contour> step{rectangle(0, 0, 0.01, 0.02)};
    // The step adds 0.01 x 0.02 x 0.01 = 2e-6 on top of the box.
    BooleanOperationResult r =
        parasolid::extrudeWithBoolean(step, planeAt(0.02), BooleanMode::unite, list({box}), false, 0.01, 0);
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.modifiedBodies.size(), 1u);
    EXPECT_NEAR(volume(boxTag), 8e-6 + 2e-6, 1e-12);
    // Before merging there would be eleven faces: six of the box plus four sides and the top of
    // the step. Three of those sides continue sides of the box, so merging leaves eight.
    EXPECT_EQ(faceCount(boxTag), 8);
}

TEST_F(ExtrudeTest, AutomaticModeKeepsAToolTouchingOnlyAlongAnEdgeAsANewBody) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.02};
    int boxTag = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &boxTag), 0);
    auto box = std::make_shared<ParasolidBodyElement>(boxTag);
    // Beside the top face, rising from it: the two meet along one edge.
    const std::vector<Contour> beside{rectangle(0.02, 0, 0.03, 0.01)};
    // The shared edge lies at x = 0.02 and z = 0.02. Contact along a line gives neither a valid
    // union nor a cut, so the tool is kept as a body of its own and the box stays as it was.
    auto r = parasolid::extrudeWithBoolean(beside, planeAt(0.02), BooleanMode::automatic, list({box}), false, 0.01, 0);
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.newBodies.size(), 1u) << "the new solid must not be lost";
    const int tool = r.newBodies[0]->bodyTag;
    EXPECT_NEAR(volume(tool), 1e-6, 1e-12);
    EXPECT_NEAR(volume(boxTag), 8e-6, 1e-12);
    EXPECT_EQ(faceCount(boxTag), 6);
    int n = 0;
    pkx::Clash* clashes = nullptr;
    // Confirms the setup: the bodies do clash, and as a touch. The solid was therefore not kept
    // merely because the two lay apart.
    ASSERT_EQ(PK_TOPOL_clash(boxTag, 1, &tool, nullptr, nullptr, &n, &clashes), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(clashes[0].type, pkx::clash::touch);
    PK_MEMORY_free(clashes);
}

TEST_F(ExtrudeTest, ExplicitModesAndAToolTouchingNothing) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.02};
    int boxTag = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &boxTag), 0);
    auto box = std::make_shared<ParasolidBodyElement>(boxTag);
    box->setColor(float3{0, 0, 1});
    const int start = mark();
    // Half in, half out of the box.
    const std::vector<Contour> square{rectangle(0.005, 0.005, 0.015, 0.015)};
    // The symmetric sweep fills z from -0.01 to 0.03, right through the box, so the cut takes 0.01
    // x 0.01 x 0.02 = 2e-6. Only the part inside the box counts.
    auto cut = parasolid::extrudeWithBoolean(square, planeAt(0.01), BooleanMode::subtract, list({box}), true, 0.02, 0);
    ASSERT_FALSE(cut.error) << *cut.error;
    EXPECT_TRUE(cut.newBodies.empty()) << "subtract leaves no tools";
    EXPECT_NEAR(volume(boxTag), 8e-6 - 2e-6, 1e-12);
    goBack(start);
    // The tool runs from 0.015 to 0.025 and the box ends at 0.02, so the common part is 0.01 x
    // 0.01 x 0.005 = 0.5e-6. It stays under the tag of the box.
    auto common =
        parasolid::extrudeWithBoolean(square, planeAt(0.015), BooleanMode::intersect, list({box}), false, 0.01, 0);
    ASSERT_FALSE(common.error) << *common.error;
    EXPECT_TRUE(common.newBodies.empty());
    EXPECT_NEAR(volume(boxTag), 0.5e-6, 1e-12);
    goBack(start);
    const std::vector<Contour> far{rectangle(0.1, 0.1, 0.11, 0.11)};
    // With nothing to unite with, the solid becomes a new body and this is no error. It takes the
    // default colour, not the blue of the target it never met.
    auto untouched = parasolid::extrudeWithBoolean(far, planeAt(0), BooleanMode::unite, list({box}), false, 0.01, 0);
    ASSERT_FALSE(untouched.error);
    EXPECT_TRUE(untouched.modifiedBodies.empty());
    ASSERT_EQ(untouched.newBodies.size(), 1u);
    EXPECT_EQ(untouched.newBodies[0]->color(), engine().configuration.bodyDefaultColor.xyz());
    EXPECT_NEAR(volume(boxTag), 8e-6, 1e-12);
}

TEST_F(ExtrudeTest, AToolBridgingTwoTargetsUnitesThemAndDeadTargetsAreSkipped) {
    const double left[3] = {0, 0, 0}, right[3] = {0.03, 0, 0}, far[3] = {1, 0, 0}, size[3] = {0.02, 0.02, 0.02};
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(PKX_BODY_create_box(left, size, &a), 0);
    ASSERT_EQ(PKX_BODY_create_box(right, size, &b), 0);
    ASSERT_EQ(PKX_BODY_create_box(far, size, &c), 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &c), 0);
    // The dead target comes first, so the loop over the targets has to pass it before it reaches
    // the two live boxes.
    auto targets = list({std::make_shared<ParasolidBodyElement>(c), std::make_shared<ParasolidBodyElement>(a),
                         std::make_shared<ParasolidBodyElement>(b)});
    // On top of both boxes, across the gap between them.
    const std::vector<Contour> bridge{rectangle(0.01, 0, 0.04, 0.01)};
    // Both modes must agree here, since the bridge lies on top of the boxes and automatic
    // therefore unites.
    for (BooleanMode mode : {BooleanMode::unite, BooleanMode::automatic}) {
        const int start = mark();
        auto r = parasolid::extrudeWithBoolean(bridge, planeAt(0.02), mode, targets, false, 0.01, 0);
        ASSERT_FALSE(r.error) << *r.error;
        EXPECT_TRUE(r.newBodies.empty());
        ASSERT_EQ(r.modifiedBodies.size(), 1u);
        // The box listed last survives and takes in the other one. The sum is two boxes of 8e-6
        // and the bridge, 0.03 x 0.01 x 0.01 = 3e-6.
        EXPECT_EQ(r.modifiedBodies[0]->bodyTag, b);
        EXPECT_NEAR(volume(b), 2 * 8e-6 + 3e-6, 1e-12);
        EXPECT_FALSE(targets->at(1)->hasValidBody());
        // Brings the consumed box back to life under its old tag. The second mode needs this,
        // because it uses the same target elements again.
        goBack(start);
        EXPECT_NEAR(volume(a), 8e-6, 1e-12);
    }
}

TEST_F(ExtrudeTest, RevolvingARectangleOffsetFromTheAxisGivesARing) {
    // In the plane y = 0 (x across, z up), revolved about the z axis.
    auto plane = std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    // Inner radius 0.01, outer radius 0.02 and height 0.01 give pi x 0.0003 x 0.01, about 9.42e-6
    // for a full turn and half of that for the half turn below.
    const std::vector<Contour> profile{rectangle(0.01, 0, 0.02, 0.01)};
    BooleanOperationResult ring = parasolid::revolveWithBoolean(profile, plane, {0, 0, 0}, {0, 0, 1}, 2 * M_PI,
                                                                BooleanMode::none, nullptr);
    ASSERT_FALSE(ring.error) << *ring.error;
    ASSERT_EQ(ring.newBodies.size(), 1u);
    EXPECT_NEAR(volume(ring.newBodies[0]->bodyTag), M_PI * (0.02 * 0.02 - 0.01 * 0.01) * 0.01, 1e-12);

    BooleanOperationResult half = parasolid::revolveWithBoolean(profile, plane, {0, 0, 0}, {0, 0, 1}, M_PI,
                                                                BooleanMode::none, nullptr);
    ASSERT_EQ(half.newBodies.size(), 1u);
    EXPECT_NEAR(volume(half.newBodies[0]->bodyTag), M_PI * (0.02 * 0.02 - 0.01 * 0.01) * 0.01 / 2, 1e-12);

    // A revolve by no angle behaves like an extrude by no distance: no bodies come out.
    EXPECT_TRUE(parasolid::revolveWithBoolean(profile, plane, {0, 0, 0}, {0, 0, 1}, 0, BooleanMode::none, nullptr)
                    .newBodies.empty());
    // A ring groove cut into the top of a box by the subtract mode.
    const double corner[3] = {-0.03, -0.03, 0}, size[3] = {0.06, 0.06, 0.06};
    int boxTag = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &boxTag), 0);
    auto box = std::make_shared<ParasolidBodyElement>(boxTag);
    // The profile reaches from z = 0.05 to 0.07 and the top of the box lies at 0.06. Standing out
    // above the face avoids two coinciding planes, and the cut is still only 0.01 deep, so it
    // takes the volume of the ring above.
    const std::vector<Contour> groove{rectangle(0.01, 0.05, 0.02, 0.07)};
    BooleanOperationResult cut = parasolid::revolveWithBoolean(groove, plane, {0, 0, 0}, {0, 0, 1}, 2 * M_PI,
                                                               BooleanMode::subtract, list({box}));
    ASSERT_FALSE(cut.error) << *cut.error;
    ASSERT_EQ(cut.modifiedBodies.size(), 1u);
    EXPECT_EQ(cut.modifiedBodies[0]->bodyTag, boxTag);
    EXPECT_TRUE(cut.newBodies.empty());
    EXPECT_NEAR(volume(boxTag), 0.06 * 0.06 * 0.06 - M_PI * (0.02 * 0.02 - 0.01 * 0.01) * 0.01, 1e-12);

    // The rectangle lies on both sides of the axis, so in a half turn its two halves sweep through
    // the same space. Such a solid would cross itself, and the revolve is refused.
    const std::vector<Contour> across{rectangle(-0.01, 0, 0.01, 0.01)};
    BooleanOperationResult through =
        parasolid::revolveWithBoolean(across, plane, {0, 0, 0}, {0, 0, 1}, M_PI, BooleanMode::none, nullptr);
    EXPECT_EQ(through.error, "Modelling operation impossible");
}

}  // namespace
}  // namespace zp
