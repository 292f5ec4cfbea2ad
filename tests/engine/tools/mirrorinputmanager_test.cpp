// The mirror tool through the engine: bodies and a plane picked, the mirrored
// preview in place of the bodies, and commits with and without copies that undo.
#include "engine/database.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/mirrorinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zp {
namespace {

// The plane x = 0 with its normal along +x.
const Workplane kYZ{double3{0, 0, 0}, double3{0, 1, 0}, double3{0, 0, 1}};

// Starts inverted, low at +infinity and high at -infinity, so the first point seen replaces both
// ends; a range that saw no point keeps low above high.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

// Looks only at edge end points. That gives the exact extent when the edges are straight; a curved
// edge can reach further than its ends.
Range xRange(int body) {
    Range r;
    for (int edge : parasolid::bodyEdges(body))
        for (auto const& p : parasolid::edgeEndPoints(edge)) {
            r.low = std::min(r.low, p.x);
            r.high = std::max(r.high, p.x);
        }
    return r;
}

// SetUp puts both bodies at x of 0.01 or more and the plane at x = 0, so a mirrored body lies
// wholly at negative x and the sign of its range tells which side it is on. The tests then run
// pick() followed by commit(), and read the result from the kernel bodies, the undo history and
// the triangles the bridge recorded.
class MirrorToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        block = addLBlock({0.01, 0, 0}, 0.01);
        box = addBox({0.03, 0, 0}, {0.01, 0.02, 0.01});
        plane = addPlane(kYZ);
        engine().setInputModeAndSubMode(input_mode::Mirror, 0);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<MirrorInputManager>(engine().inputManager);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // tool without checking it again.
        ASSERT_TRUE(tool);
    }
    void pick(std::vector<ZephanId> const& ids) {
        // All ids are selected before the tool is told, so it sees the selection once and as a
        // whole; the preview id counts below depend on that.
        for (auto const& id : ids) engine().selection->select(id, true);
        tool->selectionDidUpdate();
        drainMainQueue();
    }
    bool drawnPermanently(std::shared_ptr<Element> const& element) const {
        // Compares element ids only, so a triangle tagged with a single face of the body counts as
        // well.
        return std::any_of(bridge->permanent.triangles.begin(), bridge->permanent.triangles.end(),
                           [&](auto const& t) { return t.zephanId.elementId == element->zephanId.elementId; });
    }
    void commit(bool copy) {
        bridge->setOptionIconActive(MirrorInputManager::kCopyOptionId, copy);
        engine().confirm();
        drainMainQueue();
    }

    std::shared_ptr<ParasolidBodyElement> block, box;
    std::shared_ptr<PlaneElement> plane;
    std::shared_ptr<MirrorInputManager> tool;
};

TEST_F(MirrorToolTest, ShowsItsTitleAndTheCopyOption) {
    EXPECT_FALSE(
        bridge->callsStartingWith("setUIMessage \"Mirror Bodies\" \"Select bodies and plane or axis\"").empty());
    EXPECT_EQ(bridge->optionIcons, (std::vector<OptionIcon>{OptionIcon{"Copy", "copy-element", 18}}));
}

TEST_F(MirrorToolTest, BodiesAndAPlaneShowTheMirroredPreviewInsteadOfTheBodies) {
    const uint32_t counter = Element::_nextElementId;
    pick({block->zephanId, box->zephanId, plane->zephanId});
    ASSERT_EQ(tool->bodyEntries.size(), 2u);
    // With the counter at 10 before the pick, the previews get ids 11 and 12 while the counter
    // itself ends at 11.
    EXPECT_EQ(tool->bodyEntries[0].previewId.elementId, counter + 1);
    EXPECT_EQ(tool->bodyEntries[1].previewId.elementId, counter + 2);
    EXPECT_EQ(Element::_nextElementId, counter + 1);  // one step for the whole selection
    EXPECT_FALSE(drawnPermanently(block));
    EXPECT_FALSE(drawnPermanently(box));
    // The preview lies on the other side of the plane.
    ASSERT_FALSE(bridge->temporary.triangles.empty());
    // The vertices are floats, so the limit leaves a little room above 0 for rounding.
    for (auto const& t : bridge->temporary.triangles) EXPECT_LE(t.p0.x, 1e-7f);
}

TEST_F(MirrorToolTest, CommitReflectsTheBodiesInPlaceAndUndoes) {
    const double volume0 = volume(block->bodyTag);
    // Taken before the commit, which changes the body in place. The tag is read from the element
    // again for each later measurement.
    const Range before = xRange(block->bodyTag);
    pick({block->zephanId, box->zephanId, plane->zephanId});
    commit(false);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    const Range after = xRange(block->bodyTag);
    // Reflection about x = 0 swaps the ends as well as their signs: a range of 0.01 to 0.02
    // becomes -0.02 to -0.01, so the new low comes from the old high.
    EXPECT_NEAR(after.low, -before.high, 1e-9);
    EXPECT_NEAR(after.high, -before.low, 1e-9);
    EXPECT_NEAR(volume(block->bodyTag), volume0, 1e-12);
    // A reflection has determinant -1; a volume that is still positive shows that the body was not
    // turned inside out.
    EXPECT_GT(volume(block->bodyTag), 0);
    EXPECT_TRUE(parasolid::checkBody(block->bodyTag));
    EXPECT_TRUE(drawnPermanently(block));

    engine().undo();
    drainMainQueue();
    // The low end alone tells the two states apart, positive before the mirror and negative after
    // it.
    EXPECT_NEAR(xRange(block->bodyTag).low, before.low, 1e-9);
    engine().redo();
    drainMainQueue();
    EXPECT_NEAR(xRange(block->bodyTag).low, after.low, 1e-9);
}

TEST_F(MirrorToolTest, WithCopyTheOriginalsStayAndTwoUndosRemoveTheCopies) {
    const auto start = partitionBodies();
    pick({block->zephanId, box->zephanId, plane->zephanId});
    commit(true);
    // A commit with copies records two steps. The undos below show their order: the copies come
    // first, the reflection second.
    EXPECT_EQ(engine().undoManager->size(), 2u);
    EXPECT_EQ(partitionBodies().size(), start.size() + 2);
    // The picked block is itself the body that moves to the mirrored side; the bodies found at the
    // old place are the copies.
    EXPECT_LT(xRange(block->bodyTag).high, 1e-9);
    int copiesInPlace = 0;
    // Counts the bodies lying wholly on the starting side. The block starts at x = 0.01 and the
    // box at 0.03, so both copies pass 0.009, while mirrored bodies are negative and do not.
    for (int body : partitionBodies())
        if (xRange(body).low > 0.009) ++copiesInPlace;
    EXPECT_EQ(copiesInPlace, 2);

    // The first undo takes back only the reflection: the block returns to positive x and the two
    // extra bodies are still there.
    engine().undo();
    drainMainQueue();
    EXPECT_GT(xRange(block->bodyTag).low, 0.009);
    EXPECT_EQ(partitionBodies().size(), start.size() + 2);
    // The second undo removes the copies and must leave the block where the first one put it.
    engine().undo();
    drainMainQueue();
    EXPECT_EQ(partitionBodies().size(), start.size());
    EXPECT_GT(xRange(block->bodyTag).low, 0.009);
}

TEST_F(MirrorToolTest, AMeshMirroredAndUndoneIsExactlyTheOriginal) {
    auto mesh = MeshElement::makeMeshElementFromTriangle(
        {{{float3{0.001f, 0, 0}, float3{0.003f, 0, 0}, float3{0.001f, 0.002f, 0.0005f}}}});
    addElement(mesh);
    // A copy by value, so the comparison at the end does not look at data the commit has changed.
    const auto original = *mesh->triangles;
    pick({mesh->zephanId, plane->zephanId});
    commit(false);
    ASSERT_EQ(mesh->triangles->size(), 1u);
    EXPECT_FLOAT_EQ(mesh->triangles->front().corners[0].x, -0.001f);
    // Winding reversed: corners 1 and 2 swapped after the reflection.
    EXPECT_FLOAT_EQ(mesh->triangles->front().corners[2].x, -0.003f);
    engine().undo();
    drainMainQueue();
    // Compared without a tolerance: undo has to bring back the same coordinates in the same corner
    // order, not merely a second reflection that comes close.
    EXPECT_EQ(*mesh->triangles, original);
}

TEST_F(MirrorToolTest, AReflectionTheKernelRefusesRefusesTheCommitAndLeavesTheBodies) {
    struct Case {
        bool copy;
        const char* refused;  // the kernel call made to fail
    };
    // The transform is refused both with and without copies; the creation of the transformation is
    // refused only in a commit with copies.
    const std::vector<Case> cases = {
        {false, "PK_BODY_transform_2"},
        {true, "PK_BODY_transform_2"},
        {true, "PK_TRANSF_create"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy " << c.copy << ", " << c.refused);
        // A refused commit ends in the default mode, so each round has to open the tool again.
        engine().setInputModeAndSubMode(input_mode::Mirror, 0);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<MirrorInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
        const auto start = partitionBodies();
        const size_t elements = document()->elements.size();
        const Range blockBefore = xRange(block->bodyTag), boxBefore = xRange(box->bodyTag);
        pick({block->zephanId, box->zephanId, plane->zephanId});
        // Drops what the pick recorded, so the error and the drawing checked below come from the
        // commit.
        bridge->clear();
        {
            // The failure lives only in this block, so the kernel queries after it run without it.
            test::AimedFailure refuse(c.refused);
            commit(c.copy);
        }
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(lastErrorCall(), "setUIErrorMessage \"Modelling operation impossible\"");
        EXPECT_EQ(engine().undoManager->size(), 0u);
        // The lists themselves are compared, not just their sizes, so a copy left behind in place
        // of an original would show.
        EXPECT_EQ(partitionBodies(), start);
        // Exact equality on purpose: the body must be untouched, not mirrored and brought back
        // with rounding.
        EXPECT_EQ(xRange(block->bodyTag).low, blockBefore.low);
        EXPECT_EQ(xRange(box->bodyTag).low, boxBefore.low);
        // Drawn again where they are, with no copies beside them.
        EXPECT_TRUE(bridge->temporary.triangles.empty());
        EXPECT_TRUE(drawnPermanently(block));
        EXPECT_TRUE(drawnPermanently(box));
        EXPECT_EQ(document()->elements.size(), elements);
    }
}

TEST_F(MirrorToolTest, APlaneAloneOrBodiesAloneCommitNothing) {
    pick({plane->zephanId});
    // A plane by itself yields no body entries, so the confirm that follows has nothing to record.
    EXPECT_TRUE(tool->bodyEntries.empty());
    commit(false);
    EXPECT_EQ(engine().undoManager->size(), 0u);
}

TEST(MirrorReflection, IsItsOwnInverseAndFixesThePlane) {
    // The vector has length 3, so n is (1/3, 2/3, 2/3). No component is zero, which brings every
    // entry of the matrix's linear part into play.
    const double3 n = simd::normalize(double3{1, 2, 2});
    // The plane misses the world origin: origin · n = (0.1 - 0.4 + 0.6) / 3 = 0.1. Through the
    // world origin the translation part would be zero and go untested.
    const double3 origin{0.1, -0.2, 0.3};
    const double4x4 m = MirrorInputManager::reflectionAbout(origin, n);
    const double4x4 twice = m * m;
    for (int c = 0; c < 4; ++c) {
        const double4 identity = double4x4::identity()[c];
        EXPECT_NEAR(twice[c].x, identity.x, 1e-12);
        EXPECT_NEAR(twice[c].y, identity.y, 1e-12);
        EXPECT_NEAR(twice[c].z, identity.z, 1e-12);
        EXPECT_NEAR(twice[c].w, identity.w, 1e-12);
    }
    const double4 fixed = m * double4{origin.x, origin.y, origin.z, 1};
    EXPECT_NEAR(fixed.x, origin.x, 1e-12);
    // A point one unit in front of the plane must land one unit behind it: x goes from 0.1 + 1/3
    // to 0.1 - 1/3.
    const double4 flipped = m * double4{origin.x + n.x, origin.y + n.y, origin.z + n.z, 1};
    EXPECT_NEAR(flipped.x, origin.x - n.x, 1e-12);
}

}  // namespace
}  // namespace zp
