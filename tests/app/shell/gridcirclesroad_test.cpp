// Circles drawn on the grid in the running window, as a person draws a row of them:
// each centre on a grid node and its rim a short move away, or its diameter typed,
// and a second circle on a centre just used. Every circle is made as it was meant.
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "tests/support/windowroadfixture.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace zp::test;

class GridCirclesRoad : public WindowRoadTest {
protected:
    void SetUp() override {
        WindowRoadTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(activateUntilActive(&morvel->window()));
        ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::SketchCircle));
        ASSERT_TRUE(waitFor([&] { return morvel->control().subMode() == 3; }));
        view->setFocus();
        ASSERT_TRUE(zoomUntilAStepIsWide());
    }
    int pixelsPerStep() const { return (pointOf(node(1)) - pointOf(node(0))).manhattanLength() / 2; }
    // Zoomed in until a grid step spans some 40 to 120 points, as in a view of parts a
    // few centimetres big; the step follows the zoom in half decades.
    bool zoomUntilAStepIsWide() {
        for (int notch = 0; notch < 60; ++notch) {
            step = zp::Engine::shared().grid.step;
            if (pixelsPerStep() >= 40 && pixelsPerStep() <= 120) return true;
            const QPointF at = view->rect().center();
            QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, pixelsPerStep() < 40 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            spin(150);
        }
        return false;
    }
    // The n-th grid node of the row, two steps apart, left of the view's centre and below it.
    zp::double2 node(int n) const { return {step * (2 * n - 4), -2 * step}; }
    QPoint pointOf(zp::double2 p) const {
        return viewPointOf(morvel->control(), zp::float3{float(p.x), float(p.y), 0});
    }
    static std::vector<std::shared_ptr<zp::Circle2D>> circles() {
        return zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
            std::vector<std::shared_ptr<zp::Circle2D>> found;
            for (auto const& element : document->elements)
                if (auto sketch = std::dynamic_pointer_cast<zp::SketchElement>(element))
                    for (auto const& curve : sketch->geometries)
                        if (auto circle = std::dynamic_pointer_cast<zp::Circle2D>(curve)) found.push_back(circle);
            return found;
        });
    }
    // Each circle on its own node, in the order drawn.
    void expectCentresOnTheNodes(std::size_t count) {
        ASSERT_TRUE(waitFor([&] { return circles().size() == count; })) << circles().size() << " circles";
        auto made = circles();
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_LT(simd::distance(made[i]->center, node(int(i))), step * 1e-6) << "circle " << i;
    }

    double step = 0;
};

TEST_F(GridCirclesRoad, ARimAShortMoveFromItsCentreIsNotSnappedOntoTheCentre) {
    // A fifth of a step: within the grid's reach of the centre's node, as a quick hand moves.
    const int move = pixelsPerStep() / 5;
    for (int n = 0; n < 4; ++n) {
        const QPoint centre = pointOf(node(n));
        clickAt(view, centre);
        hoverTo(view, centre + QPoint(move / 2, 0));
        clickAt(view, centre + QPoint(move, 0));
    }
    ASSERT_NO_FATAL_FAILURE(expectCentresOnTheNodes(4));
    for (auto const& circle : circles()) {
        EXPECT_GT(circle->radius, 0.1 * step) << "the rim went back onto the centre";
        EXPECT_LT(circle->radius, 0.3 * step) << "the next centre was taken for the rim";
    }
    EXPECT_FALSE(morvel->control().uiErrorMessage()) << "no click was refused";
    keep(view->grabFramebuffer(), "grid-circles-rims.png");
}

TEST_F(GridCirclesRoad, ATypedDiameterMakesEachCircle) {
    // Well inside a step, so that no circle's rim comes near the next centre.
    const double diameter = std::round(step * 8e5) / 1e6;
    const QString typed = QString::number(diameter * 1000, 'f', 3) + QStringLiteral(" mm\r");
    for (int n = 0; n < 4; ++n) {
        clickAt(view, pointOf(node(n)));
        postKeys(morvel->window(), typed);
        spin(QApplication::doubleClickInterval() + 300);
    }
    ASSERT_NO_FATAL_FAILURE(expectCentresOnTheNodes(4));
    for (auto const& circle : circles()) EXPECT_NEAR(circle->radius, diameter / 2, 1e-9);
    keep(view->grabFramebuffer(), "grid-circles-typed.png");
}

// A boss and its hole: the centre clicked again right after the first circle's Return
// starts the second circle there, and its value sizes it alone.
TEST_F(GridCirclesRoad, TheCentreClickedAgainStartsAConcentricCircle) {
    const double outer = std::round(step * 8e5) / 1e6, inner = std::round(step * 3e5) / 1e6;
    const QPoint centre = pointOf(node(1));
    for (double diameter : {outer, inner}) {
        clickAt(view, centre);
        postKeys(morvel->window(), QString::number(diameter * 1000, 'f', 3) + QStringLiteral(" mm\r"));
        spin(QApplication::doubleClickInterval() + 300);
    }
    ASSERT_TRUE(waitFor([&] { return circles().size() == 2; })) << circles().size() << " circles";
    std::vector<double> diameters;
    for (auto const& circle : circles()) {
        EXPECT_LT(simd::distance(circle->center, node(1)), step * 1e-6);
        diameters.push_back(2 * circle->radius);
    }
    std::sort(diameters.begin(), diameters.end());
    EXPECT_NEAR(diameters[0], inner, 1e-9);
    EXPECT_NEAR(diameters[1], outer, 1e-9) << "the second value resized the first circle";
    keep(view->grabFramebuffer(), "grid-circles-concentric.png");
}

}  // namespace
