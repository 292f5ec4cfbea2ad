// Split Bodies as a person meets it in the window, with synthesised input on the real GL
// view and engine: a plate extruded downwards by a typed negative distance, a default
// plane picked in the view, its square dragged across the plate and the cut committed by
// a click, without the tool ending before that click.
#include "app/services/usersettings.h"
#include "app/toolbar/dropdownmenu.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/sectionwithsheetinputmanager.h"
#include "tests/support/modellingroad.h"
#include "tests/support/windowroadfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zp::test;
using zp::float3;

struct Bounds {
    float3 min, max;
};

std::vector<Bounds> bodyBounds() {
    return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::vector<Bounds> found;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element); body && body->hasValidBody())
                if (auto box = document->elementVisibleBoundingBox(body->zephanId, zp::float4x4::identity()))
                    found.push_back({box->min, box->max});
        return found;
    });
}

std::shared_ptr<zp::SectionWithSheetInputManager> sectionTool() {
    return std::dynamic_pointer_cast<zp::SectionWithSheetInputManager>(zp::Engine::shared().inputManager);
}

class SplitRoad : public WindowRoadTest {
protected:
    // In millimetres, whatever the locale: the default planes' squares then sit 6 mm out.
    void SetUp() override {
        UserSettings::standard().setValue(settingskeys::measurementSystem,
                                          int(GeneralSettings::MeasurementSystem::metric));
        WindowRoadTest::SetUp();
    }
    void choose(QString const& menuName, ZPCommandKey key) {
        ASSERT_TRUE(chooseFromMenu(morvel->window(), menuName, key));
    }
    void shoot(char const* name) {
        spin(600);
        keep(morvel->window().grab().toImage(), name);
    }
    // A 20 x 10 mm rectangle about the origin, extruded 3 mm downwards: typed "-3 mm".
    void extrudePlate() {
        auto& control = morvel->control();
        const QPoint corner = viewPointOf(control, {-0.010f, -0.005f, 0});
        const QPoint opposite = viewPointOf(control, {0.010f, 0.005f, 0});
        ASSERT_TRUE(drawTypedRectangle(control, morvel->window(), view, corner, opposite, "20 mm", "10 mm"));
        choose("Modelling", ZPCommandKey::Extrude);
        ASSERT_TRUE(waitFor([&] { return control.mode() == 2; }));
        ASSERT_TRUE(pickRegionToExtrude(view, control, (corner + opposite) / 2));
        ZPInputField* field = typeInView(view, morvel->window(), "-3 mm");
        ASSERT_NE(field, nullptr) << "the minus opened no value field";
        EXPECT_EQ(field->text(), "-3 mm");
        QTest::keyClick(field, Qt::Key_Return);
        spin(500);
        ASSERT_TRUE(pressUntil(view, Qt::Key_Return, [] { return documentCounts().bodies == 1u; }));
        ASSERT_TRUE(pressUntil(view, Qt::Key_Escape, [&] { return control.mode() == 0; }));
        auto plate = bodyBounds();
        ASSERT_EQ(plate.size(), 1u);
        EXPECT_NEAR(plate[0].max.z, 0, 1e-5f) << "the plate lies below its sketch";
        EXPECT_NEAR(plate[0].min.z, -0.003f, 1e-5f);
        ASSERT_LT(plate[0].min.x, 0);
        ASSERT_GT(plate[0].max.x, 0);
    }
    using Kind = zp::SectionWithSheetInputManager::CutterKind;
    // Hovers until the view highlights an entity of the type there, clicks, and waits for
    // the tool to take it as a cutter of the kind.
    ::testing::AssertionResult pickUntil(QPoint at, zp::ZephanId::Type type, Kind kind) {
        auto& control = morvel->control();
        const bool hovered = moveUntil(view, at, [&] {
            auto const& id = control.highlightedElementForContextMenu();
            return id && id->type == uint8_t(type);
        });
        if (!hovered) return ::testing::AssertionFailure() << "nothing of type " << int(type) << " under the pointer";
        clickAt(view, at);
        if (!waitFor([&] { auto tool = sectionTool(); return tool && tool->arrow && tool->cutterKind == kind; }))
            return ::testing::AssertionFailure()
                   << "the pick ended the tool or gave another cutter: mode " << control.mode() << ", cutter "
                   << (sectionTool() ? int(sectionTool()->cutterKind) : -1);
        return ::testing::AssertionSuccess();
    }
    // The cutter's arrow dragged outwards until its value is at least the size.
    ::testing::AssertionResult dragArrowOut(double size) {
        auto& control = morvel->control();
        auto tool = sectionTool();
        if (!tool || !tool->arrow) return ::testing::AssertionFailure() << "no arrow";
        const zp::double3 base = tool->arrow->base(), axis = tool->arrow->axis();
        const QPointF from = viewPointOf(control, simd::convert<float>(base));
        const QPointF ahead = viewPointOf(control, simd::convert<float>(base + axis * 0.002));
        const QPointF towards = (ahead - from) / std::hypot((ahead - from).x(), (ahead - from).y());
        for (int attempt = 0; attempt < 6 && tool->value < size; ++attempt) {
            const QPointF grip = from + towards * (20 + 8 * attempt);
            drag(grip, grip + towards * 250);
        }
        if (tool->value < size) return ::testing::AssertionFailure() << "the arrow did not size the square";
        return ::testing::AssertionSuccess();
    }
    // A left drag sent to the view in small steps, as a hand moves.
    void drag(QPointF from, QPointF to) {
        QTest::mouseMove(view, from.toPoint());
        // The arrow's hover runs off the main thread: it must be under the pointer first.
        spin(400);
        QTest::mousePress(view, Qt::LeftButton, {}, from.toPoint());
        constexpr int steps = 30;
        for (int step = 1; step <= steps; ++step) {
            const QPointF at = from + (to - from) * (double(step) / steps);
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            spin(15);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, to.toPoint());
        spin(500);
    }
};

TEST_F(SplitRoad, APlanePickedInTheViewIsSizedAndCommittedWithoutLeavingTheTool) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudePlate());
    shoot("split-1-plate.png");

    // The plate's top face picked first, as a person may; then the default plane x = 0 by
    // its square above the plate, and the face again to take it back: the plane cuts.
    choose("Modelling", ZPCommandKey::SplitBody);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::SplitBody; }));
    const QPoint top = viewPointOf(control, {-0.005f, 0, 0});
    const QPoint square = viewPointOf(control, {0, 0.006f, 0.006f});
    ASSERT_TRUE(pickUntil(top, zp::ZephanId::Type::Face, Kind::Face));
    ASSERT_TRUE(pickUntil(square, zp::ZephanId::Type::OriginPlane, Kind::Face)) << "the face still comes first";
    // Clear of the face's arrow, which would take the click.
    QPoint clear = top;
    {
        const zp::double3 arrowAt = sectionTool()->arrow->base();
        double farthest = -1;
        for (zp::double3 p : {zp::double3{-0.005, 0, 0}, zp::double3{0.005, 0, 0}, zp::double3{-0.005, 0.003, 0},
                              zp::double3{0.005, -0.003, 0}}) {
            const double away = simd::length(p - arrowAt);
            if (away > farthest) farthest = away, clear = viewPointOf(control, simd::convert<float>(p));
        }
    }
    ASSERT_TRUE(pickUntil(clear, zp::ZephanId::Type::Face, Kind::Plane));
    EXPECT_EQ(control.mode(), zp::input_mode::SplitBody);
    shoot("split-2-picked.png");

    // The arrow dragged outwards until the square spans the plate.
    ASSERT_TRUE(dragArrowOut(0.008));
    EXPECT_EQ(control.mode(), zp::input_mode::SplitBody);
    shoot("split-3-sized.png");

    // A click beside the model commits the cut: two pieces of the plate.
    clickAt(view, view->rect().bottomLeft() + QPoint(120, -60));
    ASSERT_TRUE(waitFor([] { return documentCounts().bodies == 2u; })) << "the cut was not committed";
    EXPECT_TRUE(waitFor([&] { return control.mode() == 0; }));
    const auto pieces = bodyBounds();
    ASSERT_EQ(pieces.size(), 2u);
    for (auto const& piece : pieces) {
        EXPECT_TRUE(std::abs(piece.min.x) < 1e-5f || std::abs(piece.max.x) < 1e-5f) << "a piece ends at x = 0";
        EXPECT_NEAR(piece.min.z, -0.003f, 1e-5f);
    }
    shoot("split-4-cut.png");
}

}  // namespace

namespace {

// The default plane z = 0 lies on the plate's top face: the cut it would make is no cut.
// Done then says why nothing was split, and the refusal of the pick does not stay up as
// if it were the answer to Done.
TEST_F(SplitRoad, ADoneThatSplitsNothingSaysWhy) {
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(extrudePlate());
    choose("Modelling", ZPCommandKey::SplitBody);
    ASSERT_TRUE(waitFor([&] { return control.mode() == zp::input_mode::SplitBody; }));
    // The plane's square beside the plate, off its top face.
    ASSERT_TRUE(pickUntil(viewPointOf(control, {0.007f, 0.0075f, 0}), zp::ZephanId::Type::OriginPlane, Kind::Plane));
    shoot("split-nothing-1-picked.png");
    const QString picked = control.uiErrorMessage().value_or(QStringLiteral("none"));
    ASSERT_TRUE(dragArrowOut(0.012));
    shoot("split-nothing-2-sized.png");

    QAbstractButton* done = nullptr;
    for (auto* button : morvel->window().findChildren<QAbstractButton*>(ZPCommand::command(ZPCommandKey::Confirm).tooltip))
        if (button->isVisible()) done = button;
    ASSERT_TRUE(done);
    done->click();
    ASSERT_TRUE(waitFor([&] { return control.mode() == 0; }));
    spin(500);
    EXPECT_EQ(documentCounts().bodies, 1u);
    EXPECT_EQ(control.uiErrorMessage().value_or(QStringLiteral("none")).toStdString(),
              "Nothing was split: the cut does not pass through a body")
        << "after the pick: " << picked.toStdString();
    shoot("split-nothing-3-done.png");
}

}  // namespace
