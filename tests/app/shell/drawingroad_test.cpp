// The road a person walks in the window, with synthesised input on the real GL view
// and the real engine: a new project, a rectangle in its sketch with typed sizes,
// an extrusion by a typed distance, and the shaded body on screen.
#include "app/commands/inputpanel.h"
#include "app/shell/appsidebar.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/dropdownmenu.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/windowroadfixture.h"

#include <QApplication>
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

class DrawingRoad : public WindowRoadTest {};

TEST_F(DrawingRoad, NewProjectRectangleAndExtrusionShowAShadedBody) {
    auto& control = morvel->control();
    // The toolbars' buttons are named by their commands' names.
    auto button = [&](QObject const& holder, QString const& name) {
        auto* found = holder.findChild<QAbstractButton*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        if (found) found->click();
        spin(200);
    };

    // A new project starts in its sketch; the rectangle goes from the centre up and right.
    QPoint const corner = view->rect().center();
    QPoint const opposite = corner + QPoint(140, -70);
    QPoint const inside = (corner + opposite) / 2;
    button(morvel->window(), ZPCommand::command(ZPCommandKey::SketchRectangle).tooltip);
    ASSERT_TRUE(waitFor([&] { return control.subMode() == 4; }));
    clickAt(view, corner);
    ASSERT_TRUE(moveUntil(view, opposite, [&] { return control.inputPanelDefinition()->fields().size() == 2; }));
    // The width, then Tab sends it and moves to the height; sizes near what the pointer shows.
    ZPInputField* field = typeInView(view, morvel->window(), "15 mm");
    ASSERT_NE(field, nullptr) << "typing in the view opened no value field";
    keep(morvel->window().grab().toImage(), "road-1-typing-size.png");
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return (field = openValueField(morvel->window())) != nullptr; }));
    QTest::keyClicks(field, "1,5mm");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(control.showKeyPadInputId());
    EXPECT_EQ(morvel->window().focusWidget(), view);
    clickAt(view, opposite);
    EXPECT_TRUE(waitFor([] { return documentCounts().curves == 4u; }));
    EXPECT_NEAR(sketchLength(), 2 * (0.015 + 0.0015), 1e-9) << "the typed sizes did not reach the rectangle";
    QImage const sketched = view->grabFramebuffer();
    keep(sketched, "road-1-rectangle.png");
    keep(morvel->window().grab().toImage(), "road-1-sketch-window.png");

    // Extrude is a row of the window toolbar's "Modelling" menu.
    auto* modelling = morvel->window().findChild<zpDropDownMenuCommand*>(QStringLiteral("Modelling"));
    ASSERT_NE(modelling, nullptr);
    modelling->click();
    ASSERT_TRUE(waitFor([&] { return modelling->popover() && modelling->popover()->isVisible(); }));
    keep(modelling->popover()->grab().toImage(), "road-2-modelling-menu.png");
    button(*modelling->popover(), ZPCommand::command(ZPCommandKey::Extrude).tooltip);
    EXPECT_FALSE(modelling->isPopoverPresented());
    ASSERT_TRUE(waitFor([&] { return control.mode() == 2; }));
    ASSERT_TRUE(pickRegionToExtrude(view, control, inside));
    keep(view->grabFramebuffer(), "road-2-contour.png");
    keep(morvel->window().grab().toImage(), "road-2-extrude-window.png");
    ASSERT_TRUE(typeInView(view, morvel->window(), "12 mm")) << "typing in the view opened no distance field";
    keep(morvel->window().grab().toImage(), "road-2-typing-distance.png");
    QTest::keyClick(openValueField(morvel->window()), Qt::Key_Return);
    EXPECT_FALSE(control.showKeyPadInputId());
    // Above the rectangle the light background shows the preview's darker shaded side.
    QPoint const probe = inside - QPoint(0, 50);
    EXPECT_GT(grey(sketched, probe), 200);
    EXPECT_TRUE(waitFor([&] { return grey(view->grabFramebuffer(), probe) < 190; })) << "no preview";
    keep(view->grabFramebuffer(), "road-3-preview.png");
    QTest::keyClick(view, Qt::Key_Return);

    EXPECT_TRUE(waitFor([] { return documentCounts().bodies == 1u; }));
    EXPECT_EQ(documentCounts().visibleSketches, 0u);
    QImage extruded;
    EXPECT_TRUE(waitFor([&] {
        extruded = view->grabFramebuffer();
        return grey(extruded, probe) < 190;
    }));
    keep(extruded, "road-4-body.png");

    // The sidebar lists the sketch and the body made from it.
    auto* sidebar = morvel->window().findChild<AppSideBar*>();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(waitFor([&] { return sidebar->items().size() == 2; }));
    keep(morvel->window().grab().toImage(), "road-5-window.png");
}

}  // namespace

// A shape given its sizes but never placed goes with the sketch: leaving the sketch
// hands the view back its own camera, and nothing the tool drew may come back with it.
// The sizes typed are the shape: Return after the last one draws the rectangle as the
// click would, Return after the first hands the next value to the height, and Done,
// the click on the Done button, keeps what was drawn with nothing of the preview left.
TEST_F(DrawingRoad, LeavingTheSketchRightAfterTypingARectangleKeepsItAndNothingOfThePreview) {
    auto& control = morvel->control();
    auto click = [&](ZPCommandKey key) {
        auto* found = morvel->window().findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
        ASSERT_NE(found, nullptr);
        found->click();
        spin(200);
    };
    QPoint const corner = view->rect().center();
    click(ZPCommandKey::SketchRectangle);
    ASSERT_TRUE(waitFor([&] { return control.subMode() == 4; }));
    clickAt(view, corner);
    ASSERT_TRUE(moveUntil(view, corner + QPoint(140, -70),
                          [&] { return control.inputPanelDefinition()->fields().size() == 2; }));
    ZPInputField* field = typeInView(view, morvel->window(), "20 mm");
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return (field = openValueField(morvel->window())) != nullptr; }));
    QTest::keyClicks(field, "10 mm");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return documentCounts().curves == 4u; })) << "Return did not draw the rectangle";
    // 40, Return, 30, Return: the 30 is the height.
    const QPoint second = corner + QPoint(-160, 60);
    clickAt(view, second);
    ASSERT_TRUE(moveUntil(view, second + QPoint(-140, 70),
                          [&] { return control.inputPanelDefinition()->fields().size() == 2; }));
    field = typeInView(view, morvel->window(), "40 mm");
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return openValueField(morvel->window()) == nullptr; }));
    field = typeInView(view, morvel->window(), "30 mm");
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return documentCounts().curves == 8u; })) << "the second rectangle was not drawn";
    EXPECT_NEAR(sketchLength(), 2 * (0.020 + 0.010) + 2 * (0.040 + 0.030), 1e-9);
    keep(view->grabFramebuffer(), "typed-rectangles.png");
    click(ZPCommandKey::Confirm);
    ASSERT_TRUE(waitFor([&] { return control.mode() == 0; }));
    spin(500);
    auto drawn = [] {
        return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto const& geometry = *document->temporaryDrawables->geometry;
            return geometry.drawablePolylines->size() + geometry.meshSymbolVertices->size() +
                   geometry.meshTextVertices->size();
        });
    };
    EXPECT_EQ(drawn(), 0u) << "the preview, its labels or its marker are still drawn";
    EXPECT_EQ(documentCounts().curves, 8u) << "Done dropped what was typed";
}
