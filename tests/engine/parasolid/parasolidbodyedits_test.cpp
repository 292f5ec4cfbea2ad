// Edits of a body element: fillets and chamfers with their texts, blend chains and
// blend edits, hollowing, face taper, face offset and deletion, sections into front and
// back pieces, and the partition left at its mark by every refusal.
#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/localstatus.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidfaceedits.h"
#include "engine/parasolid/parasolidsection.h"
#include "engine/parasolid/parasolidsheets.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace zp {
namespace {

constexpr double kPi = std::numbers::pi;
// The volume of the box made in SetUp, 0.0004 cubic metres. The sizes are repeated there and must
// change together.
constexpr double kBox = 0.1 * 0.08 * 0.05;

// Holds one box element in a document. Tests find its faces by position, since the order of the
// kernel's lists is not relied on, and turn tags into the ids that the edits take.
class BodyEditTest : public test::KernelEngineFixture {
protected:
    // A 100 x 80 x 50 mm box element in the document.
    void SetUp() override {
        KernelEngineFixture::SetUp();
        const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.05};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        block = std::make_shared<ParasolidBodyElement>(body);
        engine().database->perform([&](std::shared_ptr<Database> const& document) { document->insert(block, 0); });
    }
    // Read from the element on each call, so the helpers follow it if an edit changes its body
    // tag.
    int tag() const { return block->bodyTag; }
    std::vector<int> faces() const { return list(PK_BODY_ask_faces, tag()); }
    static std::vector<int> list(int (*ask)(int, int*, int**), int of) {
        int n = 0, *tags = nullptr;
        EXPECT_EQ(ask(of, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    // For a body the amount is its volume, which the tests compare with kBox. For a face the
    // callers here only want the centre.
    static double amount(int topol, double3* centre = nullptr) {
        double v = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
        if (centre) *centre = {c[0], c[1], c[2]};
        return v;
    }
    // Picks the face whose centre lies nearest the point, so the point need not be exact. On the
    // box, {0, 0.04, 0.025} is the centre of the side x = 0 and {0.05, 0.04, 0.05} that of the
    // top. Zero means the body has no faces.
    int faceNear(double3 p) const {
        int best = 0;
        double bestDistance = 1e9;
        for (int f : faces()) {
            double3 c;
            amount(f, &c);
            if (length(c - p) < bestDistance) bestDistance = length(c - p), best = f;
        }
        return best;
    }
    // Gives the first edge that bounds both faces, or zero when they do not touch. Two sides of
    // the box share at most one edge, so the answer is unique there.
    static int commonEdge(int a, int b) {
        for (int e : list(PK_FACE_ask_edges, a))
            for (int f : list(PK_FACE_ask_edges, b))
                if (e == f) return e;
        return 0;
    }
    // The edits take ids rather than tags. This one has type 4 and carries the kernel tag in its
    // last field; edgeId does the same with type 3.
    static ZephanId faceId(int face) { return {4, 0, uint32_t(face)}; }
    static ZephanId edgeId(int edge) { return {3, 0, uint32_t(edge)}; }
    // The vertical edge at x = 0, y = 0 and the bottom edge of the side x = 0.
    int verticalEdge() const { return commonEdge(faceNear({0, 0.04, 0.025}), faceNear({0.05, 0, 0.025})); }
    // Sets a mark in the engine's partition. A test either asks atMark whether anything has
    // changed since, or goes back to the mark to undo an edit.
    static int mark() {
        int pmark = 0;
        EXPECT_EQ(PK_PARTITION_make_pmark_2(Engine::shared().parasolid.partition, nullptr, &pmark), 0);
        return pmark;
    }
    // The flag starts as false, so a question that fails does not pass for an unchanged partition.
    static bool atMark() {
        int pmark = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(Engine::shared().parasolid.partition, &pmark, &at), 0);
        return at;
    }
    // Only the number of faults counts; the list itself is freed unread.
    static bool valid(int body) {
        int n = 0;
        pkx::Fault* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), 0);
        PK_MEMORY_free(faults);
        return n == 0;
    }

    std::shared_ptr<ParasolidBodyElement> block;
};

TEST_F(BodyEditTest, AFilletKeepsEveryOtherFaceAndIsFoundAgainAsAChain) {
    const std::vector<int> before = faces();
    // An edit returns a text when it is refused and nothing when it succeeds, so ASSERT_FALSE
    // means that it worked.
    ASSERT_FALSE(block->blendOrChamferBody({edgeId(verticalEdge())}, false, 0.01, true, true));
    const std::vector<int> after = faces();
    // The six sides and the one new round face.
    ASSERT_EQ(after.size(), 7u);
    for (int f : before) EXPECT_TRUE(std::count(after.begin(), after.end(), f));
    // The new face is the one whose tag was not there before. With seven faces now and six before,
    // the search must find one, so its result can be used at once.
    const int fillet = *std::find_if(after.begin(), after.end(),
                                     [&](int f) { return !std::count(before.begin(), before.end(), f); });
    EXPECT_TRUE(parasolid::isBlendFace(fillet));
    EXPECT_FALSE(parasolid::isBlendFace(before[0]));
    EXPECT_TRUE(parasolid::facesFormOneBlend({fillet}));
    auto chain = parasolid::findBlendFacesChains({fillet});
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->faces, std::vector<int>{fillet});
    EXPECT_NEAR(chain->radius, 0.01, 1e-12);
    // A flat side belongs to no blend, so the search gives no chain at all.
    EXPECT_FALSE(parasolid::findBlendFacesChains({before[0]}));

    // A new radius keeps the blend face's tag; none brings the sharp box back.
    ASSERT_FALSE(block->editBlends({faceId(fillet)}, 0.005));
    // Sorted copies are compared, because only the set of tags has to stay the same, not their
    // order.
    std::vector<int> now = faces(), was = after;
    std::sort(now.begin(), now.end());
    std::sort(was.begin(), was.end());
    EXPECT_EQ(now, was);
    // Rounding a square edge removes the square of the radius less a quarter circle, (1 - pi/4) r²
    // in section. With r = 0.005 over the 0.05 long edge that is about 2.68e-7 cubic metres.
    EXPECT_NEAR(amount(tag()), kBox - (1 - kPi / 4) * 0.005 * 0.005 * 0.05, 1e-12);
    // A radius of zero takes the blend away instead of making a tiny one.
    ASSERT_FALSE(block->editBlends({faceId(fillet)}, 0));
    EXPECT_NEAR(amount(tag()), kBox, 1e-15);
    EXPECT_EQ(faces().size(), 6u);
}

TEST_F(BodyEditTest, RefusedEditsGiveTheirTextAndLeaveThePartitionAtItsMark) {
    // The top edge along x: its faces are 80 and 50 mm wide, too narrow for 60 mm.
    const int side = faceNear({0, 0.04, 0.025}), top = faceNear({0.05, 0.04, 0.05});
    const int edge = commonEdge(top, faceNear({0.05, 0, 0.025}));
    // Two kinds of case share the table. Those with a text are refused by the edit. Those without
    // one ask for too little to matter, or for nothing, and pass silently; they too must leave the
    // box as it was.
    struct Case {
        const char* what;
        std::function<std::optional<std::string>()> edit;
        std::optional<std::string> text;
    } cases[] = {
        {"fillet of 60 mm", [&] { return block->blendOrChamferBody({edgeId(edge)}, false, 0.06, false, false); },
         "Radius too large"},
        {"chamfer of 60 mm", [&] { return block->blendOrChamferBody({edgeId(edge)}, true, 0.06, false, false); },
         "Chamfer too large"},
        {"hollow thicker than the part", [&] { return block->hollowBody({faceId(top)}, 0.06); },
         "Modelling operation impossible"},
        {"deleting a box side", [&] { return block->deleteFaces({faceId(side)}); }, "Modelling operation impossible"},
        {"a fillet below the tolerance", [&] { return block->blendOrChamferBody({edgeId(edge)}, false, 5e-9, false, false); },
         std::nullopt},
        {"a taper below the threshold",
         [&] { return block->faceTaper({faceId(side)}, {edgeId(edge)}, {0, 0, 1}, 5e-12); }, std::nullopt},
        {"an offset below the tolerance", [&] { return block->offsetFaces({faceId(top)}, {0, 0, 1}, 5e-9); },
         std::nullopt},
        {"hollowing with no open face", [&] { return block->hollowBody({}, 0.001); }, std::nullopt},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mark for each case, so that atMark speaks only of the edit that follows.
        mark();
        // EXPECT rather than ASSERT, so one wrong text does not keep the other cases from running.
        EXPECT_EQ(c.edit(), c.text);
        EXPECT_TRUE(atMark());
        EXPECT_NEAR(amount(tag()), kBox, 1e-15);
    }
}

TEST_F(BodyEditTest, HollowTaperAndOffsetGiveTheExpectedVolumes) {
    const int top = faceNear({0.05, 0.04, 0.05}), side = faceNear({0, 0.04, 0.025});
    const int bottomEdge = commonEdge(side, faceNear({0.05, 0.04, 0}));
    const double taper = 5 * kPi / 180;
    // The expected volumes follow from the box. Walls and floor of 1 mm leave a cavity of 98 x 78
    // x 49 mm under the open top. The taper cuts off a wedge 50 mm high, 50 mm times tan 5° (about
    // 4.37 mm) wide at the top and 80 mm long. The offset makes the box 52 mm high.
    struct Case {
        const char* what;
        std::function<std::optional<std::string>()> edit;
        double volume;
    } cases[] = {
        {"hollow with the top open at 1 mm keeps the outer size", [&] { return block->hollowBody({faceId(top)}, 0.001); },
         kBox - 0.098 * 0.078 * 0.049},
        {"taper of a side by 5 degrees about its bottom edge",
         [&] { return block->faceTaper({faceId(side)}, {edgeId(bottomEdge)}, {0, 0, 1}, taper); },
         kBox - 0.5 * 0.05 * 0.05 * std::tan(taper) * 0.08},
        {"the top offset by 2 mm", [&] { return block->offsetFaces({faceId(top)}, {0, 0, 1}, 0.002); },
         0.1 * 0.08 * 0.052},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = mark();
        ASSERT_EQ(c.edit(), std::nullopt);
        EXPECT_NEAR(amount(tag()), c.volume, 1e-11);
        EXPECT_TRUE(valid(tag()));
        // Undoes the edit, so the next case starts from the plain box and the face and edge tags
        // found above are good again.
        engine().parasolid.gotoPmark(start);
    }
}

TEST_F(BodyEditTest, DeletingAFilletFaceHealsTheBoxAndCornerVerticesAreWhereThreeEdgesMeet) {
    const int a = faceNear({0, 0.04, 0.025}), b = faceNear({0.05, 0, 0.025}), c = faceNear({0.05, 0.04, 0});
    // The three edges that meet at the origin, in the order a-b, b-c, a-c; the first is the
    // vertical one that is filleted below.
    const std::vector<int> corner{commonEdge(a, b), commonEdge(b, c), commonEdge(a, c)};
    const std::vector<int> vertices = ParasolidBodyElement::cornerVertices(corner);
    ASSERT_EQ(vertices.size(), 1u);
    // Two of these edges also share the vertex at the origin, but a corner needs three, so none is
    // found.
    EXPECT_EQ(ParasolidBodyElement::cornerVertices({corner[0], corner[1]}), std::vector<int>{});

    const std::vector<int> before = faces();
    ASSERT_FALSE(block->blendOrChamferBody({edgeId(corner[0])}, false, 0.01, false, false));
    int fillet = 0;
    for (int f : faces())
        if (!std::count(before.begin(), before.end(), f)) fillet = f;
    // Removing the round face makes its two neighbours grow together to the sharp edge again, with
    // the volume and face tags they had before the fillet.
    ASSERT_FALSE(block->deleteFaces({faceId(fillet)}));
    EXPECT_NEAR(amount(tag()), kBox, 1e-15);
    std::vector<int> now = faces(), was = before;
    std::sort(now.begin(), now.end());
    std::sort(was.begin(), was.end());
    EXPECT_EQ(now, was);
}

TEST_F(BodyEditTest, AMidPlaneCutsTheBoxIntoAKeptPieceAndANewOneInTheBoxColour) {
    // Set before the cut, so that the new piece can be seen to take it over.
    parasolid::setBodyColorAttributes(tag(), {0.2f, 0.4f, 0.6f});
    // The plane lies at z = 0.02 and its normal points up, so the front piece is 30 mm high and
    // the back piece 20 mm.
    auto workplane = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, 0.02}, {1, 0, 0}, {0, 0, 1}));
    auto sheetTag = parasolid::createPlanarSheetBody(workplane, 1.0, 0);
    ASSERT_TRUE(sheetTag);
    auto sheet = std::make_shared<ParasolidBodyElement>(*sheetTag);
    const SplitBodyResult cut = ParasolidBodyElement::splitBodyWithSheet(block, sheet);
    // gtest evaluates the streamed part only when the check fails, so the error is never read
    // while it is empty.
    ASSERT_FALSE(cut.error) << *cut.error;
    ASSERT_EQ(cut.frontBodies.size(), 1u);
    ASSERT_EQ(cut.backBodies.size(), 1u);
    ASSERT_EQ(cut.newBodies.size(), 1u);
    EXPECT_EQ(cut.frontBodies[0], block) << "the larger piece above keeps the element";
    // The one new body is the lower piece. It is listed both by its side of the sheet and as an
    // element that the caller does not have yet.
    EXPECT_EQ(cut.backBodies[0], cut.newBodies[0]);
    EXPECT_TRUE(cut.newBodies[0]->isVisible());
    EXPECT_EQ(parasolid::getBodyColorAttributes(cut.newBodies[0]->bodyTag), (float3{0.2f, 0.4f, 0.6f}));
    EXPECT_NEAR(amount(cut.newBodies[0]->bodyTag), 0.1 * 0.08 * 0.02, 1e-12);

    // A sheet that misses, and no body at all.
    auto away = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, 5}, {1, 0, 0}, {0, 0, 1}));
    // This sheet lies at z = 5, far above the top of the box at 0.05.
    auto missing = std::make_shared<ParasolidBodyElement>(*parasolid::createPlanarSheetBody(away, 0.01, 0));
    EXPECT_EQ(ParasolidBodyElement::splitBodyWithSheet(block, missing).error, "Modelling operation impossible");
    // Having no body to cut is not an error: the result is simply empty, unlike the text given for
    // a sheet that misses.
    const SplitBodyResult none = ParasolidBodyElement::splitBodyWithSheet(nullptr, sheet);
    EXPECT_FALSE(none.error);
    EXPECT_TRUE(none.frontBodies.empty() && none.backBodies.empty() && none.newBodies.empty());
}

TEST(LocalStatusNames, EveryStatusHasItsNameAndOthersAreNotFound) {
    EXPECT_EQ(parasolid::localStatusName(21450), "PK_local_status_ok_c");
    EXPECT_EQ(parasolid::localStatusName(21451), "PK_local_status_nocheck_c");
    EXPECT_EQ(parasolid::localStatusName(21488), "PK_local_status_self_shadowing_c");
    std::set<std::string> names;
    for (int status = 21450; status <= 21488; ++status) names.insert(parasolid::localStatusName(status));
    // From 21450 to 21488 there are 39 codes, so 39 different names mean that no two codes share
    // one. The fallback is ruled out separately, since a single missing name would still leave 39.
    EXPECT_EQ(names.size(), 39u);
    EXPECT_FALSE(names.count("PK_local_status_not found"));
    // One below and one above the range, to catch a table lookup that is off by one at either end.
    EXPECT_EQ(parasolid::localStatusName(21449), "PK_local_status_not found");
    EXPECT_EQ(parasolid::localStatusName(21489), "PK_local_status_not found");
}

// Three 10 mm rounds at the corner x = y = z = 0: with setback corners the corner is
// opened twice the radius from the vertex and covered with one patch, else the rounds
// meet in the patch OCCT makes, about 1.41 radii from it.
TEST_F(BodyEditTest, SetbackCornersOpenTheCornerAndCoverItWithOnePatch) {
    // Without setback the patch ends where the rounds touch the sides. A ball of radius r in the
    // corner has its centre at (r, r, r) and touches the side z = 0 at (r, r, 0), which is 1.41 r
    // from the vertex. With r = 0.01 the two cases expect 0.0141 and 0.02.
    const struct {
        bool setback;
        double reach;  // of the patch's edge ends from the vertex, in radii
    } cases[] = {{true, 2.0}, {false, std::sqrt(2.0)}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.setback);
        const int start = mark();
        // The faces are looked up again in each round, after the roll back at the end of the one
        // before.
        const int a = faceNear({0, 0.04, 0.025}), b = faceNear({0.05, 0, 0.025}), f = faceNear({0.05, 0.04, 0});
        ASSERT_FALSE(block->blendOrChamferBody({edgeId(commonEdge(a, b)), edgeId(commonEdge(b, f)), edgeId(commonEdge(a, f))},
                                               false, 0.01, c.setback, false));
        EXPECT_TRUE(valid(tag()));
        int type = 0;
        ASSERT_EQ(PK_BODY_ask_type(tag(), &type), 0);
        EXPECT_EQ(type, PK_BODY_type_solid_c);
        // Six sides, three rounds and the one patch.
        EXPECT_EQ(faces().size(), 10u);
        // The patch: the one face on neither a plane nor a cylinder.
        std::vector<int> patches;
        for (int face : faces()) {
            int surf = 0, cls = 0;
            ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
            ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
            // The sides of the box are planes, and a round of constant radius along a straight
            // edge is a cylinder, so only the corner patch is left over.
            if (cls != 4001 && cls != 4002) patches.push_back(face);
        }
        ASSERT_EQ(patches.size(), 1u);
        for (int edge : list(PK_FACE_ask_edges, patches[0])) {
            int curve = 0, cls = 0;
            double ends[2][3];
            bool sense = true;
            ASSERT_EQ(PK_EDGE_ask_geometry(edge, false, &curve, &cls, ends, nullptr, &sense), 0);
            // The corner vertex is the origin, so the length of the point is its distance from the
            // vertex. The two cases lie almost 0.006 apart, far more than the tolerance of 1e-5,
            // so neither can pass for the other.
            for (auto const& p : ends) EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), c.reach * 0.01, 1e-5);
        }
        pkx::PmarkGotoResults back;
        // Goes back through the kernel itself rather than the session object, so the three lists
        // in the result are freed here.
        ASSERT_EQ(PK_PMARK_goto_2(start, nullptr, &back), 0);
        PK_MEMORY_free(back.new_entities);
        PK_MEMORY_free(back.modified);
        PK_MEMORY_free(back.deleted);
    }
}

}  // namespace
}  // namespace zp
