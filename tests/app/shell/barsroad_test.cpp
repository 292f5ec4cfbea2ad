// The bars over the 3D view in the running window, on the real engine and GL view:
// a new project's sketch shows the view-normal button; a rectangle's side, picked,
// shows its measurement in the readout; a long operation covers the content.
#include "app/commands/geometryinfoview.h"
#include "app/commands/gridsizeview.h"
#include "app/commands/infoview.h"
#include "app/commands/nativetooltip.h"
#include "app/shell/longoperationmodal.h"
#include "app/shell/mainview.h"
#include "app/shell/topmessages.h"
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/sidecontrolsbar.h"
#include "app/view3d/renderview.h"
#include "tests/support/windowroadfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

// The whole display: popups and tooltips are windows of their own.
QImage display() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

class BarsRoad : public WindowRoadTest {};

// A tool's message banner at the top of the view: the GL view draws value labels
// below the banner's place while it shows, where they please once it is gone.
TEST_F(BarsRoad, TheGlViewKeepsValueLabelsOutOfTheMessageBanner) {
    ContentView* content = morvel->window().container()->mainView()->content();
    auto* gl = dynamic_cast<view3d::RenderView*>(view);
    ASSERT_NE(gl, nullptr);
    morvel->control().setUIMessage(QStringLiteral("select contours to extrude"), QStringLiteral("Extrude"));
    ASSERT_TRUE(waitFor([&] { return content->messages()->isVisible() && gl->labelKeepOutArea().has_value(); }));
    const QRect banner = content->messages()->geometry();
    EXPECT_TRUE(gl->labelKeepOutArea()->contains(banner));
    EXPECT_LT(gl->labelKeepOutArea()->bottom(), banner.bottom() + 20) << "only a small margin below it";

    morvel->control().setUIMessage(std::nullopt, std::nullopt);
    EXPECT_TRUE(waitFor([&] { return !gl->labelKeepOutArea().has_value(); }));
}

// The tool column, too tall for a low window, scrolled by the wheel under a pointer that
// stays still: the hover and its tip leave the tool that moved away.
TEST_F(BarsRoad, AToolColumnScrolledByTheWheelTakesItsHoverAlong) {
    morvel->window().resize(1200, 400);
    spin(600);
    ContentView* content = morvel->window().container()->mainView()->content();
    auto* holder = qobject_cast<QScrollArea*>(content->sideControls());
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(waitFor([&] { return holder->verticalScrollBar()->maximum() > 0; })) << "the column fits; nothing scrolls";
    auto tipShown = [](StyledButton* button) {
        if (auto* command = qobject_cast<zpButtonCommand*>(button)) return command->tip().isShown();
        if (auto* toggle = qobject_cast<zpToogleCommand*>(button)) return toggle->tip().isShown();
        return false;
    };
    // A tool near the top of the column's view, with the pointer on it.
    QPoint global;
    StyledButton* before = nullptr;
    for (int y = 10; y < holder->viewport()->height() && !before; y += 4) {
        global = holder->viewport()->mapToGlobal(QPoint(holder->viewport()->width() / 2, y));
        before = qobject_cast<StyledButton*>(QApplication::widgetAt(global));
    }
    ASSERT_NE(before, nullptr);
    QCursor::setPos(global);
    const QPoint inWindow = morvel->window().mapFromGlobal(global);
    ASSERT_TRUE(waitFor([&] {
        QTest::mouseMove(morvel->window().windowHandle(), inWindow);
        return before->hoovering();
    })) << "the pointer's tool shows no hover";
    EXPECT_TRUE(tipShown(before));

    // Four notches down, as the tool under the pointer hands them on to the column's holder.
    const int scrolled = holder->verticalScrollBar()->value();
    QWidget* scroller = holder->viewport();
    QWheelEvent wheel(QPointF(scroller->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, -4 * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroller, &wheel);
    spin(100);
    ASSERT_NE(holder->verticalScrollBar()->value(), scrolled) << "the wheel scrolled nothing";
    auto* under = qobject_cast<StyledButton*>(QApplication::widgetAt(global));
    ASSERT_NE(under, before) << "the same tool is still under the pointer";
    EXPECT_FALSE(before->hoovering()) << "the tool moved away keeps its hover";
    EXPECT_FALSE(tipShown(before)) << "the tool moved away keeps its tip";
    if (under) {
        EXPECT_TRUE(under->hoovering()) << "the tool now under the pointer shows no hover";
    }
}

TEST_F(BarsRoad, SketchSelectionShowsItsMeasurementAndALongOperationCoversTheContent) {
    auto& control = morvel->control();
    ContentView* content = morvel->window().container()->mainView()->content();
    InfoView* bar = content->infoBar();
    EXPECT_TRUE(bar->viewNormalButton()->isVisible()) << "the sketch is being edited";
    EXPECT_EQ(bar->width(), 4 * InfoView::kButtonWidth);
    EXPECT_FALSE(bar->gridSizeView()->unitLabel()->text().isEmpty());

    // Square on to the sketch, from the bar; a rectangle from the centre up and right;
    // then its bottom side picked.
    QTest::mouseClick(bar->viewNormalButton(), Qt::LeftButton);
    spin(1500);  // the turn and the switch to the orthographic camera animate
    QPoint const corner = view->rect().center();
    QPoint const opposite = corner + QPoint(140, -70);
    ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::SketchRectangle));
    ASSERT_TRUE(waitFor([&] { return control.subMode() == 4; }));
    clickAt(view, corner);
    clickAt(view, opposite);
    ASSERT_TRUE(waitFor([] { return documentCounts().curves == 4u; })) << "the rectangle was not drawn";
    keep(view->grabFramebuffer(), "bars-0-rectangle.png");
    engine.setSubMode(14);
    ASSERT_TRUE(waitFor([&] { return control.subMode() == 14; }));
    QPoint const onSide = corner + QPoint(70, 0);
    for (int attempt = 0; attempt < 8 && !control.geometryInfo(); ++attempt) {
        hoverTo(view, onSide + QPoint(0, attempt % 2));
        // The click picks what the hover found.
        waitFor([&] { return control.highlightedElementForContextMenu().has_value(); }, hoverPatience(attempt));
        clickAt(view, onSide);
        waitFor([&] { return control.geometryInfo().has_value(); }, hoverPatience(attempt));
    }
    ASSERT_TRUE(control.geometryInfo()) << "the side was not picked";
    GeometryInfoView* readout = content->geometryInfo();
    EXPECT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->text(), control.geometryInfo()->info);
    EXPECT_TRUE(readout->text().startsWith("Segment")) << readout->text().toStdString();
    const QRect pill = readout->pillRect().translated(readout->pos());
    EXPECT_EQ(pill.bottom() + 1, content->height() - ContentView::kEdgeMargin);
    EXPECT_NEAR(pill.center().x(), content->width() / 2, 1);
    // The bar and the readout share the bottom and do not overlap.
    EXPECT_FALSE(bar->geometry().intersects(readout->geometry()));
    spin(300);
    keep(morvel->window().grab().toImage(), "bars-1-sketch-selection.png");

    // The unit button's tooltip, then its menu, over the window.
    QTest::mouseMove(bar->unitButton(), bar->unitButton()->rect().center());
    waitFor([&] { return bar->unitTooltip()->shownWindow() != nullptr; }, 2000);
    spin(300);
    keep(display(), "bars-2-unit-tooltip.png");
    QTest::mouseClick(bar->unitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bar->unitMenu()->isVisible(); }));
    spin(300);
    keep(display(), "bars-3-unit-menu.png");
    bar->unitMenu()->hide();

    bar->viewMenuButton()->click();
    ASSERT_TRUE(waitFor([&] { return bar->viewMenu()->isVisible(); }));
    spin(300);
    keep(display(), "bars-4-view-menu.png");
    bar->viewMenu()->hide();
    QTest::mouseMove(view, corner - QPoint(200, 100));

    control.setLongOperationModal(LongOperationModal{"Export", QString("Writing bodies")});
    LongOperationModalView* sheet = morvel->window().longOperationSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->geometry(), morvel->window().container()->rect());
    EXPECT_EQ(sheet->progressLabel()->text(), "Writing bodies");
    spin(300);
    keep(morvel->window().grab().toImage(), "bars-5-long-operation.png");
    control.setLongOperationModal(std::nullopt);
    EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
