// A controller over an engine that reports its switches back at once (as the real one
// does on the main thread), a forced light scheme, a shown window to hold the
// controls, and the pointer and pixel helpers of the toolbar tests.
#pragma once

#include "app/services/usersettings.h"
#include "app/shell/assets.h"
#include "app/shell/colorscheme.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/reportingenginecalls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace toolbar::test {

using Calls = std::vector<std::string>;

using ReportingEngine = zp::test::ReportingEngineCalls;

class ToolbarTest : public ::testing::Test {
protected:
    ToolbarTest() {
        engine.control = &control;
        scheme.setOverride(ColorScheme::Light);
        UserSettings::standard().remove(QString::fromLatin1(settingskeys::interfaceOrientation));
        window.resize(800, 600);
        window.show();
        at(0, 14);
        engine.clear();
    }
    ~ToolbarTest() override {
        UserSettings::standard().remove(QString::fromLatin1(settingskeys::interfaceOrientation));
    }

    // The engine's mode and sub-mode as it last reported them.
    void at(int mode, int subMode) {
        control.setMode(mode);
        control.setSubMode(subMode);
    }
    // Places a control in the window at a point.
    template <typename W>
    W* place(W* widget, QPoint where = {100, 100}) {
        widget->setParent(&window);
        widget->move(where);
        widget->show();
        QApplication::processEvents();
        return widget;
    }
    static void enter(QWidget* widget) {
        const QPointF at(5, 5);
        QEnterEvent event(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // The pixel as the window shows it, the window's background under clear parts.
    static QColor pixel(QWidget* widget, QPoint at) {
        QWidget* top = widget->window();
        return top->grab(QRect(widget->mapTo(top, at), QSize(1, 1))).toImage().pixelColor(0, 0);
    }
    QColor windowBackground() const { return window.palette().color(QPalette::Window); }
    // Kept for a person to look at when MORVEL_TEST_SHOTS names a folder.
    void keep(char const* name) {
        if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
            window.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name);
    }
    QColor asset(AssetColor color) const { return Assets::color(color, ColorScheme::Light); }

    ReportingEngine engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    QWidget window;
};

// Colours equal within one step per channel (antialiasing and blending round).
inline bool near(QColor const& a, QColor const& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A colour over the light window background, as an opaque pixel shows it.
inline QColor over(QColor const& top, QColor const& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

}  // namespace toolbar::test
