/*
 * Exercises the document's element list together with what must follow it: default names, stored
 * rows, kernel bodies, drawables and undo history. The fixture supplies a document, a store that
 * logs each row change as text, and a kernel that counts its calls, so tests check side effects as
 * well as the list. Undoable commands and undo itself take effect when the main queue is drained,
 * so a test that checks their result drains first. Several tests clear the log after their setup,
 * leaving just the entries of the call being tested.
 */
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/documentfixture.h"

using namespace zp;
using zp::test::DocumentFixture;

namespace {

// Without a name the element is left unnamed, so that append gives it a default one. The tag need
// not exist in the kernel; tests that reach the kernel take theirs from addBody.
std::shared_ptr<ParasolidBodyElement> body(int tag, std::string name = "") {
    auto b = std::make_shared<ParasolidBodyElement>(tag);
    if (!name.empty()) b->setName(name);
    b->visibility = Element::Visible;
    return b;
}

// Names in list order, so one comparison checks both the naming and the order.
std::vector<std::string> names(Database const& d) {
    std::vector<std::string> out;
    for (auto const& e : d.elements) out.push_back(e->name());
    return out;
}

}  // namespace

using DatabaseTest = DocumentFixture;

// Numbers are counted per kind and gaps are filled: with "Body 1" and "Body 3" taken, the unnamed
// body becomes "Body 2", whatever the sketches use. Names that were already set stay as they are.
TEST_F(DatabaseTest, DefaultNamesTakeTheSmallestFreeNumber) {
    auto d = document();
    for (int i = 0; i < 3; ++i) d->append(std::make_shared<SketchElement>());
    d->append(body(1, "Body 1"));
    d->append(body(2, "Body 3"));
    d->append(body(3));
    d->append(body(4, "Kept"));
    EXPECT_EQ(names(*d), (std::vector<std::string>{"Sketch 1", "Sketch 2", "Sketch 3", "Body 1", "Body 3", "Body 2",
                                                   "Kept"}));
    EXPECT_EQ(store->log.size(), 7u);
    // The key reads type, element id, topology: a sketch has type 7, and the first element of a
    // new document gets id 1.
    EXPECT_EQ(store->log.front(), "append 7:1:0");
}

TEST_F(DatabaseTest, RemovingAnElementListedTwiceRemovesBothEntriesAndOneRow) {
    auto d = document();
    auto a = body(1), b = body(2);
    d->append(a);
    d->append(b);
    // Bypasses append on purpose, so the list has a second entry for the body while the store has
    // still one row for it.
    d->elements.push_back(a);
    store->log.clear();
    d->erase(a);
    EXPECT_EQ(d->elements, (std::vector<std::shared_ptr<Element>>{b}));
    // One erase entry for two list entries; the other body keeps its place and its row.
    EXPECT_EQ(store->log, (std::vector<std::string>{"erase 6:1:0"}));
    d->erase(ZephanId(4, 99, 1));  // no such element: nothing
    EXPECT_EQ(store->log.size(), 1u);
}

TEST_F(DatabaseTest, LookUpsCompareElementIdsOnly) {
    auto d = document();
    auto sketch = std::make_shared<SketchElement>();
    auto b = body(7);
    d->append(sketch);
    d->append(b);
    const uint32_t n = b->zephanId.elementId;
    // Type 4 and topology 7 are not the body's own, as when a face or edge of it is picked, yet
    // the shared element id finds it.
    EXPECT_EQ(d->findElementById({4, n, 7}), b);
    EXPECT_EQ(d->findParasolidElementById({3, n, 2}), b);
    // The id matches an element, but of the wrong kind, so the typed look-up gives null and not a
    // wrongly cast pointer.
    EXPECT_EQ(d->findParasolidElementById(sketch->zephanId), nullptr);
    EXPECT_EQ(d->findSketchElementById({1, sketch->zephanId.elementId, 4}), sketch);
    EXPECT_EQ(d->findSketchElementById(b->zephanId), nullptr);
    EXPECT_EQ(d->findParasolidElementByTag(7), b);
    EXPECT_EQ(d->findIndexOfElementById({4, n, 7}), 1u);
    // The reference id belongs to no listed element, so the result is an empty optional and must
    // be tested before use.
    EXPECT_FALSE(d->findIndexOfElementById({9, ZephanId::kReferenceElementId, 1}));
    EXPECT_FALSE(d->findIndexOfElementById({13, ZephanId::kReferenceElementId, 1}));
    // Two elements give the valid indexes 0 and 1; an index past the end returns null.
    EXPECT_EQ(d->elementAtIndex(2), nullptr);
}

TEST_F(DatabaseTest, InsertPutsAnElementBackAtItsPosition) {
    auto d = document();
    auto a = body(1), b = body(2), c = body(3, "Old name");
    d->append(a);
    d->append(b);
    store->log.clear();
    d->insert(c, 0);
    EXPECT_EQ(d->elements.front(), c);
    EXPECT_EQ(c->name(), "Old name");
    // The store sees a plain append: the log entry does not mention the position.
    EXPECT_EQ(store->log, (std::vector<std::string>{"append " + c->zephanId.toStorageKey()}));
    auto e = body(4);
    // An index beyond the end is clamped: with three elements in the list, 10 puts the new one
    // last.
    d->insert(e, 10);
    EXPECT_EQ(d->elements.back(), e);
}

TEST_F(DatabaseTest, LatestSketchIsReusedOnlyOnTheSamePlane) {
    auto d = document();
    auto plane = std::make_shared<Workplane>(double3{}, double3{1, 0, 0}, double3{0, 1, 0});
    auto sketch = makeSketchElement(plane);
    d->append(sketch);
    // Moved by 1e-9, this plane counts as the same one, while the 1e-7 below makes a different
    // one. The tolerance lies between the two.
    auto close = std::make_shared<Workplane>(double3{1e-9, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0});
    EXPECT_EQ(d->findLatestSketchOrCreateSketchFromWorkplane(close), sketch);
    auto far = std::make_shared<Workplane>(double3{1e-7, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0});
    auto created = d->findLatestSketchOrCreateSketchFromWorkplane(far);
    EXPECT_NE(created, sketch);
    // The new sketch joins the list only when its command runs; undo removes it again.
    EXPECT_EQ(d->elements.size(), 1u);
    drainMainQueue();
    EXPECT_EQ(d->elements.back(), created);
    // The number is chosen when the queued command appends the sketch, after "Sketch 1" is already
    // in the list.
    EXPECT_EQ(created->name(), "Sketch 2");
    history().undo();
    drainMainQueue();
    EXPECT_EQ(d->elements.size(), 1u);
}

TEST_F(DatabaseTest, AChangeListAppliesDeletedModifiedAndCreatedOnce) {
    auto d = document();
    auto gone = body(kernel->addBody(1));
    auto changed = body(kernel->addBody(2));
    d->append(gone);
    d->append(changed);
    store->log.clear();
    auto delta = std::make_unique<PmarkChanges>();
    // Tag 999 belongs to no element and must be skipped without a log entry.
    delta->deletedBodies = {gone->bodyTag, 999};
    // Tag 50 is also listed as created and must be handled as that alone, or the body would be
    // built twice. Tag 998 is unknown and is ignored.
    delta->modifiedBodies = {changed->bodyTag, 50, 998};
    delta->createdBodies = {50};
    d->updateDatabaseByParasolidRollbackDelta(std::move(delta));
    ASSERT_EQ(d->elements.size(), 2u);
    EXPECT_EQ(d->elements[0], changed);
    auto added = std::dynamic_pointer_cast<ParasolidBodyElement>(d->elements[1]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->bodyTag, 50);
    EXPECT_TRUE(added->isVisible());
    // Deletions run first, so "Body 1" is free again by the time the new body is named, while the
    // changed one still holds "Body 2".
    EXPECT_EQ(added->name(), "Body 1");
    EXPECT_EQ(store->log, (std::vector<std::string>{"erase " + gone->zephanId.toStorageKey(),
                                                    "update " + changed->zephanId.toStorageKey(),
                                                    "append " + added->zephanId.toStorageKey()}));
    EXPECT_EQ(kernel->renderCount, 2);  // the modified and the created body, once each
    // The centres of both bodies are asked for in one request, not one per body.
    EXPECT_EQ(kernel->centreRequests.back(), (std::vector<int32_t>{changed->bodyTag, 50}));
}

TEST_F(DatabaseTest, VisibilityNeverHidesTheSketchBeingEdited) {
    auto d = document();
    auto edited = std::make_shared<SketchElement>();
    edited->isEditing = true;
    edited->visibility = Element::Visible;
    auto other = body(1);
    d->append(edited);
    d->append(other);
    store->log.clear();
    d->setVisibilityToElements({edited->zephanId, other->zephanId}, Element::Hidden);
    EXPECT_TRUE(edited->isVisible());
    EXPECT_FALSE(other->isVisible());
    // One entry, for the body: the edited sketch is skipped altogether, with no write to its row.
    // The trailing 0 is the hidden state.
    EXPECT_EQ(store->log, (std::vector<std::string>{"visibility " + other->zephanId.toStorageKey() + " 0"}));

    // The sketch being edited is not the one to keep, yet it must stay visible here as well.
    d->hideOthers(other->zephanId);
    EXPECT_TRUE(edited->isVisible());
    d->showAll();
    EXPECT_TRUE(other->isVisible());
}

TEST_F(DatabaseTest, ColourChangeIsUndoableThroughTwoMarks) {
    auto d = document();
    auto b = body(kernel->addBody(1));
    d->append(b);
    d->setColorToParasolidBody(b->zephanId, {1, 0, 0});
    EXPECT_EQ(kernel->bodyColor(b->bodyTag), float3(1, 1, 1));  // rolled back until the command runs
    drainMainQueue();
    EXPECT_EQ(kernel->bodyColor(b->bodyTag), float3(1, 0, 0));
    // The drawable has to follow the kernel: its triangles are rebuilt in the new colour, with
    // alpha 1.
    EXPECT_EQ(b->drawable->geometry->allTriangles().at(0).color, float4(1, 0, 0, 1));
    history().undo();
    drainMainQueue();
    EXPECT_EQ(kernel->bodyColor(b->bodyTag), float3(1, 1, 1));
    d->setColorToParasolidBody(ZephanId(6, 999, 0), {0, 1, 0});  // unknown: no command
    drainMainQueue();
    // The undone command still counts, as it can be redone, and the unknown id has added nothing.
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(DatabaseTest, DefaultPlanesAreBuiltOnceAndFoundOnlyWhileShown) {
    auto d = document();
    // Clears any working plane first, so that the look-up below starts with no default planes
    // shown.
    engine().setVisibleWorkplane(nullptr);
    drainMainQueue();
    EXPECT_FALSE(d->defaultPlaneForZephanId({13, ZephanId::kReferenceElementId, 1}));
    d->showDefaultPlanes(true);
    auto xy = d->defaultPlaneForZephanId({13, ZephanId::kReferenceElementId, 1});
    ASSERT_TRUE(xy);
    d->showDefaultPlanes(true);
    // The same pointer as before: showing the planes again does not rebuild them, so references
    // held elsewhere stay valid.
    EXPECT_EQ(d->defaultPlaneForZephanId({13, ZephanId::kReferenceElementId, 1}), xy);
    // 6 mm along x and y from the origin, in the world XY plane.
    EXPECT_NEAR(xy->workplane->origin.x, 0.006, 1e-12);
    EXPECT_NEAR(xy->workplane->normal.z, 1.0, 1e-12);
    auto yz = d->defaultPlaneForZephanId({13, ZephanId::kReferenceElementId, 3});
    EXPECT_NEAR(yz->workplane->normal.x, 1.0, 1e-12);
    // Unlike the element look-ups, this one compares the type too: 10 finds nothing where 13 does.
    EXPECT_FALSE(d->defaultPlaneForZephanId({10, ZephanId::kReferenceElementId, 1}));
    d->showDefaultPlanes(false);
    // Hiding is enough to make the plane unfindable, even though it has been built.
    EXPECT_FALSE(d->defaultPlaneForZephanId({13, ZephanId::kReferenceElementId, 1}));
}

TEST_F(DatabaseTest, StatsAddUpElementDrawablesOnly) {
    auto d = document();
    auto mesh = MeshElement::makeMeshElementFromTriangle(
        {{{float3{0, 0, 0}, float3{1, 0, 0}, float3{0, 1, 0}}}, {{float3{0, 0, 1}, float3{1, 0, 1}, float3{0, 1, 1}}}});
    mesh->generateVertexBuffers(false);
    d->append(mesh);
    d->append(mesh);  // listed twice: counted twice, like it is drawn
    // Three contour triangles outside any element, which must leave the contour count below at 0.
    d->temporaryDrawables->geometry->append(std::vector<MeshContourTriangle>(3));
    auto stats = engine().drawableGeometryStats();
    // Two triangles in the mesh, times two list entries, make 4.
    EXPECT_EQ(stats.meshElementTriangleCount, 4u);
    EXPECT_EQ(stats.meshContourTriangleCount, 0u);
}

TEST_F(DatabaseTest, EachElementKindMeasuresItsOwnPrimitives) {
    const float3 n{0, 0, 1};
    // Gives an element one primitive of each sort in separate x ranges: the facet from -9 to -8,
    // the polyline from 0 to 1, the contour triangle at 5. A bound of the box then tells which
    // sorts were measured.
    auto fill = [&](Element& e) {
        e.visibility = Element::Visible;
        auto& g = *e.drawable->geometry;
        g.append(MeshElementTriangle{{-9, 0, 0}, n, {-8, 0, 0}, n, {-9, 1, 0}, n, {}, {}});
        g.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0, 0, 0}, {1, 1, 1}}));
        g.append(MeshContourTriangle{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {}, {}});
    };
    auto b = body(0);
    auto mesh = std::make_shared<MeshElement>();
    auto sketch = std::make_shared<SketchElement>();
    auto plane = std::make_shared<PlaneElement>(Workplane(double3{}, {1, 0, 0}, {0, 1, 0}));
    for (Element* e : std::initializer_list<Element*>{b.get(), mesh.get(), sketch.get(), plane.get()}) fill(*e);
    const float4x4 I = float4x4::identity();
    EXPECT_EQ(b->visibleBoundingBox(I)->min.x, 0.0f);  // edges only
    // The facet lies at z = 0 and the contour triangle at z = 5, so a maximum of 1 comes from the
    // polyline and shows that contour triangles are left out.
    EXPECT_EQ(mesh->visibleBoundingBox(I)->max.z, 1.0f);
    EXPECT_EQ(sketch->visibleBoundingBox(I)->max.x, 1.0f);  // curves only
    auto all = plane->visibleBoundingBox(I);
    // From the facet at -9 to the contour triangle at 5: a plane measures both ends.
    EXPECT_EQ(all->min.x, -9.0f);
    EXPECT_EQ(all->max.x, 5.0f);

    // Without edges a body falls back to its facets; a sketch without curves has no box.
    b->drawable->geometry->drawablePolylines->clear();
    sketch->drawable->geometry->drawablePolylines->clear();
    EXPECT_EQ(b->visibleBoundingBox(I)->min.x, -9.0f);
    // The sketch still holds a facet and a contour triangle, but neither gives it a box, so
    // callers must expect an empty result.
    EXPECT_FALSE(sketch->visibleBoundingBox(I));
    // A hidden element has no box even though its geometry is still there.
    b->visibility = Element::Hidden;
    EXPECT_FALSE(b->visibleBoundingBox(I));
}
