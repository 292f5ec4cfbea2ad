// Where the sketch tool draws: a click on a body face moves a sketch with nothing in
// it onto that face, and a sketch the tool made and left empty is not kept.
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/engine/sketch/sketchtooltesting.h"

#include <algorithm>
#include <cmath>

using namespace zp;
using namespace zp::test;

namespace {

class SketchPlacement : public SketchToolFixture {
protected:
    void SetUp() override {
        SketchToolFixture::SetUp();
        engine().kernel = std::make_shared<KernelServices>();
    }
    // A 20 x 10 x 5 mm block standing on the ground, drawn so that it can be picked.
    std::shared_ptr<ParasolidBodyElement> addBlock() {
        double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.01, 0.005};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        auto element = std::make_shared<ParasolidBodyElement>(body);
        element->visibility = Element::Visible;
        element->generateVertexBuffers(false);
        document()->append(element);
        return element;
    }
    std::vector<std::shared_ptr<SketchElement>> sketchesInDocument() {
        std::vector<std::shared_ptr<SketchElement>> found;
        for (auto const& e : document()->elements)
            if (auto s = std::dynamic_pointer_cast<SketchElement>(e)) found.push_back(s);
        return found;
    }
    void leave() {
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }
};

TEST_F(SketchPlacement, AClickOnATopFaceMovesTheUntouchedSketchOntoIt) {
    addBlock();
    for (InputSubmode code : {input_submode::Default, InputSubmode(4)}) {
        SCOPED_TRACE(code);
        open(code);
        ASSERT_EQ(sketch()->workplane->origin.z, 0.0) << "opened on the ground";
        const std::size_t steps = history().size();
        click(0.01, 0.005);
        settle();
        ASSERT_TRUE(tool());
        EXPECT_EQ(engine().inputSubMode, code) << "the chosen shape stays chosen";
        EXPECT_NE(tool()->faceTag, 0);
        EXPECT_NEAR(sketch()->workplane->origin.z, 0.005, 1e-9);
        EXPECT_EQ(sketch()->geometries.size(), 4u) << "the face's boundary";
        EXPECT_TRUE(engine().selection->empty());
        // The ground sketch left no row and no step behind; the face's sketch is one step.
        EXPECT_EQ(sketchesInDocument(), (std::vector<std::shared_ptr<SketchElement>>{sketch()}));
        EXPECT_EQ(history().size(), steps);
        leave();
        // The face sketch holds the boundary: it stays for the next tool.
        ASSERT_EQ(sketchesInDocument().size(), 1u);
        const ZephanId faceSketch = sketchesInDocument().front()->zephanId;
        engine().deleteElements(&faceSketch, 1);
        settle();
    }
}

TEST_F(SketchPlacement, ClicksThatDrawStayOnTheSketchPlane) {
    addBlock();
    open(4);
    click(0.03, 0.03);  // beside the block: the rectangle starts on the ground
    click(0.01, 0.005); // over the block, but drawing has begun
    settle();
    EXPECT_EQ(sketch()->workplane->origin.z, 0.0);
    EXPECT_EQ(sketch()->geometries.size(), 4u);
    EXPECT_EQ(tool()->faceTag, 0);

    // Something drawn: a click on the block's face now only draws.
    click(0.01, 0.005);
    settle();
    EXPECT_EQ(sketch()->workplane->origin.z, 0.0);
}

TEST_F(SketchPlacement, AFaceBehindTheSketchPlaneDoesNotTakeTheClick) {
    auto plane = std::make_shared<PlaneElement>(Workplane::fromOriginAndNormal({0, 0, 0.02}, {0, 0, 1}));
    document()->append(plane);
    addBlock();
    engine().selection->select(plane->zephanId, false);
    open(14);
    ASSERT_NEAR(sketch()->workplane->origin.z, 0.02, 1e-12);
    auto s = sketch();
    click(0.01, 0.005);
    settle();
    EXPECT_EQ(sketch(), s);
}

TEST_F(SketchPlacement, ASketchLeftEmptyIsNotKept) {
    auto block = addBlock();
    open(4);
    auto made = sketch();
    leave();
    EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{block}));
    EXPECT_EQ(history().size(), 0u) << "making it is no step either";
    engine().undo();
    settle();
    EXPECT_EQ(document()->elements.size(), 1u);

    // Drawn in, it stays; a sketch that was there before stays even when empty.
    open(4);
    click(0.03, 0.03);
    click(0.04, 0.04);
    settle();
    auto drawn = sketch();
    leave();
    EXPECT_EQ(sketchesInDocument(), (std::vector<std::shared_ptr<SketchElement>>{drawn}));
    engine().selection->select(drawn->zephanId, false);
    open(14);
    engine().undo();
    settle();
    ASSERT_TRUE(drawn->geometries.empty());
    leave();
    EXPECT_EQ(sketchesInDocument(), (std::vector<std::shared_ptr<SketchElement>>{drawn}));
}

TEST_F(SketchPlacement, APlaneHiddenForASketchLeftEmptyShowsAgain) {
    auto plane = std::make_shared<PlaneElement>(Workplane::fromOriginAndNormal({0, 0, 0.02}, {0, 1, 0}));
    plane->visibility = Element::Visible;
    document()->append(plane);
    engine().selection->select(plane->zephanId, false);
    open(14);
    EXPECT_FALSE(plane->isVisible());
    leave();
    EXPECT_TRUE(plane->isVisible());
    EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{plane}));
}

TEST_F(SketchPlacement, AnEmptySketchHandedToProjectionIsKept) {
    addBlock();
    open(14);
    auto s = sketch();
    engine().setInputModeAndSubMode(input_mode::ProjectOnPlane, 14);
    settle();
    EXPECT_EQ(sketchesInDocument(), (std::vector<std::shared_ptr<SketchElement>>{s}));
}

}  // namespace

namespace {

// A click on a face no sketch can lie on is refused: it says so and ends the tool, and
// the sketch the tool opened leaves no row and no step behind.
TEST_F(SketchPlacement, AClickOnACurvedFaceStartsNoSketch) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, hole[3] = {0.05, 0.04, 0.02};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &body), 0);
    auto plate = std::make_shared<ParasolidBodyElement>(body);
    plate->visibility = Element::Visible;
    plate->generateVertexBuffers(false);
    document()->append(plate);
    for (InputSubmode code : {input_submode::Default, InputSubmode(3)}) {
        SCOPED_TRACE(code);
        const std::size_t steps = history().size();
        open(code);
        ASSERT_EQ(sketchesInDocument().size(), 1u);
        // From inside the hole onto its wall.
        engine().pointerClick(TouchEvent::Source::Pointer, {0.05f, 0.04f, 0.005f}, {1, 0, 0}, 0, kTolerance);
        settle();
        EXPECT_EQ(toolBridge->errorMessage, "Face not planar");
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{plate})) << "a sketch is left";
        EXPECT_EQ(history().size(), steps) << "an undo step is left";
    }
}

}  // namespace
