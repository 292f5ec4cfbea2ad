// The offset-plane tool through the engine: the default XY plane, typed offsets
// either way, return and escape, undo and redo of the added plane, a box's top
// face (its plane shown over it), a curved face, and a second plane that starts
// again from 0.
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/offsetplaneinputmanager.h"
#include "tests/engine/tools/planetoolfixture.h"

#include <optional>

namespace zp {
namespace {

// Takes a base plane or face through selection, preview and commit, and checks the state after
// each stage. start() selects the base and opens the tool, a value typed under kOffsetId moves the
// preview plane and the arrow along the base's normal, and Return turns the preview into one
// document element and one undo step. Until then the plane exists only in the tool and in the
// bridge's temporary contours, which is why the tests look at those and at documentPlanes()
// separately. Lengths are in metres, so 0.01 is 10 mm.
class OffsetPlaneToolTest : public test::PlaneToolFixture {
protected:
    std::shared_ptr<OffsetPlaneInputManager> start(std::vector<ZephanId> const& ids = {kXY}) {
        // This start() hides the template of the same name in the base class, so the base has to
        // be named here.
        return PlaneToolFixture::start<OffsetPlaneInputManager>(input_mode::OffsetPlane, ids);
    }
    // The first face of the body that is planar (or curved) with a normal along +z when planar.
    static std::optional<ZephanId> faceOf(std::shared_ptr<ParasolidBodyElement> const& body, bool planar) {
        // Lives until the function returns, so it spans every kernel query of the search.
        KernelHold hold;
        for (int face : parasolid::bodyFaces(body->bodyTag)) {
            if (parasolid::isPlanarFace(face) != planar) continue;
            if (planar) {
                auto plane = parasolid::getPlanarFaceWorkplane(uint32_t(face));
                // Either sense of the normal is accepted, within about 2.6 degrees of the z axis.
                // The height test drops a bottom face at z = 0, so a box from z = 0 to 0.01 gives
                // its top.
                if (!plane || std::abs(plane->normal.z) < 0.999 || plane->origin.z < 1e-6) continue;
            }
            return ZephanId(ZephanId::Type::Face, body->zephanId.elementId, uint32_t(face));
        }
        return std::nullopt;
    }
};

TEST_F(OffsetPlaneToolTest, TheXYPlaneShowsAPlaneAnArrowAndTheOffsetField) {
    auto tool = start();
    ASSERT_TRUE(tool && tool->planeElement && tool->arrow);
    EXPECT_EQ(tool->selectionFilter.bits, 0x88);
    EXPECT_FALSE(tool->commitFrame);
    ASSERT_EQ(fields->panels.size(), 2u);  // the engine's empty one, then the tool's
    const InputPanel& panel = fields->panels.back();
    ASSERT_EQ(panel.fields.size(), 1u);
    EXPECT_EQ(panel.fields[0].label, "Offset");
    EXPECT_EQ(panel.fields[0].formatterType, FormatterType::Length);
    EXPECT_EQ(panel.fields[0].uniqueInputID, 39);
    EXPECT_NE(panel.uniqueID, 0);
    EXPECT_EQ(fields->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 39");
    EXPECT_EQ(fields->callsStartingWith("setUIMessage").back(), "setUIMessage \"Offset Plane\" \"select face or plane to offset\"");

    // The default XY plane has its origin at (6, 6, 0) mm, not at the world origin. With no offset
    // typed, the new plane and the arrow start exactly there.
    expectNear(tool->planeElement->workplane->origin, {0.006, 0.006, 0});
    expectNear(tool->arrow->base(), {0.006, 0.006, 0});
    expectNear(tool->arrow->axis(), {0, 0, 1});
    EXPECT_EQ(tool->arrow->type(), ArrowManipulator3D::Type::Plain);
    // The new plane's square is in the preview, outside the document.
    EXPECT_EQ(previewSquares(tool->planeElement->zephanId), 2u);
    EXPECT_TRUE(documentPlanes().empty());
}

TEST_F(OffsetPlaneToolTest, TenMillimetresAndReturnAddPlaneOneThatUndoAndRedoKeep) {
    auto tool = start();
    type(OffsetPlaneInputManager::kOffsetId, 0.01);
    EXPECT_TRUE(tool->clickCommits);
    EXPECT_TRUE(tool->hoverSuspended);
    // The fourth column holds the translation: the arrow has moved 10 mm along its axis, while its
    // base stays on the base plane.
    expectNear(tool->arrow->transform()->columns[3].xyz(), {0, 0, 0.01});
    press(InputKey::Return);

    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(history(), 1u);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    const auto plane = planes[0];
    // Kept for the rounds below, where redo has to bring back the same id and not just a plane of
    // equal shape.
    const ZephanId id = plane->zephanId;
    EXPECT_EQ(id.type, uint8_t(ZephanId::Type::Plane));
    EXPECT_EQ(plane->name(), "Plane 1");
    EXPECT_TRUE(plane->isVisible());
    expectNear(plane->workplane->origin, {0.006, 0.006, 0.01});
    expectNear(plane->workplane->normal, {0, 0, 1});
    // The commit moves the drawing from the temporary contours to the permanent ones, so the
    // preview must not linger over the new plane.
    EXPECT_TRUE(fields->temporary.contours.empty());
    EXPECT_FALSE(fields->permanent.contours.empty());

    // Two rounds, because a redo must also leave a state that can be undone and redone again.
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_TRUE(documentPlanes().empty());
        redo();
        planes = documentPlanes();
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_EQ(planes[0]->zephanId, id);
        EXPECT_EQ(planes[0]->name(), "Plane 1");
        expectNear(planes[0]->workplane->origin, {0.006, 0.006, 0.01});
    }
}

TEST_F(OffsetPlaneToolTest, OffsetsEitherWayAndNoneAtAll) {
    struct Case {
        std::optional<double> offset;
        double z;
    };
    // The empty offset means that nothing is typed at all: Return alone then commits a plane lying
    // on its base, at z = 0.
    for (auto const& c : {Case{-0.01, -0.01}, Case{0.0025, 0.0025}, Case{std::nullopt, 0}}) {
        auto tool = start();
        if (c.offset) type(OffsetPlaneInputManager::kOffsetId, *c.offset);
        press(InputKey::Return);
        auto planes = documentPlanes();
        ASSERT_EQ(planes.size(), 1u);
        expectNear(planes[0]->workplane->origin, {0.006, 0.006, c.z});
        // A negative offset moves the plane down but does not flip it, so the normal is +z in
        // every case.
        expectNear(planes[0]->workplane->normal, {0, 0, 1});
        // Leaves the document without planes, since each round expects to find exactly one.
        undo();
    }
    // Each plane was undone in turn: none is left.
    EXPECT_EQ(engine().undoManager->doneCount(), 0u);
    EXPECT_TRUE(documentPlanes().empty());
}

TEST_F(OffsetPlaneToolTest, APlanarFaceGivesItsPlaneAndACurvedOneNothing) {
    auto box = addBox({0.02, 0.02, 0}, {0.01, 0.01, 0.01});
    auto top = faceOf(box, true);
    ASSERT_TRUE(top);
    start({*top});
    press(InputKey::Return);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_NEAR(planes[0]->workplane->origin.z, 0.01, 1e-12);
    // The face may give its normal in either sense, and faceOf() accepts both, so only the
    // direction's size is checked.
    EXPECT_NEAR(std::abs(planes[0]->workplane->normal.z), 1, 1e-12);

    auto cylinder = addCylinder({0.1, 0, 0}, {0, 0, 1}, 0.005, 0.01);
    auto side = faceOf(cylinder, false);
    ASSERT_TRUE(side);
    // Clears what the first plane recorded, so the contours and panels counted below belong to the
    // curved face alone.
    fields->clear();
    auto tool = start({*side});
    EXPECT_FALSE(tool->planeElement);
    EXPECT_FALSE(tool->arrow);
    EXPECT_TRUE(fields->temporary.contours.empty());
    EXPECT_EQ(fields->panels.size(), 1u);  // the engine's empty one only
    press(InputKey::Return);
    // The one step is the plane committed from the box's top; Return on the curved face added
    // none.
    EXPECT_EQ(history(), 1u);
    EXPECT_EQ(documentPlanes().size(), 1u);
}

TEST_F(OffsetPlaneToolTest, APlaneOffAFaceIsShownOverTheFace) {
    // The top face of a 1 cm box, clicked, 3 mm up.
    addBox({0.02, 0.02, 0}, {0.01, 0.01, 0.01});
    // Opened with nothing selected, so the base comes from the click instead of from the selection
    // at the start.
    auto tool = start({});
    ASSERT_TRUE(tool);
    // The face spans 20 to 30 mm both ways, so the click is inside it but 1 mm off its centre. A
    // plane centred on the click would give y = 0.026 instead of the expected 0.025.
    clickAt(0.025, 0.026);
    ASSERT_TRUE(tool->planeElement);
    type(OffsetPlaneInputManager::kOffsetId, 0.003);
    // The preview square is centred over the face.
    double3 sum{0, 0, 0};
    std::size_t corners = 0;
    for (auto const& t : fields->temporary.contours) {
        // Other contours may be drawn at the same time; only the triangles carrying the preview
        // plane's id count.
        if (t.zephanId != tool->planeElement->zephanId) continue;
        for (float3 p : {t.p0, t.p1, t.p2}) sum += simd::convert<double>(p);
        corners += 3;
    }
    // Two triangles make the square. The two corners on their shared diagonal are counted twice,
    // but they lie opposite each other, so the mean of all six is still the centre.
    ASSERT_EQ(corners, 6u);
    // The preview is drawn in floats, hence 1e-6 here; the committed workplane below is in doubles
    // and is held to 1e-12. The height is the box's 0.01 plus the typed 0.003.
    expectNear(sum / double(corners), {0.025, 0.025, 0.013}, 1e-6);

    press(InputKey::Return);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    expectNear(planes[0]->workplane->origin, {0.025, 0.025, 0.013}, 1e-12);
    expectNear(planes[0]->workplane->normal, {0, 0, 1}, 1e-12);
}

TEST_F(OffsetPlaneToolTest, EscapeAddsNothing) {
    start();
    type(OffsetPlaneInputManager::kOffsetId, 0.01);
    // Escape has to undo every side of the started tool: mode, preview and selection, with nothing
    // recorded in the history.
    press(InputKey::Escape);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(history(), 0u);
    EXPECT_TRUE(documentPlanes().empty());
    EXPECT_TRUE(fields->temporary.contours.empty());
    EXPECT_TRUE(engine().selection->empty());
}

TEST_F(OffsetPlaneToolTest, ASecondPlaneStartsFromZeroOnItself) {
    auto tool = start();
    type(OffsetPlaneInputManager::kOffsetId, 0.01);
    const auto arrow = tool->arrow;
    // Emptied after typing, so that only the values sent because of the new selection are compared
    // below.
    fields->fieldValues.clear();
    const std::size_t panels = fields->panels.size();
    reselect(*tool, {kXZ});

    // The XZ default plane: origin (6, 0, 6) mm, normal -y.
    EXPECT_EQ(tool->arrow, arrow);
    EXPECT_EQ(tool->offset, 0);
    EXPECT_EQ(tool->arrow->value()->value, 0);
    expectNear(tool->arrow->base(), {0.006, 0, 0.006});
    expectNear(tool->arrow->axis(), {0, -1, 0});
    expectNear(tool->planeElement->workplane->origin, {0.006, 0, 0.006});
    // The field still shows the old 10 mm at this point, so the tool has to write 0 into it, once,
    // in the panel that is already open.
    EXPECT_EQ(fields->fieldValues, (std::vector<std::pair<int64_t, double>>{{39, 0.0}}));
    EXPECT_EQ(fields->panels.size(), panels);

    type(OffsetPlaneInputManager::kOffsetId, 0.002);
    press(InputKey::Return);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    // The normal is -y, so 2 mm goes to y = -0.002. Had the earlier 10 mm been carried over, it
    // would be -0.012.
    expectNear(planes[0]->workplane->origin, {0.006, -0.002, 0.006});
}

TEST_F(OffsetPlaneToolTest, APlaneElementIsABaseUntilItIsDeleted) {
    // The normal is +x, so the typed 10 mm shows in x and the base's height of 0.05 stays as it
    // is.
    auto base = addPlane(Workplane::fromOriginAndNormal({0, 0, 0.05}, {1, 0, 0}));
    auto tool = start({base->zephanId});
    type(OffsetPlaneInputManager::kOffsetId, 0.01);
    // The tool's plane is a copy: the selected one stays where it is.
    expectNear(base->workplane->origin, {0, 0, 0.05});
    expectNear(tool->planeElement->workplane->origin, {0.01, 0, 0.05});
    press(InputKey::Return);
    EXPECT_EQ(documentPlanes().size(), 2u);
    EXPECT_EQ(documentPlanes().back()->name(), "Plane 2");  // the base is "Plane 1"

    // Once removed, its id gives no plane, and return records nothing.
    engine().database->perform([&](std::shared_ptr<Database> const& document) { document->erase(base); });
    tool = start({base->zephanId});
    EXPECT_FALSE(tool->planeElement);
    press(InputKey::Return);
    // Still the single step of the commit above: the direct erase is not part of the history, and
    // neither is a Return without a plane. The one plane left is the committed copy.
    EXPECT_EQ(history(), 1u);
    EXPECT_EQ(documentPlanes().size(), 1u);
}

}  // namespace
}  // namespace zp
