// Sheet bodies for the tools: areas, placement and the inputs that give none.
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/parasolidsheets.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zp {
namespace {

// Restarts the shared Parasolid session around each test, because the engine is one shared object
// and the tests compare entity counts and body lists of its partition. A body left by one test
// would spoil those numbers in the next.
class SheetTest : public ::testing::Test {
protected:
    // gtest calls SetUp after the constructor, so the plane member already exists when the session
    // restarts.
    void SetUp() override { Engine::shared().parasolid.restart(); }
    void TearDown() override { Engine::shared().parasolid.restart(); }
    // The plane z = 0.5 with a tilted x axis.
    std::shared_ptr<Workplane> plane = std::make_shared<Workplane>(
        Workplane::fromOriginXAxisAndNormal({0, 0, 0.5}, {M_SQRT1_2, M_SQRT1_2, 0}, {0, 0, 1}));
    // Measures a body or a single face by its kernel tag. The amount is an area for sheets and
    // faces but a volume for a solid, which the plate check relies on. The centre of gravity is
    // copied out only when the caller passes an array of three doubles.
    static double area(int body, double* centre = nullptr) {
        double a = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &a, nullptr, c, nullptr, nullptr), 0);
        if (centre) std::copy(c, c + 3, centre);
        return a;
    }
    static int type(int body) {
        int t = 0;
        EXPECT_EQ(PK_BODY_ask_type(body, &t), 0);
        return t;
    }
    // Taken before and after calls that must fail: an equal count shows that a rejected input left
    // no half-made entity in the partition.
    static int entityCount() {
        int n = 0;
        EXPECT_EQ(PKX_PARTITION_ask_n_entities(Engine::shared().parasolid.partition, &n), 0);
        return n;
    }
};

TEST_F(SheetTest, PlanarSheetsAreSquaresOnThePlane) {
    struct Case {
        double halfSize, extension, area;
    };
    // The side is twice the absolute half size plus twice the extension: half size 1 with
    // extension 0.5 gives side 3 and area 9. The sign of the half size makes no difference, and a
    // negative extension counts as none, so 0.25 with -3 stays a square of side 0.5 and area 0.25.
    for (Case c : {Case{1, 0, 4}, Case{-1, 0, 4}, Case{1, 0.5, 9}, Case{0.25, -3, 0.25}}) {
        std::optional<int> sheet = parasolid::createPlanarSheetBody(plane, c.halfSize, c.extension);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
        double centre[3];
        EXPECT_NEAR(area(*sheet, centre), c.area, 1e-9);
        // The tilted x axis only turns the square about its middle, so the centre must stay at the
        // origin of the plane, at height 0.5.
        EXPECT_NEAR(centre[0], 0, 1e-12);
        EXPECT_NEAR(centre[1], 0, 1e-12);
        EXPECT_NEAR(centre[2], 0.5, 1e-12);
    }
    // A half size of 5e-9 is too small to give a sheet, and NaN and a null plane are refused as
    // well. The count starts after the good sheets, since those remain in the partition.
    const int before = entityCount();
    EXPECT_FALSE(parasolid::createPlanarSheetBody(plane, 5e-9, 0));
    EXPECT_FALSE(parasolid::createPlanarSheetBody(plane, NAN, 0));
    EXPECT_FALSE(parasolid::createPlanarSheetBody(nullptr, 1, 0));
    EXPECT_EQ(entityCount(), before);
}

// Compares two ways to the same square: the extension argument of the sheet maker, and the
// kernel's own extend applied to the four edges of a smaller sheet. Both turn side 2 into side 3,
// area 9.
TEST_F(SheetTest, ASquareExtendedAcrossItsEdgesIsTheLargerSquare) {
    std::optional<int> grown = parasolid::createPlanarSheetBody(plane, 1, 0.5);
    std::optional<int> square = parasolid::createPlanarSheetBody(plane, 1, 0);
    ASSERT_TRUE(grown && square);
    const std::vector<int> edges = parasolid::bodyEdges(*square);
    pkx::ExtendOptions options;
    options.distance = 0.5;
    PK_TOPOL_local_r_t result;
    // Works on the square in place: its tag is measured again below as the grown body.
    ASSERT_EQ(PK_BODY_extend(*square, int(edges.size()), edges.data(), &options, nullptr, &result), 0);
    EXPECT_EQ(result.status, PK_local_status_ok_c);
    // The result owns kernel memory, so its status is read first and the memory is freed
    // afterwards.
    PK_TOPOL_local_r_f(&result);
    double a[3], b[3];
    EXPECT_NEAR(area(*square, a), area(*grown, b), 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
    // The neighbouring sides meet again at the corners; a rounded or cut corner would have added
    // edges.
    EXPECT_EQ(parasolid::bodyEdges(*square).size(), 4u);
}

TEST_F(SheetTest, AContourWithAHoleBecomesOneFaceAndABadOneLeavesNothing) {
    Contour square;
    const double2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The modulo closes the outline: the last segment runs from corner 3 at (0, 1) back to corner
    // 0.
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    square.addLoop({std::make_shared<Circle2D>(double2{0.5, 0.5}, 0.2)});
    std::optional<int> sheet = parasolid::makeSheetBodyFromContour(square, plane);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
    // The hole of radius 0.2 takes pi times 0.04 off the unit square, leaving about 0.874. A hole
    // that was ignored would give 1.
    EXPECT_NEAR(area(*sheet), 1 - M_PI * 0.04, 1e-9);

    std::optional<parasolid::ProfileSheet> profile = parasolid::makeProfileSheet(square, plane);
    ASSERT_TRUE(profile);
    // The profile names its face beside its sheet; that face must be the only one on the body, so
    // a caller can use either tag for the whole profile.
    EXPECT_EQ(parasolid::bodyFaces(profile->sheet), std::vector<int>{profile->face});
    EXPECT_NEAR(area(profile->face), 1 - M_PI * 0.04, 1e-9);

    const int before = entityCount();
    EXPECT_FALSE(parasolid::makeSheetBodyFromContour(Contour{}, plane));
    Contour open;  // two sides only: a wire that bounds nothing
    open.addCurve(std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0}));
    open.addCurve(std::make_shared<Segment2D>(double2{1, 0}, double2{1, 1}));
    EXPECT_FALSE(parasolid::makeSheetBodyFromContour(open, plane));
    EXPECT_FALSE(parasolid::makeProfileSheet(open, plane));
    EXPECT_EQ(entityCount(), before);
}

// Sweeping makes a sheet whose area is curve length times distance. Only the heading of the
// direction matters: (0, 0, -3) with distance 0.5 gives 2 * 0.5 = 1, where using the vector's own
// length would give 3.
TEST_F(SheetTest, ASketchCurveSweepsIntoASheetAlongTheDirection) {
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{2, 0});
    std::optional<int> sheet = parasolid::createSheetBodyFromElement(segment, plane, {0, 0, -3}, 0.5);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
    double centre[3];
    EXPECT_NEAR(area(*sheet, centre), 1.0, 1e-9);
    EXPECT_NEAR(centre[2], 0.25, 1e-12);  // swept downwards from z = 0.5 by 0.5

    // Zero distance, a direction without length and a null curve all yield no body and leave the
    // entity count alone.
    const int before = entityCount();
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(segment, plane, {0, 0, 1}, 0));
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(segment, plane, {0, 0, 0}, 1));
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(nullptr, plane, {0, 0, 1}, 1));
    EXPECT_EQ(entityCount(), before);
}

// Adds solids whose faces are handed to createSheetBodies as ids. The solids live in the same
// partition as the results, so the tests can check the sources afterwards.
class FaceSheetTest : public SheetTest {
protected:
    static int surfaceClass(int face) {
        int surf = 0, cls = 0;
        EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        EXPECT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        return cls;
    }
    // A face of the body with the given number of loops and surface class.
    static int faceWith(int body, size_t loops, int cls) {
        // Returns the first match in the order of bodyFaces. The plate has two plane faces with
        // three loops, top and bottom, and either serves. Without a match the test is marked as
        // failed but runs on with tag 0.
        for (int face : parasolid::bodyFaces(body))
            if (parasolid::faceLoops(face).size() == loops && surfaceClass(face) == cls) return face;
        ADD_FAILURE() << "no such face";
        return 0;
    }
    // The face is identified by its kernel tag in the topology part of the id; 7 fills the element
    // part.
    static ZephanId faceId(int face) { return {ZephanId::Type::Face, 7, uint32_t(face)}; }
    // A 3 x 2 plate, 0.1 thick, with two round holes of radius 0.2.
    static int plate() {
        // The holes are triples of x, y and radius. They stay 0.6 or more from the outline and 1.0
        // from each other, so no hole touches another boundary.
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
    // A ring torus: its one face closes round both ways and has no boundary to grow across.
    int torus() {
        Contour disc;
        // The disc spans x from 1.5 to 2.5 and is turned about an axis along y, so the tube does
        // not run into itself.
        disc.addCurve(std::make_shared<Circle2D>(double2{2, 0}, 0.5));
        auto ground = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
        std::optional<int> sheet = parasolid::makeSheetBodyFromContour(disc, ground);
        EXPECT_TRUE(sheet);
        pkx::Axis axis;
        axis.axis[0] = 0;
        axis.axis[1] = 1;
        axis.axis[2] = 0;
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        // The full turn changes the sheet into the solid under the same tag, which is why the
        // sheet's tag is returned. The two arrays come from the kernel and are freed here although
        // their contents are not needed.
        EXPECT_EQ(PK_BODY_spin(*sheet, &axis, 2 * std::numbers::pi, true, &n, &lateral, &base, &check), 0);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        return *sheet;
    }
};

TEST_F(FaceSheetTest, FacesBecomeVisibleSheetsWithoutHolesGrownWhenAsked) {
    const int source = plate();
    const int holed = faceWith(source, 3, pkx::cls::plane);
    const int side = faceWith(cylinder(0.5, 2), 1, pkx::cls::cyl);
    // The tags are recorded before any sheet is made, so the check at the end can tell a copied
    // face from one taken off its solid.
    const std::vector<int> sourceFaces = parasolid::bodyFaces(source), sourceEdges = parasolid::bodyEdges(source);
    // A quarter of a cylinder of radius 1 and height 1: grows by the length along its arc too.
    auto quarter = std::make_shared<Arc2D>(double2{0, 0}, 1.0, double2{1, 0}, double2{0, 1});
    std::optional<int> curved = parasolid::createSheetBodyFromElement(quarter, plane, {0, 0, 1}, 1);
    ASSERT_TRUE(curved);
    const int bent = parasolid::bodyFaces(*curved).at(0);
    struct Case {
        const char* what;
        int face;
        bool extend;
        double distance, area;
    };
    // Growth applies at both ends of a dimension. The plate outline goes from 3 x 2 to 3.5 x 2.5,
    // area 8.75. The cylinder side keeps its circumference and only its height grows, from 2 to
    // 2.5. The quarter has free edges all round: arc pi/2 + 0.2 times height 1.2, about 2.125. The
    // cases without extend also pass a distance, which must then have no effect.
    const Case cases[] = {
        {"holes filled, outline kept", holed, false, 0.25, 6},
        {"extension of nothing", holed, true, 0, 6},
        {"outline grown with sharp corners", holed, true, 0.25, 3.5 * 2.5},
        {"cylinder side longer at both ends", side, true, 0.25, 2 * M_PI * 0.5 * 2.5},
        {"cylinder side as it was", side, false, 0.25, 2 * M_PI * 0.5 * 2},
        {"quarter cylinder wider and longer", bent, true, 0.1, (M_PI / 2 + 0.2) * 1.2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheets = parasolid::createSheetBodies({faceId(c.face)}, c.extend, c.distance);
        ASSERT_EQ(sheets->size(), 1u);
        auto const& sheet = sheets->front();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(type(sheet->bodyTag), PK_BODY_type_sheet_c);
        ASSERT_EQ(parasolid::bodyFaces(sheet->bodyTag).size(), 1u);
        // A single loop shows that the holes of the plate face were closed; the source face has
        // three.
        EXPECT_EQ(parasolid::faceLoops(parasolid::bodyFaces(sheet->bodyTag)[0]).size(), 1u);
        EXPECT_NEAR(area(sheet->bodyTag), c.area, 1e-7);
        if (c.face == holed) {  // the sheet faces the way the face did on its solid
            auto was = parasolid::faceInteriorPointAndNormal(holed);
            auto is = parasolid::faceInteriorPointAndNormal(parasolid::bodyFaces(sheet->bodyTag)[0]);
            ASSERT_TRUE(was && is);
            // Both normals have unit length, so a product of 1 means the same direction and -1
            // would mean a flipped sheet.
            EXPECT_NEAR(dot(was->second, is->second), 1, 1e-12);
        }
    }
    // The faces were copied: the plate keeps its shape and every tag.
    EXPECT_EQ(parasolid::bodyFaces(source), sourceFaces);
    EXPECT_EQ(parasolid::bodyEdges(source), sourceEdges);
    EXPECT_EQ(parasolid::faceLoops(holed).size(), 3u);
    // On a solid the measured amount is the volume: thickness 0.1 times the outline less two
    // holes, about 0.575.
    EXPECT_NEAR(area(source), 0.1 * (6 - 2 * M_PI * 0.04), 1e-9);  // the solid's volume
}

TEST_F(FaceSheetTest, TheLoopTypesArePrinted) {
    const int holed = faceWith(plate(), 3, pkx::cls::plane);
    // Capturing starts after the plate is built and is read right after the call, so the text
    // holds what this one call printed.
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    auto sheets = parasolid::createSheetBodies({faceId(holed)}, false, 0);
    const std::string out = diagnostics.text();
    EXPECT_EQ(sheets->size(), 1u);
    // One line is printed for each of the three loops of the face.
    EXPECT_EQ(out, "loopType 5412\nloopType 5413\nloopType 5413\n");
}

TEST_F(FaceSheetTest, TheFirstFaceThatCannotGrowEndsTheWalk) {
    const int ring = parasolid::bodyFaces(torus()).at(0);
    const int holed = faceWith(plate(), 3, pkx::cls::plane);
    // Counted once both solids exist, so the later difference comes from createSheetBodies alone.
    const int before = entityCount();
    EXPECT_TRUE(parasolid::createSheetBodies({faceId(ring), faceId(holed)}, true, 0.1)->empty());
    // The torus's sheet is gone; the plate face's copy was never finished: its holes are still there.
    std::vector<int> left;
    int n = 0;
    int* bodies = nullptr;
    ASSERT_EQ(PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &bodies), 0);
    // The torus and the plate are solids in this same partition; filtering by type leaves only
    // what the failed call left behind.
    for (int i = 0; i < n; ++i)
        if (type(bodies[i]) == PK_BODY_type_sheet_c) left.push_back(bodies[i]);
    PK_MEMORY_free(bodies);
    EXPECT_EQ(entityCount(), before + 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(parasolid::faceLoops(parasolid::bodyFaces(left[0]).at(0)).size(), 3u);

    // Sheets made before the failing face stay in the result.
    auto sheets = parasolid::createSheetBodies({faceId(holed), faceId(ring)}, true, 0.1);
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_NEAR(area(sheets->front()->bodyTag), 3.2 * 2.2, 1e-7);
}

TEST_F(FaceSheetTest, FacesOfMeshMadeBodiesGiveNoSheets) {
    const double corner[3] = {0, 0, 0}, size[3] = {1, 1, 1};
    int mesh = 0;
    ASSERT_EQ(PKX_BODY_create_facet_box(corner, size, &mesh), 0);
    std::vector<ZephanId> ids;
    for (int face : parasolid::bodyFaces(mesh)) ids.push_back(faceId(face));
    int mark = 0;
    // The mark records the state of the partition. Asking for it afterwards also reveals edits to
    // existing entities, which an equal entity count could miss.
    ASSERT_EQ(PK_PARTITION_make_pmark_2(Engine::shared().parasolid.partition, nullptr, &mark), 0);
    auto sheets = parasolid::createSheetBodies(ids, true, 0.5);
    ASSERT_TRUE(sheets);
    EXPECT_TRUE(sheets->empty());
    // Nothing was made or changed since the mark.
    int at = 0;
    bool unchanged = false;
    ASSERT_EQ(PK_PARTITION_ask_pmark(Engine::shared().parasolid.partition, &at, &unchanged), 0);
    EXPECT_EQ(at, mark);
    EXPECT_TRUE(unchanged);
    // An empty list of ids gives an empty list of sheets, not a null pointer.
    EXPECT_TRUE(parasolid::createSheetBodies({}, false, 0)->empty());
}

}  // namespace
}  // namespace zp
