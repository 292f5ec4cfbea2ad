// The modelling tools as a person meets them in the window, with synthesised input on
// the real GL view and engine: a block, one of its edges filleted, one face's edges
// chamfered, the block hollowed through that face, a plane turned about one of its edges,
// a plane at an angle about another, and a sketch on its top face.
#include "app/commands/appcommands.h"
#include "app/shell/contentview.h"
#include "app/shell/mainview.h"
#include "app/toolbar/dropdownmenu.h"
#include "app/view3d/renderview.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/manipulator/uniformscalegizmomanipulator3d.h"
#include "engine/tools/extrudeinputmanager.h"
#include "engine/tools/filletchamferinputmanager.h"
#include "engine/tools/planeatangleinputmanager.h"
#include "engine/tools/rotateplaneinputmanager.h"
#include "engine/tools/transformwithgizmomanipulator.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/modellingroad.h"
#include "tests/support/windowroadfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace zp::test;
using zp::float3;

struct Block {
    int body = 0;
    uint32_t elementId = 0;
    float3 min, max;
};

std::optional<Block> theBlock() {
    return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::optional<Block> found;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element); body && body->hasValidBody())
                if (auto box = document->elementVisibleBoundingBox(body->zephanId, zp::float4x4::identity()))
                    found = Block{body->bodyTag, body->zephanId.elementId, box->min, box->max};
        return found;
    });
}

std::size_t faceCount() {
    auto block = theBlock();
    return block ? zp::parasolid::bodyFaces(block->body).size() : 0;
}

// The document's construction planes, in document order.
std::vector<zp::Workplane> planes() {
    return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::vector<zp::Workplane> found;
        for (auto const& element : document->elements)
            if (auto plane = std::dynamic_pointer_cast<zp::PlaneElement>(element); plane && plane->workplane)
                found.push_back(*plane->workplane);
        return found;
    });
}

double degreesBetween(zp::double3 a, zp::double3 b) {
    const double c = std::abs(simd::dot(simd::normalize(a), simd::normalize(b)));
    return std::acos(std::min(c, 1.0)) * 180 / M_PI;
}

class ModelRoad : public WindowRoadTest {
protected:
    void choose(QString const& menuName, ZPCommandKey key) {
        ASSERT_TRUE(chooseFromMenu(morvel->window(), menuName, key));
    }
    // Hovers the model point until the view highlights an entity of the type, then clicks
    // there until the selection holds one.
    ::testing::AssertionResult pick(float3 world, zp::ZephanId::Type type) {
        auto& control = morvel->control();
        const QPoint at = viewPointOf(control, world);
        auto hovered = [&] {
            auto const& id = control.highlightedElementForContextMenu();
            return id && id->type == uint8_t(type);
        };
        auto selected = [&] {
            auto const& ids = control.activeSelectedIds();
            return std::any_of(ids.begin(), ids.end(), [&](auto const& id) { return id.type == uint8_t(type); });
        };
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QPoint here = at + QPoint(attempt % 2, 0);
            hoverTo(view, here);
            if (!waitFor(hovered, hoverPatience(attempt))) continue;
            clickAt(view, here);
            if (waitFor(selected, hoverPatience(attempt))) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "nothing of type " << int(type) << " picked at " << at.x() << ","
                                             << at.y();
    }
    // Types a value into the tool's focused field, sends it, and commits the tool with Return;
    // the preview is kept as a shot before the commit when one is named.
    ::testing::AssertionResult typeAndCommit(QString const& value, std::function<bool()> const& done,
                                             char const* previewShot = nullptr) {
        ZPInputField* field = typeInView(view, morvel->window(), value);
        if (!field) return ::testing::AssertionFailure() << "typing opened no value field";
        QTest::keyClick(field, Qt::Key_Return);
        spin(500);
        if (previewShot) shoot(previewShot);
        if (!pressUntil(view, Qt::Key_Return, done)) return ::testing::AssertionFailure() << "Return did not commit";
        return ::testing::AssertionSuccess();
    }
    // What the person sees once the change is drawn and the bars have followed, kept
    // beside the test for a person to look at.
    void shoot(char const* name) {
        spin(800);
        const QImage shot = morvel->window().grab().toImage();
        shot.save(QStringLiteral(MORVEL_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name));
        keep(shot, name);
    }
    // Where the camera stands, in world coordinates.
    float3 cameraEye() const {
        auto const matrices = morvel->control().viewParameters().viewMatrices();
        return simd::inverse(matrices.viewMatrix * matrices.modelMatrix)[3].xyz();
    }
    // The block's x side nearer the camera.
    float nearSideX(Block const& block) const {
        const float3 eye = cameraEye();
        return eye.x < (block.min.x + block.max.x) / 2 ? block.min.x : block.max.x;
    }
    // The window's menu entry of a command, chosen.
    ::testing::AssertionResult chooseFromMenuBar(ZPCommandKey key) {
        CommandEntry* entry = morvel->window().commands()->entry(key);
        if (!entry || !entry->isEnabled()) return ::testing::AssertionFailure() << "no enabled entry";
        entry->trigger();
        return ::testing::AssertionSuccess();
    }
    // Types a value into the tool's focused field and sends it, leaving the tool open.
    ::testing::AssertionResult typeAndSend(QString const& value, std::function<bool()> const& taken) {
        ZPInputField* field = typeInView(view, morvel->window(), value);
        if (!field) return ::testing::AssertionFailure() << "typing opened no value field";
        QTest::keyClick(field, Qt::Key_Return);
        if (!waitFor(taken)) return ::testing::AssertionFailure() << "the value was not taken";
        return ::testing::AssertionSuccess();
    }
    bool inDefaultTool() { return pressUntil(view, Qt::Key_Escape, [&] { return morvel->control().mode() == 0; }); }
    // A 20 x 10 mm rectangle typed into the new project's sketch and extruded by `height`.
    void extrudeTypedRectangle(const char* height) {
        auto& control = morvel->control();
        QPoint const corner = view->rect().center() + QPoint(-100, 40);
        QPoint const opposite = corner + QPoint(200, -100);
        ASSERT_TRUE(drawTypedRectangle(control, morvel->window(), view, corner, opposite, "20 mm", "10 mm"));
        choose("Modelling", ZPCommandKey::Extrude);
        ASSERT_TRUE(waitFor([&] { return control.mode() == 2; }));
        ASSERT_TRUE(pickRegionToExtrude(view, control, (corner + opposite) / 2));
        ASSERT_TRUE(typeAndCommit(height, [] { return documentCounts().bodies == 1u; }));
        ASSERT_TRUE(inDefaultTool());
    }
};

TEST_F(ModelRoad, BlockFilletChamferHollowAndASketchOnTop) {
    auto& control = morvel->control();

    // A rectangle in the new project's sketch, extruded 10 mm.
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    ASSERT_NEAR(block->max.z - block->min.z, 0.010f, 1e-5f);
    ASSERT_NEAR(block->max.x - block->min.x, 0.020f, 1e-5f);
    ASSERT_NEAR(block->max.y - block->min.y, 0.010f, 1e-5f);
    ASSERT_EQ(faceCount(), 6u);
    shoot("model-1-block.png");

    // Which corner the camera looks at: its two side faces and their far edges are in view.
    auto const matrices = control.viewParameters().viewMatrices();
    const zp::float4x4 cameraToWorld = simd::inverse(matrices.viewMatrix * matrices.modelMatrix);
    const float3 eye = cameraToWorld[3].xyz();
    const float nearX = eye.x < (block->min.x + block->max.x) / 2 ? block->min.x : block->max.x;
    const float farX = nearX == block->min.x ? block->max.x : block->min.x;
    const float nearY = eye.y < (block->min.y + block->max.y) / 2 ? block->min.y : block->max.y;
    const float midX = (block->min.x + block->max.x) / 2, midY = (block->min.y + block->max.y) / 2;
    const float top = block->max.z, midZ = (block->min.z + block->max.z) / 2;

    // Fillet 1 mm on the vertical edge at the far end of the near y side; chamfer 0.5 mm on
    // the edges of the near x side face; hollow 0.5 mm with that face taken away.
    struct Edit {
        float3 at;
        zp::ZephanId::Type what;
        ZPCommandKey command;
        zp::InputMode mode;
        char const* value;
        std::function<bool()> done;
        char const* shot;
    };
    const Edit edits[] = {
        {{farX, nearY, midZ}, zp::ZephanId::Type::Edge, ZPCommandKey::Fillet, zp::input_mode::Fillet, "1 mm",
         [] { return faceCount() == 7u; }, "model-2-fillet.png"},
        {{nearX, midY, midZ}, zp::ZephanId::Type::Face, ZPCommandKey::Chamfer, zp::input_mode::Chamfer, "0.5 mm",
         [] { return faceCount() == 11u; }, "model-3-chamfer.png"},
        {{nearX, midY, midZ}, zp::ZephanId::Type::Face, ZPCommandKey::Hollow, zp::input_mode::Hollow, "0.5 mm",
         [] { return faceCount() > 11u; }, "model-4-hollow.png"},
    };
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.shot);
        ASSERT_TRUE(pick(edit.at, edit.what));
        choose("Modelling", edit.command);
        ASSERT_TRUE(waitFor([&] { return control.mode() == edit.mode; }));
        ASSERT_TRUE(typeAndCommit(edit.value, edit.done)) << "the body did not change";
        ASSERT_TRUE(inDefaultTool());
        shoot(edit.shot);
    }

    // The top face, then its edge along x on the near y side: a plane turned 30° about that edge.
    const std::size_t planesBefore = planes().size();
    ASSERT_TRUE(pressUntil(view, Qt::Key_Escape, [&] { return control.activeSelectedIds().empty(); }));
    ASSERT_TRUE(pick({midX, midY, top}, zp::ZephanId::Type::Face));
    choose("Construction", ZPCommandKey::RotatePlane);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::RotatePlane; }));
    ASSERT_TRUE(pick({midX, nearY, top}, zp::ZephanId::Type::Edge));
    ASSERT_TRUE(waitFor([] {
        auto tool = std::dynamic_pointer_cast<zp::RotatePlaneInputManager>(zp::Engine::shared().inputManager);
        return tool && tool->gizmo;
    })) << "no ring about the edge";
    shoot("model-5-ring.png");
    ASSERT_TRUE(typeAndCommit("30", [&] { return planes().size() == planesBefore + 1; }, "model-5-rotate-plane.png"));
    {
        const zp::Workplane turned = planes().back();
        EXPECT_NEAR(turned.normal.x, 0, 1e-9) << "the turn is about the x-running edge";
        EXPECT_NEAR(degreesBetween(turned.normal, {0, 0, 1}), 30, 1e-6);
        EXPECT_NEAR(simd::dot(zp::double3{midX, nearY, top} - turned.origin, turned.normal), 0, 1e-6)
            << "the edge stays in the turned plane";
    }
    ASSERT_TRUE(inDefaultTool());
    shoot("model-5-rotated-plane.png");

    // The top face's edge along y at the far x end: a plane at 30° about it.
    ASSERT_TRUE(pressUntil(view, Qt::Key_Escape, [&] { return control.activeSelectedIds().empty(); }));
    ASSERT_TRUE(pick({farX, midY, top}, zp::ZephanId::Type::Edge));
    choose("Construction", ZPCommandKey::PlaneAtAngle);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::PlaneAtAngle; }));
    std::optional<zp::Workplane> reference;
    zp::double3 axisOrigin, axisDirection;
    ASSERT_TRUE(waitFor([&] {
        auto tool = std::dynamic_pointer_cast<zp::PlaneAtAngleInputManager>(zp::Engine::shared().inputManager);
        if (!tool || !tool->gizmo) return false;
        axisOrigin = tool->axisOrigin;
        axisDirection = tool->axisDirection;
        reference = zp::PlaneAtAngleInputManager::referencePlane(axisOrigin, axisDirection);
        return true;
    })) << "no ring about the edge";
    EXPECT_NEAR(degreesBetween(axisDirection, {0, 1, 0}), 0, 1e-6) << "the axis is the picked edge";
    EXPECT_NEAR(axisOrigin.x, farX, 1e-6);
    EXPECT_NEAR(axisOrigin.z, top, 1e-6);
    ASSERT_TRUE(
        typeAndCommit("30", [&] { return planes().size() == planesBefore + 2; }, "model-6-plane-at-angle.png"));
    {
        const zp::Workplane atAngle = planes().back();
        EXPECT_NEAR(simd::dot(atAngle.normal, axisDirection), 0, 1e-9) << "the plane holds the edge";
        EXPECT_NEAR(simd::dot(axisOrigin - atAngle.origin, atAngle.normal), 0, 1e-9);
        EXPECT_NEAR(degreesBetween(atAngle.normal, reference->normal), 30, 1e-6);
    }
    ASSERT_TRUE(inDefaultTool());
    shoot("model-6-planes.png");

    // Nothing selected, the sketch tool, then a click on the top face: the sketch lies on the face.
    ASSERT_TRUE(pressUntil(view, Qt::Key_Escape, [&] { return control.activeSelectedIds().empty(); }));
    ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::Sketch));
    ASSERT_TRUE(waitFor([&] { return control.mode() == 1; }));
    clickAt(view, viewPointOf(control, {midX, midY, top}));
    auto sketchOnTop = [&] {
        auto tool = std::dynamic_pointer_cast<zp::SketchInputManager>(zp::Engine::shared().inputManager);
        return tool && tool->faceTag != 0 && std::abs(tool->sketch->workplane->origin.z - top) < 1e-5;
    };
    ASSERT_TRUE(waitFor(sketchOnTop)) << "the sketch is not on the top face";
    spin(500);
    shoot("model-7-sketch-on-top.png");
    ASSERT_TRUE(inDefaultTool());
    EXPECT_GT(documentCounts().curves, 4u + 3u) << "the top face's outline is kept with its sketch";
}

// Sizes the fillet refuses leave the label by the edge, the field and the selection as
// they were: a click on a second edge then adds it, and the next size rounds both.
TEST_F(ModelRoad, ARefusedFilletSizeLeavesTheLabelAndTheSelectionAsTheyWere) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    const float3 eye = cameraEye();
    const float nearX = eye.x < (block->min.x + block->max.x) / 2 ? block->min.x : block->max.x;
    const float farX = nearX == block->min.x ? block->max.x : block->min.x;
    const float nearY = eye.y < (block->min.y + block->max.y) / 2 ? block->min.y : block->max.y;
    const float midZ = (block->min.z + block->max.z) / 2;

    ASSERT_TRUE(pick({farX, nearY, midZ}, zp::ZephanId::Type::Edge));
    choose("Modelling", ZPCommandKey::Fillet);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Fillet; }));
    auto label = [] {
        auto tool = std::dynamic_pointer_cast<zp::FilletChamferInputManager>(zp::Engine::shared().inputManager);
        return tool && tool->arrow ? tool->arrow->value()->value : -1.0;
    };
    auto field = [&] {
        auto const& panel = control.inputPanelDefinition();
        auto size = panel ? panel->field(zp::FilletChamferInputManager::kSizeId) : nullptr;
        return size ? size->rawDoubleValue() : -1.0;
    };
    ASSERT_TRUE(waitFor([&] { return label() == 0 && field() == 0; }));
    // A radius has no sign: the field itself refuses the minus and says why; the kernel
    // refuses a radius too large for the block.
    struct Refusal {
        const char* typed;
        const char* reason;
        bool byTheField;
    };
    for (auto [typed, refusal, byTheField] :
         {Refusal{"-5", "Negative values are not allowed", true}, Refusal{"100", "Radius too large", false}}) {
        SCOPED_TRACE(typed);
        ZPInputField* value = typeInView(view, morvel->window(), QString::fromLatin1(typed));
        ASSERT_TRUE(value) << "typing opened no value field";
        QTest::keyClick(value, Qt::Key_Return);
        if (byTheField) {
            spin(300);
            ASSERT_EQ(openValueField(morvel->window()), value) << "the field closed on a value it cannot take";
            EXPECT_TRUE(value->isMarkedInvalid());
            EXPECT_EQ(value->toolTip(), QString::fromLatin1(refusal));
            QTest::keyClick(value, Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return !openValueField(morvel->window()); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return control.uiErrorMessage() == QString::fromLatin1(refusal); }));
        }
        spin(300);
        EXPECT_EQ(label(), 0) << "the label by the edge shows the refused size";
        EXPECT_EQ(field(), 0);
        EXPECT_EQ(control.mode(), zp::input_mode::Fillet);
    }
    shoot("fillet-refused.png");

    ASSERT_TRUE(pick({nearX, nearY, midZ}, zp::ZephanId::Type::Edge)) << "the second edge was not added";
    EXPECT_EQ(control.mode(), zp::input_mode::Fillet) << "the click ended the tool";
    ASSERT_TRUE(typeAndCommit("1 mm", [] { return faceCount() == 8u; })) << "both edges are rounded";
    ASSERT_TRUE(inDefaultTool());
}

double blockVolume() {
    auto block = theBlock();
    if (!block) return 0;
    return zp::Engine::shared().database->perform([&](std::shared_ptr<zp::Database> const&) {
        zp::KernelHold hold;
        double amount = 0;
        int body = block->body;
        if (PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr) != 0) return 0.0;
        return amount * 1e9;  // cubic millimetres
    });
}

// The size typed into a tool's field is what the label by its handle reads, in the view,
// before the tool commits it; the stored body then has that size.
TEST_F(ModelRoad, TheLabelByTheHandleReadsTheTypedSize) {
    auto& control = morvel->control();
    auto* gl = dynamic_cast<view3d::RenderView*>(view);
    ASSERT_TRUE(gl);
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    const float3 eye = cameraEye();
    const float nearX = nearSideX(*block);
    const float farX = nearX == block->min.x ? block->max.x : block->min.x;
    const float nearY = eye.y < (block->min.y + block->max.y) / 2 ? block->min.y : block->max.y;
    const float midY = (block->min.y + block->max.y) / 2, midZ = (block->min.z + block->max.z) / 2;
    const double roundOff = (1 - M_PI / 4) * 10;  // a vertical edge's round, per square millimetre of radius

    struct Edit {
        const char* what;
        float3 at;
        zp::ZephanId::Type pick;
        ZPCommandKey command;
        zp::InputMode mode;
        const char* typed;
        double size;  // metres
        double volumeTaken;  // cubic millimetres
    };
    const Edit edits[] = {
        {"a 3 mm fillet", {farX, nearY, midZ}, zp::ZephanId::Type::Edge, ZPCommandKey::Fillet,
         zp::input_mode::Fillet, "3 mm", 0.003, roundOff * 9},
        {"a 1 mm chamfer", {nearX, nearY, midZ}, zp::ZephanId::Type::Edge, ZPCommandKey::Chamfer,
         zp::input_mode::Chamfer, "1 mm", 0.001, 0.5 * 10},
        {"a 0.5 mm shell", {nearX, midY, midZ}, zp::ZephanId::Type::Face, ZPCommandKey::Hollow,
         zp::input_mode::Hollow, "0.5 mm", 0.0005, -1},
    };
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.what);
        const double before = blockVolume();
        ASSERT_TRUE(pick(edit.at, edit.pick));
        choose("Modelling", edit.command);
        ASSERT_TRUE(waitFor([&] { return control.mode() == edit.mode; }));
        // In the display unit, as the label writes it.
        auto written = [](double metres) { return QString::fromStdString(zp::Formatter::formatLengthFromMeters(metres)); };
        ASSERT_TRUE(waitFor([&] { return gl->labelsShown().contains(written(0)); })) << "no label by the new handle";
        ZPInputField* field = typeInView(view, morvel->window(), QString::fromLatin1(edit.typed));
        ASSERT_TRUE(field) << "typing opened no value field";
        QTest::keyClick(field, Qt::Key_Return);
        const QString label = written(edit.size);
        EXPECT_TRUE(waitFor([&] { return gl->labelsShown() == QStringList{label}; }))
            << "the view's labels read " << gl->labelsShown().join(QStringLiteral(", ")).toStdString();
        shoot("label-typed.png");
        ASSERT_TRUE(pressUntil(view, Qt::Key_Return, [&] { return control.mode() == 0; }));
        ASSERT_TRUE(waitFor([&] { return blockVolume() < before - 1; })) << "the body did not change";
        if (edit.volumeTaken > 0) {
            EXPECT_NEAR(before - blockVolume(), edit.volumeTaken, 0.01);
        }
        ASSERT_TRUE(pressUntil(view, Qt::Key_Escape, [&] { return control.activeSelectedIds().empty(); }));
    }
}

// What a click at the middle of a widget reaches, as the display would deliver it:
// whatever lies on top there.
void clickWhereShown(QWidget const& shown) {
    const QPoint global = shown.mapToGlobal(shown.rect().center());
    QWidget* under = QApplication::widgetAt(global);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
    spin(QApplication::doubleClickInterval() + 300);
}

QAbstractButton* shownButton(QWidget& window, ZPCommandKey key) {
    for (auto* button : window.findChildren<QAbstractButton*>(ZPCommand::command(key).tooltip))
        if (button->isVisible()) return button;
    return nullptr;
}

// The extrude tool's prompt lets clicks through to the view; Done at no distance says
// that nothing was extruded; a distance typed and left open is what one click on Done
// extrudes.
TEST_F(ModelRoad, ExtrudeDoneTakesTheTypedDistanceAndSaysWhenNothingIsExtruded) {
    auto& control = morvel->control();
    QPoint const corner = view->rect().center() + QPoint(-100, 40);
    QPoint const opposite = corner + QPoint(200, -100);
    ASSERT_TRUE(drawTypedRectangle(control, morvel->window(), view, corner, opposite, "20 mm", "10 mm"));
    choose("Modelling", ZPCommandKey::Extrude);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Extrude; }));
    auto* prompt = morvel->window().findChild<QWidget*>(QStringLiteral("TopMessages"));
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(waitFor([&] { return prompt->isVisible(); }));
    EXPECT_EQ(QApplication::widgetAt(prompt->mapToGlobal(prompt->rect().center())), view)
        << "the prompt takes the clicks on what lies under it";

    ASSERT_TRUE(pickRegionToExtrude(view, control, (corner + opposite) / 2));
    QAbstractButton* done = shownButton(morvel->window(), ZPCommandKey::Confirm);
    ASSERT_TRUE(done);
    clickWhereShown(*done);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Default; }));
    EXPECT_EQ(control.uiErrorMessage(), QStringLiteral("Nothing was extruded: the distance is 0"));
    EXPECT_EQ(documentCounts().bodies, 0u);
    shoot("extrude-nothing.png");

    choose("Modelling", ZPCommandKey::Extrude);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Extrude; }));
    ASSERT_TRUE(pickRegionToExtrude(view, control, (corner + opposite) / 2));
    ASSERT_TRUE(typeInView(view, morvel->window(), QStringLiteral("-10 mm")));
    done = shownButton(morvel->window(), ZPCommandKey::Confirm);
    ASSERT_TRUE(done);
    EXPECT_EQ(QApplication::widgetAt(done->mapToGlobal(done->rect().center())), done)
        << "the open field's keypad covers Done";
    clickWhereShown(*done);
    ASSERT_TRUE(waitFor([] { return documentCounts().bodies == 1u; })) << "one click on Done did not extrude";
    EXPECT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Default; }));
    EXPECT_FALSE(openValueField(morvel->window())) << "the click left the field open";
    shoot("extrude-typed-left-open.png");
    auto block = theBlock();
    ASSERT_TRUE(block);
    EXPECT_NEAR(block->min.z, -0.010f, 1e-5f);
    EXPECT_NEAR(block->max.z, 0.0f, 1e-5f);
}

// A distance typed in the view as a quick hand types it, all keys queued before the window
// reads the first: whatever the value begins with, a sign, a point or a bracket, opens the
// field as a digit does and stays its first character.
TEST_F(ModelRoad, ADistanceTypedInTheViewKeepsTheKeyItBeganWith) {
    auto& control = morvel->control();
    QPoint const corner = view->rect().center() + QPoint(-100, 40);
    QPoint const opposite = corner + QPoint(200, -100);
    ASSERT_TRUE(drawTypedRectangle(control, morvel->window(), view, corner, opposite, "20 mm", "10 mm"));
    struct Case {
        const char* keys;
        float low, high;  // the block's z range, metres
    };
    const Case cases[] = {
        {"-1 mm\r", -0.001f, 0}, {"+2 mm\r", 0, 0.002f}, {".5 mm\r", 0, 0.0005f}, {"(1+2) mm\r", 0, 0.003f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keys);
        choose("Modelling", ZPCommandKey::Extrude);
        ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Extrude; }));
        ASSERT_TRUE(pickRegionToExtrude(view, control, (corner + opposite) / 2));
        ASSERT_FALSE(openValueField(morvel->window())) << "the field is open before any key";
        view->setFocus();
        postKeys(morvel->window(), QString::fromLatin1(c.keys));
        spin(QApplication::doubleClickInterval() + 500);
        EXPECT_FALSE(openValueField(morvel->window())) << "Return did not send the value";
        ASSERT_TRUE(pressUntil(view, Qt::Key_Return, [] { return documentCounts().bodies == 1u; }))
            << "nothing was extruded: " << control.uiErrorMessage().value_or(QString()).toStdString();
        auto block = theBlock();
        ASSERT_TRUE(block);
        EXPECT_NEAR(block->min.z, c.low, 1e-6f);
        EXPECT_NEAR(block->max.z, c.high, 1e-6f);
        ASSERT_TRUE(inDefaultTool());
        zp::Engine::shared().undo();
        ASSERT_TRUE(waitFor([] { return documentCounts().bodies == 0u; }));
    }
}

// A sketch on a side face of the block, away from the world's origin: View Normal To
// Sketch looks straight at the face, the face and the sketch on it in the view.
TEST_F(ModelRoad, ViewNormalToASketchOnASideFaceShowsTheFace) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    const float nearX = nearSideX(*block);
    const float midY = (block->min.y + block->max.y) / 2, midZ = (block->min.z + block->max.z) / 2;

    ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::Sketch));
    ASSERT_TRUE(waitFor([&] { return control.mode() == 1; }));
    clickAt(view, viewPointOf(control, {nearX, midY, midZ}));
    auto sketchOnTheSide = [&] {
        auto tool = std::dynamic_pointer_cast<zp::SketchInputManager>(zp::Engine::shared().inputManager);
        return tool && tool->faceTag != 0 && std::abs(tool->sketch->workplane->origin.x - nearX) < 1e-5;
    };
    ASSERT_TRUE(waitFor(sketchOnTheSide)) << "the sketch is not on the side face";
    // Some other view first: the top one.
    ASSERT_TRUE(chooseFromMenuBar(ZPCommandKey::ViewToTop));
    spin(1500);

    ASSERT_TRUE(chooseFromMenuBar(ZPCommandKey::ViewNormalToSketch));
    spin(1500);
    shoot("model-view-normal-to-side-sketch.png");
    const zp::float4x4 v = control.viewParameters().viewMatrices().viewMatrix;
    const float3 toward = simd::normalize(-simd::inverse(v)[2].xyz());
    EXPECT_GT(std::abs(toward.x), 0.999f) << "the view does not look along the face's normal";
    const QRect shown = view->rect();
    for (float y : {block->min.y, block->max.y})
        for (float z : {block->min.z, block->max.z}) {
            const QPoint corner = viewPointOf(control, {nearX, y, z});
            EXPECT_TRUE(shown.contains(corner)) << "the face's corner " << y << "," << z << " shows at "
                                                << corner.x() << "," << corner.y();
        }
}

// A 20 x 10 x 20 mm bracket, its far vertical edge rounded at 2 mm, hollowed at 2 mm
// through its near x side: the walls as thick as the round leave the inner corner sharp.
TEST_F(ModelRoad, ABracketWithA2mmFilletHollowsAt2mm) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("20 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    ASSERT_NEAR(block->max.z - block->min.z, 0.020f, 1e-5f);

    const float3 eye = cameraEye();
    const float nearX = eye.x < (block->min.x + block->max.x) / 2 ? block->min.x : block->max.x;
    const float farX = nearX == block->min.x ? block->max.x : block->min.x;
    const float nearY = eye.y < (block->min.y + block->max.y) / 2 ? block->min.y : block->max.y;
    const float midY = (block->min.y + block->max.y) / 2, midZ = (block->min.z + block->max.z) / 2;

    ASSERT_TRUE(pick({farX, nearY, midZ}, zp::ZephanId::Type::Edge));
    choose("Modelling", ZPCommandKey::Fillet);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Fillet; }));
    ASSERT_TRUE(typeAndCommit("2 mm", [] { return faceCount() == 7u; }));
    ASSERT_TRUE(inDefaultTool());
    ASSERT_TRUE(pick({nearX, midY, midZ}, zp::ZephanId::Type::Face));
    choose("Modelling", ZPCommandKey::Hollow);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::Hollow; }));
    ASSERT_TRUE(typeAndCommit("2 mm", [] { return faceCount() == 12u; })) << "the bracket did not hollow";
    ASSERT_TRUE(inDefaultTool());
    shoot("bracket-hollow-2mm.png");
    const double solid = 20.0 * 10 * 20 - (1 - M_PI / 4) * 4 * 20, cavity = 18.0 * 6 * 16;  // cubic millimetres
    const auto hollowed = theBlock();
    ASSERT_TRUE(hollowed);
    const double volume = zp::Engine::shared().database->perform([&](std::shared_ptr<zp::Database> const&) {
        zp::KernelHold hold;
        double amount = 0;
        int body = hollowed->body;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr), 0);
        return amount;
    });
    EXPECT_NEAR(volume * 1e9, solid - cavity, (solid - cavity) * 1e-6);
}

}  // namespace

namespace {

// With the sketch tool, a click on the wall of a hole, where no sketch can lie, is refused:
// it says so and ends the tool, leaving no sketch and no step behind.
TEST_F(ModelRoad, AClickOnAHolesWallStartsNoSketch) {
    auto& control = morvel->control();
    ASSERT_TRUE(inDefaultTool());
    const double corner[3] = {-0.02, -0.02, 0}, size[3] = {0.04, 0.04, 0.01};
    const double hole[3] = {0.02, 0.02, 0.008};  // from the corner
    zp::Engine::shared().database->perform([&](std::shared_ptr<zp::Database> const& document) {
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &body), 0);
        auto plate = std::make_shared<zp::ParasolidBodyElement>(body);
        plate->visibility = zp::Element::Visible;
        plate->generateVertexBuffers(false);
        document->append(plate);
        document->rebuildGPUVertexBuffer();
    });
    auto sketches = [] {
        return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
            return std::count_if(document->elements.begin(), document->elements.end(), [](auto const& element) {
                return std::dynamic_pointer_cast<zp::SketchElement>(element) != nullptr;
            });
        });
    };
    auto steps = [] { return zp::Engine::shared().undoManager->size(); };
    const auto sketchesBefore = sketches();
    const auto stepsBefore = steps();

    // The wall on the far side of the hole, half way down, as the camera sees it.
    const float3 eye = cameraEye();
    const zp::float2 away = simd::normalize(zp::float2{-eye.x, -eye.y});
    const float3 wall{0.006f * away.x, 0.006f * away.y, 0.005f};
    ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::Sketch));
    ASSERT_TRUE(waitFor([&] { return control.mode() == 1; }));
    clickAt(view, viewPointOf(control, wall));
    EXPECT_TRUE(waitFor([&] { return control.uiErrorMessage() == QStringLiteral("Face not planar"); }));
    EXPECT_TRUE(waitFor([&] { return control.mode() == 0; })) << "the refused start did not end the tool";
    shoot("model-8-hole-wall.png");
    EXPECT_EQ(sketches(), sketchesBefore) << "a sketch is left";
    EXPECT_EQ(steps(), stepsBefore) << "a step is left";
}

}  // namespace

// A block scaled twice about its corner, the scale gizmo dropped on another corner of
// what is shown and dragged again, then the move gizmo: each gizmo stands on the corner
// it was dropped on, that corner stays put, and the commit leaves the block there.
TEST_F(ModelRoad, TheGizmoStaysOnTheCornerItWasDroppedOnThroughTwoScales) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    auto block = theBlock();
    ASSERT_TRUE(block);
    const auto tool = [] {
        return std::dynamic_pointer_cast<zp::TransformWithGizmoManipulator>(zp::Engine::shared().inputManager);
    };
    ASSERT_TRUE(chooseFromMenuBar(ZPCommandKey::TransformUniformScale));
    ASSERT_TRUE(waitFor([&] { return tool() != nullptr; }));
    const float3 middle = (block->min + block->max) / 2.0f;
    clickAt(view, viewPointOf(control, {middle.x, middle.y, block->max.z}));
    ASSERT_TRUE(waitFor([&] { return tool() && !tool()->bodies.empty() && tool()->gizmo; })) << "the block is not taken";
    ASSERT_TRUE(typeAndSend("2", [&] { return tool()->steps.size() == 1; })) << "the factor was not taken";

    // The top corner nearest the camera, as the doubled block shows it.
    const float3 eye = cameraEye();
    const float3 corner{eye.x < middle.x ? block->min.x : block->max.x, eye.y < middle.y ? block->min.y : block->max.y,
                        block->max.z};
    const zp::double3 dropped = simd::convert<double>(block->min + (corner - block->min) * 2.0f);
    shoot("model-scale-1-doubled.png");
    const QPoint from = viewPointOf(control, simd::convert<float>(tool()->gizmo->workplane().origin));
    const QPoint to = viewPointOf(control, simd::convert<float>(dropped));
    ASSERT_TRUE(view->rect().contains(to)) << "the corner is out of the view at " << to.x() << "," << to.y();
    dragAlong(view, from, to);
    ASSERT_TRUE(waitFor([&] { return simd::distance(tool()->gizmo->workplane().origin, dropped) < 1e-6; }))
        << "the gizmo did not take the corner";
    EXPECT_EQ(tool()->steps.size(), 1u);

    // The scale arrow's grip, pulled up the screen.
    auto scale = std::dynamic_pointer_cast<zp::UniformScaleGizmoManipulator3D>(tool()->gizmo);
    ASSERT_TRUE(scale);
    scale->drawableGeometry();
    const float3 grip = (scale->scaleHandle.modelMatrix * zp::float4(0, 0, 700, 1)).xyz();
    const QPoint gripAt = viewPointOf(control, grip);
    dragAlong(view, gripAt, gripAt - QPoint(0, 30));
    ASSERT_TRUE(waitFor([&] { return tool()->steps.size() == 2; })) << "the drag made no step";
    shoot("model-scale-2-dropped-and-dragged.png");

    // What stands at the dropped-on corner: the corner of the block that was doubled there.
    const auto cornerShown = [&] {
        return (tool()->currentTransform * zp::double4(simd::convert<double>(corner), 1)).xyz();
    };
    EXPECT_LT(simd::distance(cornerShown(), dropped), 1e-7) << "the corner moved away from the gizmo";
    ASSERT_TRUE(chooseFromMenuBar(ZPCommandKey::TransformMove));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<zp::TranslateGizmoManipulator3D>(tool()->gizmo) != nullptr; }));
    EXPECT_LT(simd::distance(tool()->gizmo->workplane().origin, dropped), 1e-7) << "the move gizmo is off the block";
    shoot("model-scale-3-move-gizmo.png");

    const double factor = simd::length(tool()->currentTransform[0].xyz());
    ASSERT_TRUE(pressUntil(view, Qt::Key_Return, [&] { return control.mode() == 0; }));
    ASSERT_TRUE(waitFor([&] {
        auto now = theBlock();
        return now && std::abs(now->max.z - now->min.z - 0.010f * float(factor)) < 1e-6f;
    })) << "the block is not scaled";
    auto scaled = theBlock();
    for (int axis = 0; axis < 3; ++axis) {
        const float atCorner = corner[axis] == block->min[axis] ? scaled->min[axis] : scaled->max[axis];
        EXPECT_NEAR(atCorner, float(dropped[axis]), 1e-6f) << "axis " << axis;
    }
}

namespace {

std::shared_ptr<zp::TransformWithGizmoManipulator> transformTool() {
    return std::dynamic_pointer_cast<zp::TransformWithGizmoManipulator>(zp::Engine::shared().inputManager);
}

bool nearBox(Block const& a, Block const& b, float tolerance = 2e-6f) {
    for (int axis = 0; axis < 3; ++axis)
        if (std::abs(a.min[axis] - b.min[axis]) > tolerance || std::abs(a.max[axis] - b.max[axis]) > tolerance)
            return false;
    return true;
}

std::string text(Block const& b) {
    std::string s;
    for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}) s += std::to_string(v * 1000) + " ";
    return s + "mm";
}

}  // namespace

// The block moved, turned and scaled, each time by a drag and then a value typed over
// what the drag showed, and Done: each Done is one undo step, undo goes back to where
// the block stood before it and redo to what was typed, which is also what the project
// keeps; a value typed and left open is what one click on Done keeps.
TEST_F(ModelRoad, WhatIsTypedOverADragIsWhatUndoRedoAndTheStoreKeep) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudeTypedRectangle("10 mm"));
    std::vector<Block> stands{*theBlock()};

    // Into the open field, or the one typing in the view opens.
    auto typeOver = [&](QString const& value) -> ZPInputField* {
        if (ZPInputField* open = openValueField(morvel->window())) {
            open->selectAll();
            QTest::keyClicks(open, value);
            return open;
        }
        return typeInView(view, morvel->window(), value);
    };
    auto clickDone = [&] {
        QAbstractButton* done = shownButton(morvel->window(), ZPCommandKey::Confirm);
        if (!done) return ::testing::AssertionFailure() << "no Done";
        clickWhereShown(*done);
        if (!waitFor([&] { return control.mode() == zp::input_mode::Default; }))
            return ::testing::AssertionFailure() << "one click on Done did not end the tool";
        return ::testing::AssertionSuccess();
    };
    // The block taken by the tool of the key, a handle dragged, a value typed over it.
    auto dragThenType = [&](Qt::Key key, std::function<std::pair<QPoint, QPoint>()> const& grip, QString const& value,
                            bool withReturn) {
        if (!pressUntil(view, key, [] { return transformTool() != nullptr; }))
            return ::testing::AssertionFailure() << "the key started no transform";
        const Block now = *theBlock();
        clickAt(view, viewPointOf(control, {(now.min.x + now.max.x) / 2, (now.min.y + now.max.y) / 2, now.max.z}));
        if (!waitFor([] { return transformTool() && !transformTool()->bodies.empty() && transformTool()->gizmo; }))
            return ::testing::AssertionFailure() << "the block is not taken";
        const auto [from, to] = grip();
        dragAlong(view, from, to);
        if (!waitFor([] { return transformTool()->steps.size() == 1; }))
            return ::testing::AssertionFailure() << "the drag moved nothing";
        const zp::double4x4 dragged = transformTool()->currentTransform;
        ZPInputField* field = typeOver(value);
        if (!field) return ::testing::AssertionFailure() << "no value field to type in";
        if (withReturn) {
            QTest::keyClick(field, Qt::Key_Return);
            if (!waitFor([&] { return !(transformTool()->currentTransform == dragged); }))
                return ::testing::AssertionFailure() << "the typed value was not taken";
        }
        return clickDone();
    };
    auto stepsBack = [&](bool redo, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t before = zp::Engine::shared().undoManager->doneCount();
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QTest::keyClick(focus, Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
            if (!waitFor([&] { return zp::Engine::shared().undoManager->doneCount() != before; }))
                return ::testing::AssertionFailure() << (redo ? "redo " : "undo ") << i << " did nothing";
            spin(200);
        }
        return ::testing::AssertionSuccess();
    };

    // Move: the x arrow dragged, then 30 mm typed.
    auto move = dragThenType(
        Qt::Key_M,
        [&] {
            auto gizmo = std::dynamic_pointer_cast<zp::TranslateGizmoManipulator3D>(transformTool()->gizmo);
            gizmo->drawableGeometry();
            const float3 grip = (gizmo->handles[0].modelMatrix * zp::float4(0, 0, 400, 1)).xyz();
            return std::pair{viewPointOf(control, grip), viewPointOf(control, grip + float3{0.012f, 0, 0})};
        },
        "30 mm", true);
    ASSERT_TRUE(move);
    Block moved = stands.back();
    moved.min.x += 0.030f;
    moved.max.x += 0.030f;
    ASSERT_TRUE(waitFor([&] { return nearBox(*theBlock(), moved); })) << text(*theBlock());
    stands.push_back(moved);
    shoot("model-typed-1-moved.png");

    // Rotate: the third ring turned a quarter, then 45 degrees typed, about the corner.
    auto turn = dragThenType(
        Qt::Key_R,
        [&] {
            auto gizmo = std::dynamic_pointer_cast<zp::RotateGizmoManipulator3D>(transformTool()->gizmo);
            gizmo->drawableGeometry();
            const zp::float4x4 ring = *gizmo->handle(3).modelMatrix;
            const float r = 600 * float(M_SQRT1_2);
            return std::pair{viewPointOf(control, (ring * zp::float4(r, 0, r, 1)).xyz()),
                             viewPointOf(control, (ring * zp::float4(-r, 0, r, 1)).xyz())};
        },
        "45", true);
    ASSERT_TRUE(turn);
    {
        const Block now = *theBlock();
        const float across = 0.030f * float(M_SQRT1_2);
        EXPECT_NEAR(now.max.x - now.min.x, across, 2e-6f) << text(now);
        EXPECT_NEAR(now.max.y - now.min.y, across, 2e-6f) << text(now);
        EXPECT_NEAR(now.max.z - now.min.z, 0.010f, 2e-6f) << text(now);
        stands.push_back(now);
    }
    shoot("model-typed-2-turned.png");

    // Scale: the arrow pulled, then 2 typed and left open: Done takes it.
    auto scale = dragThenType(
        Qt::Key_U,
        [&] {
            auto gizmo = std::dynamic_pointer_cast<zp::UniformScaleGizmoManipulator3D>(transformTool()->gizmo);
            gizmo->drawableGeometry();
            const QPoint grip = viewPointOf(control, (gizmo->scaleHandle.modelMatrix * zp::float4(0, 0, 700, 1)).xyz());
            return std::pair{grip, grip - QPoint(0, 30)};
        },
        "2", false);
    ASSERT_TRUE(scale);
    {
        const Block now = *theBlock();
        EXPECT_NEAR(now.max.z - now.min.z, 0.020f, 2e-6f) << "the factor typed and left open " << text(now);
        stands.push_back(now);
    }
    shoot("model-typed-3-scaled.png");
    ASSERT_EQ(stands.size(), 4u);

    // One Done, one step: undo goes back through exactly where the block stood.
    for (std::size_t back = 1; back <= 3; ++back) {
        ASSERT_TRUE(stepsBack(false, 1));
        EXPECT_TRUE(waitFor([&] { return nearBox(*theBlock(), stands[3 - back]); }))
            << "undo " << back << ": " << text(*theBlock()) << " against " << text(stands[3 - back]);
    }
    for (std::size_t forward = 1; forward <= 3; ++forward) {
        ASSERT_TRUE(stepsBack(true, 1));
        EXPECT_TRUE(waitFor([&] { return nearBox(*theBlock(), stands[forward]); }))
            << "redo " << forward << ": " << text(*theBlock()) << " against " << text(stands[forward]);
    }

    // What the project keeps is what was committed.
    const auto project = control.currentProject();
    control.closeCurrentProject();
    ASSERT_TRUE(waitFor([] { return documentCounts().bodies == 0u; }, 20000)) << "the project did not close";
    control.openProject(project);
    // Drawn once its deferred drawing is filled in.
    ASSERT_TRUE(waitFor([] { auto block = theBlock(); return block && block->max.z > block->min.z; }, 20000))
        << "the project did not open";
    EXPECT_TRUE(nearBox(*theBlock(), stands[3])) << text(*theBlock()) << " against " << text(stands[3]);
}
