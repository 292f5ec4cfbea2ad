// Quick hands in the running window: keys typed right after a click or a Tab, all
// queued before the window reads the first, each reach the field they were meant for.
#include "tests/support/windowroadfixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace zp::test;

class QuickInputRoad : public WindowRoadTest {
protected:
    void startTool(ZPCommandKey key, int subMode) {
        ASSERT_TRUE(activateUntilActive(&morvel->window()));
        ASSERT_TRUE(clickCommandButton(morvel->window(), key));
        ASSERT_TRUE(waitFor([&] { return morvel->control().subMode() == subMode; }));
        view->setFocus();
    }
};

TEST_F(QuickInputRoad, KeysTypedBackToBackReachTheFieldsTheyWereMeantFor) {
    auto& control = morvel->control();
    const QPoint start = view->rect().center() + QPoint(200, 0);
    struct Case {
        const char* name;
        ZPCommandKey tool;
        int subMode;
        // Typed at once after the first click (and a move, unless the pointer stays); the
        // second click ends the shape, unless its typed values ended it already (a circle's
        // diameter): that click then begins a circle the escape drops.
        QString keys;
        enum class Then { FieldsOpenOnAMove, HoverAtOnce, StayOnThePoint } then;
        std::size_t curves;
        double length;
    };
    const Case cases[] = {
        {"a rectangle's width, Tab, its height", ZPCommandKey::SketchRectangle, 4, "60 mm\t40 mm\r",
         Case::Then::FieldsOpenOnAMove, 4, 2 * (0.060 + 0.040)},
        {"a circle's diameter while its centre's click still waits", ZPCommandKey::SketchCircle, 3, "20 mm\r",
         Case::Then::HoverAtOnce, 1, std::numbers::pi * 0.020},
        {"a circle's diameter, the pointer still on the centre", ZPCommandKey::SketchCircle, 3, "6 mm\r",
         Case::Then::StayOnThePoint, 1, std::numbers::pi * 0.006},
        {"a rectangle's sizes, the pointer still on the corner", ZPCommandKey::SketchRectangle, 4, "60 mm\t40 mm\r",
         Case::Then::StayOnThePoint, 4, 2 * (0.060 + 0.040)},
    };
    std::size_t curves = 0;
    double length = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startTool(c.tool, c.subMode);
        // Each shape apart, away from the labels of the one before.
        const QPoint corner = start + QPoint(-140, 0) * int(&c - cases);
        const QPoint beside = corner + QPoint(60, -40);
        switch (c.then) {
        case Case::Then::FieldsOpenOnAMove:
            clickAt(view, corner);
            ASSERT_TRUE(moveUntil(view, beside, [&] { return !control.inputPanelDefinition()->fields().isEmpty(); }));
            break;
        case Case::Then::HoverAtOnce:
            QTest::mouseClick(view, Qt::LeftButton, {}, corner);
            hoverTo(view, beside);
            break;
        case Case::Then::StayOnThePoint:
            clickAt(view, corner);
            break;
        }
        postKeys(morvel->window(), c.keys);
        spin(QApplication::doubleClickInterval() + 500);
        EXPECT_FALSE(control.showKeyPadInputId()) << "Return closed the field";
        if (c.then == Case::Then::StayOnThePoint) hoverTo(view, beside);
        clickAt(view, beside);
        curves += c.curves;
        length += c.length;
        EXPECT_TRUE(waitFor([&] { return documentCounts().curves == curves; }));
        EXPECT_NEAR(sketchLength(), length, 1e-9);
        keep(view->grabFramebuffer(), "quick-typing.png");
        QTest::keyClick(view, Qt::Key_Escape);
        spin(300);
    }
}

}  // namespace
