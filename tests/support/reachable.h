// Whether a person can reach a control on the screen: it lies inside the screen's
// available area, scrolled to where a scroll area holds it, and a click at its middle
// lands on it. Shared by the walks that try the windows on small screens.
#pragma once

#include "tests/support/windowroad.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace zp::test {

inline std::string area(QRect r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Scrolled into view by every scroll area that holds it, innermost first.
inline void scrollTo(QWidget* control) {
    for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget())
        if (auto* scroller = qobject_cast<QScrollArea*>(holder)) scroller->ensureWidgetVisible(control, 0, 0);
    spin(30);
}

// Inside the screen and the widget a click at its middle reaches.
inline ::testing::AssertionResult reachable(QWidget* control) {
    scrollTo(control);
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect screen = control->screen()->availableGeometry();
    if (!screen.contains(onScreen))
        return ::testing::AssertionFailure() << describe(control) << " at "
                                             << area(onScreen) << " is not inside the screen "
                                             << area(screen);
    QWidget* hit = QApplication::widgetAt(onScreen.center());
    if (hit != control && !control->isAncestorOf(hit))
        return ::testing::AssertionFailure() << describe(control) << " at "
                                             << area(onScreen) << ": a click there reaches "
                                             << describe(hit);
    return ::testing::AssertionSuccess();
}

// The display this runs on is the one ownscreen.sh made for it, when it made one.
inline void expectTheScreenOwnScreenMade(QScreen const& screen) {
    const QString wanted = qEnvironmentVariable("MORVEL_TEST_SCREEN");
    if (wanted.isEmpty()) return;
    // In device pixels, to the pixel that rounding the scaled size loses.
    const QSizeF pixels = QSizeF(screen.geometry().size()) * screen.devicePixelRatio();
    const QStringList sides = wanted.split(QLatin1Char('x'));
    ASSERT_EQ(sides.size(), 2);
    ASSERT_NEAR(pixels.width(), sides[0].toDouble(), 1.0);
    ASSERT_NEAR(pixels.height(), sides[1].toDouble(), 1.0);
}

}  // namespace zp::test
