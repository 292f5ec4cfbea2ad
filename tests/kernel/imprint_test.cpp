// Imprinting curves on a 20 m sheet: the regions the curves enclose, tracking of
// the edges each curve made, tags that survive, curves cut at the border or missing
// the sheet, and a partition mark that undoes it all.
#include "kernel/edit.h"
#include "kernel/units.h"
#include "tests/kernel/kernelfixture.h"

#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <Geom_Line.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

using kerneltest::KernelTest;
constexpr double pi = std::numbers::pi;

// Orphan curves straight in the layer's records, in millimetres.
int orphan(Handle(Geom_Curve) curve) {
    std::lock_guard lock(mk::Session::mutex());
    auto record = std::make_shared<mk::Record>();
    record->kind = mk::Kind::curve;
    record->curve = curve;
    record->tag = mk::Session::get().newTag(mk::Kind::curve, 0);
    mk::Edit edit;
    edit.put(record);
    edit.commit();
    return record->tag;
}

struct Piece {
    int curve;
    PK_INTERVAL_s interval;
};

// A segment from a to b (metres) with its interval in metres.
Piece segment(double ax, double ay, double bx, double by) {
    const double length = std::hypot(bx - ax, by - ay);
    gp_Dir direction = length > 0 ? gp_Dir(bx - ax, by - ay, 0) : gp_Dir(1, 0, 0);
    const int tag = orphan(new Geom_Line(gp_Pnt(ax * 1000, ay * 1000, 0), direction));
    return {tag, {{0, length}}};
}

Piece circle(double cx, double cy, double r) {
    const int tag = orphan(new Geom_Circle(gp_Ax2(gp_Pnt(cx * 1000, cy * 1000, 0), gp_Dir(0, 0, 1)), r * 1000));
    return {tag, {{0, 2 * pi}}};
}

class ImprintTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        pkx::PlaneSf sf;
        int plane = 0;
        ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
        const double box[4] = {-10, 10, -10, 10};
        ASSERT_EQ(PK_SURF_make_sheet_body(plane, box, &sheet), 0);
        ASSERT_EQ(PK_BODY_ask_first_face(sheet, &baseFace), 0);
        outerLoop = tags(PK_BODY_ask_loops, sheet).at(0);
    }

    static std::vector<int> tags(int (*ask)(int, int*, int**), int owner) {
        int n = 0;
        int* out = nullptr;
        EXPECT_EQ(ask(owner, &n, &out), 0);
        std::vector<int> list(out, out + n);
        PK_MEMORY_free(out);
        return list;
    }

    // Imprints and returns the product edges per curve.
    std::vector<std::vector<int>> imprint(std::vector<Piece> const& pieces, int expectedCode = 0) {
        std::vector<int> curves;
        std::vector<PK_INTERVAL_s> intervals;
        for (Piece const& p : pieces) curves.push_back(p.curve), intervals.push_back(p.interval);
        pkx::TrackResults tracking;
        EXPECT_EQ(PK_FACE_imprint_curves_2(baseFace, int(curves.size()), curves.data(), intervals.data(), nullptr,
                                           &tracking),
                  expectedCode);
        std::vector<std::vector<int>> products;
        for (int i = 0; i < tracking.n_track_records; ++i) {
            pkx::TrackRecord const& r = tracking.track_records[i];
            EXPECT_EQ(r.n_original_entities, 1);
            EXPECT_EQ(r.original_entities[0], curves[size_t(i)]);
            EXPECT_EQ(r.original_classes[0], pkx::cls::curve);
            products.emplace_back(r.product_entities, r.product_entities + r.n_product_entities);
        }
        EXPECT_EQ(PK_ENTITY_track_r_f(&tracking), 0);
        return products;
    }

    std::vector<double> faceAreas() {
        std::vector<double> areas;
        for (int face : tags(PK_BODY_ask_faces, sheet)) {
            double amount = 0, mass = 0, cofg[3], periphery = 0;
            EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.99, nullptr, &amount, &mass, cofg, nullptr, &periphery), 0);
            areas.push_back(amount);
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    int sheet = 0;
    int baseFace = 0;
    int outerLoop = 0;
};

TEST_F(ImprintTest, CircleCutsOutADiscAndTracksItsEdge) {
    auto products = imprint({circle(1, 2, 0.5)});
    ASSERT_EQ(products.size(), 1u);
    ASSERT_EQ(products[0].size(), 1u);
    int cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(products[0][0], &cls), 0);
    EXPECT_EQ(cls, pkx::cls::edge);
    auto areas = faceAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], pi * 0.25, 1e-9);
    EXPECT_NEAR(areas[1], 400 - pi * 0.25, 1e-6);
    // The sheet, its outer loop and the face holding it keep their tags.
    EXPECT_EQ(bodies(), std::vector<int>{sheet});
    auto loops = tags(PK_BODY_ask_loops, sheet);
    EXPECT_NE(std::find(loops.begin(), loops.end(), outerLoop), loops.end());
    auto faces = tags(PK_BODY_ask_faces, sheet);
    EXPECT_NE(std::find(faces.begin(), faces.end(), baseFace), faces.end());
}

TEST_F(ImprintTest, RectangleAroundACircleGivesRingAndDisc) {
    auto products = imprint({segment(0, 0, 2, 0), segment(2, 0, 2, 1), segment(2, 1, 0, 1), segment(0, 1, 0, 0),
                             circle(1, 0.5, 0.25)});
    ASSERT_EQ(products.size(), 5u);
    for (auto const& edges : products) EXPECT_EQ(edges.size(), 1u);
    auto areas = faceAreas();
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NEAR(areas[0], pi / 16, 1e-9);
    EXPECT_NEAR(areas[1], 2 - pi / 16, 1e-9);
    EXPECT_NEAR(areas[2], 398, 1e-6);
    // Sheet: outer and the rectangle's hole; ring: outer and the circle's hole; disc: one.
    EXPECT_EQ(tags(PK_BODY_ask_loops, sheet).size(), 5u);
}

TEST_F(ImprintTest, CrossingAndBorderCrossingCurvesAreCut) {
    // Two crossing segments make two pieces each and enclose nothing.
    auto crossing = imprint({segment(-1, 0, 1, 0), segment(0, -1, 0, 1)});
    ASSERT_EQ(crossing.size(), 2u);
    EXPECT_EQ(crossing[0].size(), 2u);
    EXPECT_EQ(crossing[1].size(), 2u);
    EXPECT_EQ(faceAreas().size(), 1u);
    EXPECT_GT(tags(PK_BODY_ask_loops, sheet).size(), 1u);  // they stay in the face as a wire loop

    // A segment from inside to 5 m beyond the border keeps only its part on the sheet,
    // a curve wholly outside makes nothing, and neither is an error.
    auto border = imprint({segment(5, 5, 15, 5), circle(30, 30, 1)});
    ASSERT_EQ(border.size(), 2u);
    ASSERT_EQ(border[0].size(), 1u);
    EXPECT_TRUE(border[1].empty());
    EXPECT_EQ(faceAreas().size(), 1u);
}

TEST_F(ImprintTest, CurvesOffThePlaneCutNothing) {
    // A circle a metre above the sheet, and one slightly below it, beside one in it:
    // only the one in the sheet's plane cuts out a disc.
    const int above = orphan(new Geom_Circle(gp_Ax2(gp_Pnt(3000, 0, 1000), gp_Dir(0, 0, 1)), 1000));
    const int below = orphan(new Geom_Circle(gp_Ax2(gp_Pnt(-3000, 0, -0.01), gp_Dir(0, 0, 1)), 1000));
    auto products = imprint({{above, {{0, 2 * pi}}}, circle(0, 0, 1), {below, {{0, 2 * pi}}}});
    ASSERT_EQ(products.size(), 3u);
    EXPECT_TRUE(products[0].empty());
    EXPECT_TRUE(products[2].empty());
    auto areas = faceAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], pi, 1e-6);
}

TEST_F(ImprintTest, DegenerateAndDuplicateCurvesNeverBreakTheSheet) {
    // A zero-length segment makes nothing; a circle given twice and a tangent line
    // still give one disc.
    Piece disc = circle(0, 0, 1);
    auto products = imprint({segment(3, 3, 3, 3), disc, circle(0, 0, 1), segment(-2, 1, 2, 1)});
    ASSERT_EQ(products.size(), 4u);
    EXPECT_TRUE(products[0].empty());
    auto areas = faceAreas();
    ASSERT_GE(areas.size(), 2u);
    EXPECT_NEAR(areas[0], pi, 1e-6);
    EXPECT_NEAR(std::accumulate(areas.begin(), areas.end(), 0.0), 400, 1e-6);
}

TEST_F(ImprintTest, SplitBoundaryEdgePassesItsAttributeToEveryPiece) {
    int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "GEOMETRY_ZEPHAN_ID1";
    rec.n_owner_types = 2;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    int def = 0;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &def), 0);
    auto boundary = tags(PK_BODY_ask_edges, sheet);
    ASSERT_EQ(boundary.size(), 4u);
    for (int edge : boundary) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(edge, def, &attrib), 0);
    }
    // A line across the whole sheet cuts two boundary edges in two.
    imprint({segment(-12, 1, 12, 1)});
    EXPECT_EQ(faceAreas().size(), 2u);
    auto after = tags(PK_BODY_ask_edges, sheet);
    ASSERT_EQ(after.size(), 7u);
    for (int edge : boundary) EXPECT_NE(std::find(after.begin(), after.end(), edge), after.end());
    int carrying = 0;
    for (int edge : after) {
        int attrib = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(edge, def, &attrib), 0);
        carrying += attrib != 0;
    }
    EXPECT_EQ(carrying, 6);  // every boundary piece, not the imprinted line
}

// Self-crossing curves are cut into pieces before they reach the kernel; one that
// comes anyway is kept whole and its loop is left out, the sheet stays sound.
TEST_F(ImprintTest, SelfCrossingCurveNeverBreaksTheSheet) {
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(4000, 2000, 0);
    poles(3) = gp_Pnt(-2000, 2000, 0);
    poles(4) = gp_Pnt(2000, 0, 0);
    const int loop = orphan(new Geom_BezierCurve(poles));
    auto products = imprint({{loop, {{0, 1}}}});
    ASSERT_EQ(products.size(), 1u);
    auto areas = faceAreas();
    EXPECT_NEAR(std::accumulate(areas.begin(), areas.end(), 0.0), 400, 1e-6);
}

TEST_F(ImprintTest, BadArgumentsChangeNothing) {
    Piece c = circle(0, 0, 1);
    pkx::TrackResults tracking;
    EXPECT_NE(PK_FACE_imprint_curves_2(sheet, 1, &c.curve, &c.interval, nullptr, &tracking), 0);  // not a face
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_NE(PK_FACE_imprint_curves_2(baseFace, 1, &baseFace, nullptr, nullptr, &tracking), 0);  // not a curve
    EXPECT_EQ(faceAreas().size(), 1u);
    // No curves: nothing to do.
    EXPECT_EQ(PK_FACE_imprint_curves_2(baseFace, 0, nullptr, nullptr, nullptr, &tracking), 0);
    EXPECT_EQ(PK_ENTITY_track_r_f(&tracking), 0);
    EXPECT_EQ(PK_ENTITY_track_r_f(nullptr), 0);
}

TEST_F(ImprintTest, GoingBackToAMarkUndoesTheImprint) {
    int mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark_2(partition, nullptr, &mark), 0);
    imprint({circle(0, 0, 1), segment(-3, -3, 3, 3)});
    EXPECT_GT(faceAreas().size(), 1u);
    pkx::PmarkGotoResults changes;
    ASSERT_EQ(PK_PMARK_goto_2(mark, nullptr, &changes), 0);
    for (int* list : {changes.new_entities, changes.modified, changes.deleted}) PK_MEMORY_free(list);
    EXPECT_EQ(tags(PK_BODY_ask_faces, sheet), std::vector<int>{baseFace});
    EXPECT_EQ(tags(PK_BODY_ask_loops, sheet), std::vector<int>{outerLoop});
}

}  // namespace
