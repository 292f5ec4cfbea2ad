/*
 * Drives the engine's element commands from the outside and checks their effect on the document,
 * the fake kernel, the store log and the calls recorded by the bridge. Some commands act inside
 * the call, while deleting elements waits for the main queue, so the tests drain the queue before
 * they look at such results and after undo and redo. The logs also collect what the setup causes,
 * which is why several tests clear them just before the step they measure. A second fixture covers
 * zooming, where the result is read back from the matrices sent to the view.
 */
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/selection.h"
#include "tests/support/documentfixture.h"

#include <algorithm>
#include <cmath>

using namespace zp;
using zp::test::DocumentFixture;

namespace {

// Keeps document order and skips elements that are not bodies, so comparing two lists checks both
// order and tags.
std::vector<int> bodyTags(Database const& d) {
    std::vector<int> tags;
    for (auto const& e : d.elements)
        if (auto b = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) tags.push_back(b->bodyTag);
    return tags;
}

}  // namespace

class ElementCommands : public DocumentFixture {
protected:
    // A visible body element on a new fake body, in the document.
    std::shared_ptr<ParasolidBodyElement> addBody(int faces) {
        auto b = std::make_shared<ParasolidBodyElement>(kernel->addBody(faces));
        b->visibility = Element::Visible;
        // Fills the drawable from the fake body before it enters the document; the tests rely on
        // one triangle per face.
        b->generateVertexBuffers(false);
        document()->append(b);
        return b;
    }
    std::size_t triangles(Element const& e) { return e.drawable->geometry->stats().meshElementTriangleCount; }
};

TEST_F(ElementCommands, DeleteElementsThenUndoThenRedo) {
    auto a = addBody(1), b = addBody(1), c = addBody(1);
    auto sketch = std::make_shared<SketchElement>();
    document()->append(sketch);
    const std::vector<int> before = bodyTags(*document());

    // Listed out of order, one twice, one unknown.
    const ZephanId ids[] = {c->zephanId, {4, a->zephanId.elementId, 101}, c->zephanId, {6, 999, 0}};
    // Matching goes by element number: the face id with 101 names all of a. Four entries thus come
    // down to two deletions, a and c.
    engine().deleteElements(ids, 4);
    EXPECT_EQ(document()->elements.size(), 4u);  // nothing happens before the main queue runs
    drainMainQueue();
    EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{b, sketch}));
    EXPECT_FALSE(kernel->hasBody(a->bodyTag));
    EXPECT_FALSE(kernel->hasBody(c->bodyTag));

    engine().undo();
    drainMainQueue();
    // The deleted elements return to their old places, a before b and c between b and the sketch,
    // rather than being appended at the end.
    EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{a, b, c, sketch}));
    EXPECT_EQ(bodyTags(*document()), before);
    EXPECT_TRUE(kernel->hasBody(a->bodyTag));  // the same tag again
    EXPECT_TRUE(kernel->hasBody(c->bodyTag));

    engine().redo();
    drainMainQueue();
    EXPECT_EQ(document()->elements, (std::vector<std::shared_ptr<Element>>{b, sketch}));
    EXPECT_FALSE(kernel->hasBody(a->bodyTag));
    EXPECT_EQ(engine().inputMode, 0);
}

TEST_F(ElementCommands, DeleteNothingStillRecordsACommandThatPushes) {
    addBody(1);
    engine().deleteElements(nullptr, 0);
    // Cleared after the request but before the queue runs, so the one counted push comes from the
    // command itself.
    bridge->clear();
    drainMainQueue();
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(bridge->callsStartingWith("beginUpdatingBuffers").size(), 1u);
    EXPECT_EQ(document()->elements.size(), 1u);
}

TEST_F(ElementCommands, RefusedFaceDeletionRollsBackRedrawsAndRecordsNothing) {
    auto first = addBody(3), second = addBody(2);
    // The body that refuses is listed second, so the first may already have lost its face by then.
    // Both the kernel's faces and the triangles have to come back to 3.
    kernel->refusingBodies.insert(second->bodyTag);
    // Fake face tags are the body tag times 100 plus a running number from 1: face 2 of body 7 is
    // 702.
    const int firstFace = first->bodyTag * 100 + 1, secondFace = second->bodyTag * 100 + 1;
    engine().deleteFaces({{4, first->zephanId.elementId, uint32_t(firstFace)},
                          {4, second->zephanId.elementId, uint32_t(secondFace)}});
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage"),
              (std::vector<std::string>{"setUIErrorMessage \"Modelling operation impossible\""}));
    EXPECT_EQ(kernel->bodies[first->bodyTag].faces.size(), 3u);
    EXPECT_EQ(triangles(*first), 3u);  // the drawable matches the kernel again
    drainMainQueue();
    EXPECT_EQ(history().size(), 0u);
}

TEST_F(ElementCommands, FaceDeletionIsUndoableAndWritesTheChangedBody) {
    auto first = addBody(3), second = addBody(2);
    store->log.clear();
    engine().deleteFaces({{4, first->zephanId.elementId, uint32_t(first->bodyTag * 100 + 2)},
                          {4, second->zephanId.elementId, uint32_t(second->bodyTag * 100 + 1)},
                          {4, 0, 77}});  // a face of no body
    // Checked before the queue is drained: the faces go within the call, and the history entry is
    // looked for afterwards.
    EXPECT_EQ(triangles(*first), 2u);
    // One write for each changed body, in the order of the request; face 77 belongs to none and
    // leaves no trace.
    EXPECT_EQ(store->log, (std::vector<std::string>{"update " + first->zephanId.toStorageKey(),
                                                    "update " + second->zephanId.toStorageKey()}));
    drainMainQueue();
    EXPECT_EQ(history().doneCount(), 1u);
    engine().undo();
    drainMainQueue();
    EXPECT_EQ(kernel->bodies[first->bodyTag].faces.size(), 3u);
    EXPECT_EQ(triangles(*first), 3u);
    EXPECT_EQ(triangles(*second), 2u);
    engine().redo();
    drainMainQueue();
    EXPECT_EQ(triangles(*second), 1u);
}

TEST_F(ElementCommands, VisibilityAndRenameCommands) {
    auto a = addBody(1), b = addBody(1);
    // A face or edge id stands for its whole element here, so face 101 hides all of a and the edge
    // id below keeps all of b.
    engine().hide({4, a->zephanId.elementId, 101});
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(bridge->callsStartingWith("endUpdatingBuffers").size(), 1u);
    engine().showAll();
    engine().hideOthers({3, b->zephanId.elementId, 5});
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    bridge->clear();
    engine().renameElement(b->zephanId, "Bracket");
    engine().renameElement({6, 999, 0}, "Nobody");
    EXPECT_EQ(b->name(), "Bracket");
    EXPECT_TRUE(bridge->calls.empty());
    // Hiding, showing and renaming have left no entry, so undo has nothing to take back here.
    EXPECT_EQ(history().size(), 0u);
}

TEST_F(ElementCommands, SketchOnFaceNeedsAPlanarFace) {
    auto b = addBody(2);
    const int planar = b->bodyTag * 100 + 1;
    kernel->planarFaces.insert(planar);
    engine().createSketchOnFace({3, b->zephanId.elementId, uint32_t(planar)});  // an edge: nothing
    EXPECT_TRUE(bridge->calls.empty());
    engine().createSketchOnFace({4, b->zephanId.elementId, uint32_t(planar + 1)});
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage"),
              (std::vector<std::string>{"setUIErrorMessage \"Face not planar\""}));
    engine().createSketchOnFace({4, b->zephanId.elementId, uint32_t(planar)});
    EXPECT_EQ(engine().inputMode, 1);
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{{4, b->zephanId.elementId, uint32_t(planar)}}));
}

// Starts from identity matrices, so clip space equals world space, and from a square view of 1000
// with the left 300 covered. The free area then runs from -1 + 2 * 0.3 = -0.4 to 1 in x, with its
// centre at 0.3.
class ZoomToFit : public ElementCommands {
protected:
    void SetUp() override {
        ElementCommands::SetUp();
        engine().setViewPort({1000, 1000});
        engine().setViewPortSafeOffset({300, 0});
        engine().setProjectionViewModelMatrix(float4x4::identity(), float4x4::identity(), float4x4::identity());
    }
    // The fitted box in clip space under the matrices sent to the view.
    std::optional<BoundingBox> fittedBox() {
        // Uses what the bridge last received, so a fit that was computed but not sent would not
        // count.
        const float4x4 pvm = bridge->lastProjection * bridge->lastView * bridge->lastModel;
        return document()->visibleBoundingBox(pvm);
    }
};

TEST_F(ZoomToFit, CentresTheModelInTheFreeAreaWithAMargin) {
    auto b = std::make_shared<ParasolidBodyElement>(0);
    b->visibility = Element::Visible;
    b->drawable->geometry->append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{-1, -1, -1}, {3, 1, 1}}));
    document()->append(b);
    bridge->clear();
    engine().zoomToFit();
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setProjectionMatrix animated"}));
    auto box = fittedBox();
    ASSERT_TRUE(box);
    EXPECT_NEAR((box->min.x + box->max.x) / 2, 0.3f, 1e-4f);
    EXPECT_NEAR((box->min.y + box->max.y) / 2, 0.0f, 1e-4f);
    // The free width is 0.7 of the view; less the margin of 0.1 that is 0.6, or 1.2 in clip space,
    // which is 2 wide.
    EXPECT_NEAR(box->max.x - box->min.x, 1.2f, 1e-4f);
}

TEST_F(ZoomToFit, APointIsRecentredWithoutScaling) {
    auto b = std::make_shared<ParasolidBodyElement>(0);
    b->visibility = Element::Visible;
    // Two equal vertices give a box of size zero. Dividing the free size by it would fill the
    // matrices with infinities or NaN, which the loop below looks for; the point must still move
    // to the centre.
    b->drawable->geometry->append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{2, 3, 0}, {2, 3, 0}}));
    document()->append(b);
    engine().zoomToFitElement(b->zephanId);
    for (auto const& column : bridge->lastView.columns)
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(column[i]));
    auto box = fittedBox();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->min.x, 0.3f, 1e-4f);
    EXPECT_NEAR(box->min.y, 0.0f, 1e-4f);
}

TEST_F(ZoomToFit, TheFittedBoxLiesInsideTheAreaNoPanelCovers) {
    auto b = std::make_shared<ParasolidBodyElement>(0);
    b->visibility = Element::Visible;
    b->drawable->geometry->append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{-5, -1, -2}, {4, 6, 3}}));
    document()->append(b);
    struct Case {
        float2 viewPort, inset;
    };
    // The cases cover the left alone, the top alone, both at once and neither, on views that are
    // not square.
    for (Case c : {Case{{1000, 800}, {300, 0}}, Case{{1000, 800}, {0, 250}}, Case{{1200, 700}, {220, 140}},
                   Case{{600, 900}, {0, 0}}}) {
        SCOPED_TRACE(std::to_string(c.inset.x) + " " + std::to_string(c.inset.y));
        engine().setViewPort(c.viewPort);
        engine().setViewPortSafeOffset(c.inset);
        engine().zoomToFit();
        auto box = fittedBox();
        ASSERT_TRUE(box);
        // Clip space: x grows to the right, y upwards; the panels take the left and the top.
        const float freeLeft = -1 + 2 * c.inset.x / c.viewPort.x, freeTop = 1 - 2 * c.inset.y / c.viewPort.y;
        EXPECT_GE(box->min.x, freeLeft);
        EXPECT_LE(box->max.x, 1.0f);
        EXPECT_GE(box->min.y, -1.0f);
        EXPECT_LE(box->max.y, freeTop);
        // Centred in the free area, and filling it but for the margin along one side.
        EXPECT_NEAR((box->min.x + box->max.x) / 2, (freeLeft + 1) / 2, 1e-3f);
        EXPECT_NEAR((box->min.y + box->max.y) / 2, (freeTop - 1) / 2, 1e-3f);
        // The longer side fills the smaller free share less the margin. For the view of 1200 by
        // 700 with insets 220 and 140 the shares are 980 / 1200 = 0.817 and 560 / 700 = 0.8, so
        // the fill is 2 * (0.8 - 0.1) = 1.4.
        const float fill = std::max(box->max.x - box->min.x, box->max.y - box->min.y);
        const float freeWidth = (c.viewPort.x - c.inset.x) / c.viewPort.x;
        const float freeHeight = (c.viewPort.y - c.inset.y) / c.viewPort.y;
        EXPECT_NEAR(fill, 2 * (std::min(freeWidth, freeHeight) - 0.1f), 1e-3f);
    }
}

TEST_F(ZoomToFit, NothingVisibleSendsNothing) {
    auto b = addBody(1);
    // The drawable keeps its triangle, so visibility alone is what excludes it.
    b->visibility = Element::Hidden;
    bridge->clear();
    engine().zoomToFit();
    engine().zoomToFitElement({6, 999, 0});
    EXPECT_TRUE(bridge->calls.empty());
}

TEST_F(ElementCommands, OpeningASketchDropsTheOldPreviewAndPushesBothBuffers) {
    auto sketch = std::make_shared<SketchElement>();
    document()->append(sketch);
    auto b = addBody(1);
    // Stands for a preview left by the previous tool, which must be gone before the first push
    // that follows.
    document()->temporaryDrawables->geometry->append(TransparentMeshElementTriangle{});
    bridge->clear();
    engine().elementClickedOnSidebar(sketch->zephanId, 0);
    EXPECT_EQ(engine().inputMode, 1);
    EXPECT_EQ(engine().inputSubMode, 14);
    auto tool = std::dynamic_pointer_cast<SketchInputManager>(engine().inputManager);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->sketch, sketch);
    EXPECT_TRUE(sketch->isVisible());
    EXPECT_TRUE(document()->temporaryDrawables->geometry->transparentMeshElementTriangles->empty());
    // Every preview push from here on, the sketch tool's own included, is without the old preview.
    const auto pushes = bridge->callsStartingWith("temporaryTransparentTriangleVertices");
    ASSERT_FALSE(pushes.empty());
    EXPECT_TRUE(std::all_of(pushes.begin(), pushes.end(),
                            [](std::string const& c) { return c == "temporaryTransparentTriangleVertices 0"; }));
    // The last permanent push shows the body again.
    EXPECT_EQ(bridge->permanent.triangles.size(), 1u);

    // A second click on the sketch being edited changes nothing.
    bridge->clear();
    engine().elementClickedOnSidebar(sketch->zephanId, 0);
    EXPECT_TRUE(bridge->calls.empty());

    // editSketch from a curve id of the sketch takes the same road.
    engine().setInputModeAndSubMode(0, 14);
    // A fresh leftover, added after leaving the sketch, checks the clean-up on this road too.
    document()->temporaryDrawables->geometry->append(MeshSymbolVertex{});
    engine().editSketch({1, sketch->zephanId.elementId, 3});
    EXPECT_EQ(engine().inputMode, 1);
    EXPECT_TRUE(document()->temporaryDrawables->geometry->meshSymbolVertices->empty());
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{{1, sketch->zephanId.elementId, 3}}));
    EXPECT_EQ(bridge->callsStartingWith("activeSketch").back(), "activeSketch " + sketch->zephanId.toStorageKey());
}

TEST_F(ElementCommands, ListClickOnABodySelectsItInTheDefaultTool) {
    auto b = addBody(1);
    engine().elementClickedOnSidebar(b->zephanId, 0);
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{b->zephanId}));
    engine().elementClickedOnSidebar({6, 999, 0}, 0);  // unknown: nothing
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{b->zephanId}));
}

TEST_F(ElementCommands, EngineUndoPushesBothBuffersAtOnce) {
    engine().setInputModeAndSubMode(0, 14);  // the default tool enables undo
    addBody(1);
    bridge->clear();
    // The queue is not drained here, so both pushes have to come from within the undo call.
    engine().undo();
    EXPECT_EQ(bridge->callsStartingWith("beginUpdatingBuffers").size(), 1u);
    EXPECT_EQ(bridge->callsStartingWith("beginUpdatingTemporaryBuffers").size(), 1u);
}

TEST_F(ElementCommands, NewSettingsRedrawEveryElement) {
    addBody(2);
    const int before = kernel->renderCount;
    bridge->clear();
    engine().setConfiguration(ZephanConfiguration{});
    EXPECT_EQ(kernel->renderCount, before + 1);
    EXPECT_EQ(bridge->callsStartingWith("triangleVertices"), (std::vector<std::string>{"triangleVertices 2"}));
}

TEST_F(ElementCommands, ShiftClickInTheListWithAnEmptySelectionIsAPlainClick) {
    auto a = addBody(1), b = addBody(1);
    engine().elementClickedOnSidebar(a->zephanId, 1);
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{a->zephanId}));
    engine().elementClickedOnSidebar(b->zephanId, 1);
    // With something already selected, the same click adds to the selection in place of replacing
    // it.
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{a->zephanId, b->zephanId}));
}

TEST_F(ElementCommands, RotationPivotFollowsThePointerOntoThePlaneAndSketches) {
    engine().setVisibleWorkplane(nullptr);
    drainMainQueue();
    auto hover = [&](float3 origin, float3 direction) {
        engine().pointerMoved(TouchEvent::Source::Pointer, origin, direction, 0, 0.01f);
    };
    hover({0, 0, 1}, {1, 0, 0});  // parallel to the plane: its origin
    EXPECT_EQ(engine().getViewManipulationCenter(), double3(0, 0, 0));
    hover({1, 2, 5}, {0, 0, -1});
    // Going down from (1, 2, 5) the ray meets the plane z = 0 at (1, 2, 0). A pivot found this way
    // leaves the flag set, so it is worked out again on the next request.
    EXPECT_EQ(engine().getViewManipulationCenter(), double3(1, 2, 0));
    EXPECT_TRUE(engine().pivotNeedsUpdate);

    // A sketch whose polylines are single points gives no sketch point.
    auto sketch = std::make_shared<SketchElement>();
    sketch->visibility = Element::Visible;
    sketch->drawable->geometry->append(DrawablePolyline({1, sketch->zephanId.elementId, 1}, {}, 1, 0, {{1, 2, 0}}));
    document()->append(sketch);
    // The single point lies right on the pointer's ray, but a polyline needs two vertices to have
    // a segment to measure.
    EXPECT_FALSE(engine().nearestPointOnAllVisibleSketches());

    // A curve next to the pointer fixes the pivot until the pointer moves again.
    sketch->drawable->geometry->append(
        DrawablePolyline({1, sketch->zephanId.elementId, 2}, {}, 1, 0, {{0, 3, 0.5f}, {2, 3, 0.5f}}));
    // No new hover is needed because the flag is still set. The pointer's ray runs down through
    // (1, 2), and the nearest point of the curve from x = 0 to 2 at y = 3 is (1, 3); finding it
    // clears the flag.
    const double3 pivot = engine().getViewManipulationCenter();
    EXPECT_NEAR(pivot.x, 1, 1e-6);
    EXPECT_NEAR(pivot.y, 3, 1e-6);
    EXPECT_FALSE(engine().pivotNeedsUpdate);
}
