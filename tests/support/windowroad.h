// Synthesised input and probes for tests that walk the window on the real engine and
// GL view: waits that follow what a person would see, clicks, arrow drags, hover.
#pragma once

#include "app/commands/inputkeypadcontainer.h"
#include "app/commands/zpinputfield.h"
#include "bridge/control/commandtable.h"
#include "bridge/control/zephancontrol.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/activation.h"
#include "tests/support/waitfor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace zp::test {

// A widget as a failure names it: its class, object name, text and tooltip.
inline std::string describe(QWidget const* widget) {
    if (!widget) return "nothing";
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += QStringLiteral(" ") + widget->objectName();
    if (auto* button = qobject_cast<QAbstractButton const*>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"") + button->text() + QStringLiteral("\"");
    if (!widget->toolTip().isEmpty()) name += QStringLiteral(" (") + widget->toolTip() + QStringLiteral(")");
    return name.toStdString();
}

inline void spin(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct DocumentCounts {
    std::size_t curves = 0;
    std::size_t visibleSketches = 0;
    std::size_t bodies = 0;
};

inline DocumentCounts documentCounts() {
    return Engine::shared().database->perform([](std::shared_ptr<Database> const& document) {
        DocumentCounts counts;
        for (auto const& element : document->elements) {
            if (auto sketch = std::dynamic_pointer_cast<SketchElement>(element)) {
                counts.curves += sketch->geometries.size();
                if (sketch->isVisible()) ++counts.visibleSketches;
            }
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element); body && body->hasValidBody())
                ++counts.bodies;
        }
        return counts;
    });
}

// The length of every sketch curve of the document.
inline double sketchLength() {
    return Engine::shared().database->perform([](std::shared_ptr<Database> const& document) {
        double length = 0;
        for (auto const& element : document->elements)
            if (auto sketch = std::dynamic_pointer_cast<SketchElement>(element))
                for (auto const& curve : sketch->geometries) length += curve->calcCurveLength();
        return length;
    });
}

// A pointer move as the view receives it. Sent to the view itself rather than by moving
// the display's pointer: a window of another test mapped over this one on the shared
// display would take the display's move.
inline void hoverTo(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The display's pointer out of the way, off the window in the display's corner, until the
// first click: windows of other tests mapped or unmapped under it then send this window
// no moves of their own.
inline void parkDisplayPointer(QWidget const& window) {
    if (QScreen* screen = window.screen()) QCursor::setPos(screen, screen->geometry().bottomRight());
}

// Under load the hover's pick comes late: each try waits longer than the last, so a slow
// pick is not overtaken by the next move.
inline int hoverPatience(int attempt) { return std::min(500 << std::min(attempt, 3), 4000); }

// A click reaches the engine only after the double-click interval. The pointer gets
// there first, as a hand's does: the display's move, which may come after the click
// under load, is not what the view hears first.
inline void clickAt(QWidget* view, QPoint at) {
    QTest::mouseMove(view, at);
    hoverTo(view, at);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    spin(QApplication::doubleClickInterval() + 300);
}

// Moves the pointer to a point until what the move should bring shows: under load a
// lone move comes late, so the move is repeated.
inline bool moveUntil(QWidget* view, QPoint at, std::function<bool()> const& shown) {
    for (int attempt = 0; attempt < 12; ++attempt) {
        hoverTo(view, at + QPoint(attempt % 2, 0));
        if (waitFor(shown, hoverPatience(attempt))) return true;
    }
    return false;
}

// A click picks what the hover found: under load the hover's pick comes late, so the
// move is repeated.
inline bool hoverUntilRegionHighlighted(QWidget* view, ZephanControl const& control, QPoint at) {
    auto regionHovered = [&] {
        auto const& hovered = control.highlightedElementForContextMenu();
        return hovered && hovered->type == uint8_t(ZephanId::Type::Contour);
    };
    for (int attempt = 0; attempt < 12 && !regionHovered(); ++attempt) {
        hoverTo(view, at + QPoint(attempt % 2, 0));
        waitFor(regionHovered, hoverPatience(attempt));
    }
    return regionHovered();
}

// In the extrude tool: the region under at hovered, then clicked; the distance field
// comes with the arrow once the region is picked.
inline ::testing::AssertionResult pickRegionToExtrude(QWidget* view, ZephanControl const& control, QPoint at) {
    if (!hoverUntilRegionHighlighted(view, control, at))
        return ::testing::AssertionFailure() << "the region was not highlighted";
    clickAt(view, at);
    const bool picked = waitFor([&] {
        auto const& panel = control.inputPanelDefinition();
        return panel && panel->field(7);
    });
    if (!picked) return ::testing::AssertionFailure() << "the region was not picked";
    return ::testing::AssertionSuccess();
}

// Shortcuts act in the active window only: the window is made active again until the key
// has acted.
inline bool pressUntil(QWidget* view, Qt::Key key, std::function<bool()> const& done) {
    for (int attempt = 0; attempt < 8 && !done(); ++attempt) {
        static_cast<void>(activateUntilActive(view->window()));
        view->setFocus();
        QTest::keyClick(view, key);
        waitFor(done, hoverPatience(attempt));
    }
    return done();
}

inline void dragUp(QWidget* view, QPoint from, int distance) {
    QTest::mouseMove(view, from);
    // Hover picks run off the main thread: the arrow must be under the pointer before the press.
    spin(400);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int step = 5; step <= distance; step += 5) {
        const QPointF at(from - QPoint(0, step));
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        spin(15);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(0, distance));
    spin(500);
}

// A mouse drag in any direction in small steps, the pointer resting over the start
// first so that the hover pick has found what lies there.
inline void dragAlong(QWidget* view, QPoint from, QPoint to) {
    QTest::mouseMove(view, from);
    spin(400);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    const int steps = std::max(4, int(std::hypot(to.x() - from.x(), to.y() - from.y()) / 5));
    for (int step = 1; step <= steps; ++step) {
        const QPointF at = QPointF(from) + QPointF(to - from) * (double(step) / steps);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        spin(15);
    }
    spin(300);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    spin(500);
}

// The value field of the open keypad; keypads that just closed linger hidden until deleted.
inline ZPInputField* openValueField(QWidget& window) {
    for (auto* field : window.findChildren<ZPInputField*>())
        if (field->isVisible()) return field;
    return nullptr;
}

// The first digit typed in the view opens the focused field's keypad; the rest goes
// into its field. The field is left open for the caller.
inline ZPInputField* typeInView(QWidget* view, QWidget& window, QString const& text) {
    QTest::keyClick(view, text.front().toLatin1());
    ZPInputField* field = nullptr;
    // The opening digit reaches the field a turn later.
    if (!waitFor([&] { return (field = openValueField(window)) && field->text() == text.left(1); })) return nullptr;
    QTest::keyClicks(field, text.mid(1));
    return field;
}

// Keys as the display hands them to the window, all queued before the first is read, as
// a quick typist's keys are while the window is busy: each goes where the keyboard is
// when its turn comes. '\t' is Tab, '\r' Return.
inline void postKeys(QWidget& window, QString const& keys) {
    QWindow* target = window.windowHandle();
    for (QChar c : keys) {
        const int key = c == u'\t' ? int(Qt::Key_Tab) : c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString text = c == u'\r' ? QStringLiteral("\r") : QString(c);
        for (auto type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, text));
    }
}

// Clicks the window's button of a command (toolbars name their buttons by their commands).
inline bool clickCommandButton(QWidget& window, ZPCommandKey key) {
    auto* button = window.findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
    if (!button) return false;
    button->click();
    return true;
}

// Where a model point shows in the view, in the view's own points.
inline QPoint viewPointOf(ZephanControl const& control, float3 world) {
    return InputKeypadContainer::anchorPoint(world, control.viewParameters().viewMatrices()).toPoint();
}

inline int grey(QImage const& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return (c.red() + c.green() + c.blue()) / 3;
}

}  // namespace zp::test
