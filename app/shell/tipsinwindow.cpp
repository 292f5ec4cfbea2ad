#include "app/shell/tipsinwindow.h"

#include "app/shell/fitinside.h"
#include "app/shell/windowsonscreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

bool isToolkitTip(QObject const* object) {
    // QToolTip's label is a private class; its name is the one handle it offers.
    return object->isWidgetType() && object->inherits("QTipLabel");
}

// Brought inside room at its own size: a tip is never cut, its left and top edges win.
void keepInside(QWidget& tip, QRect const& room) {
    const QRect now = tip.frameGeometry();
    const QRect fitted = fittedInside(now, room, now.size());
    if (fitted.topLeft() != now.topLeft()) tip.move(tip.pos() + (fitted.topLeft() - now.topLeft()));
}

}  // namespace

QRect tipRoom(QWidget const& anchor) {
    QWidget const* window = anchor.window();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (!screen) return inWindow;
    const QRect available = wholePixelsAvailable(*screen);
    const QRect both = inWindow & available;
    return both.isEmpty() ? available : both;
}

QWidget* shownToolkitTip() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (isToolkitTip(top) && top->isVisible()) return top;
    return nullptr;
}

void placeToolkitTip(QWidget const& anchor, QPoint topLeft) {
    QWidget* tip = shownToolkitTip();
    if (!tip) return;
    tip->move(topLeft);
    keepInside(*tip, tipRoom(anchor));
}

TipsInWindow::TipsInWindow(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

TipsInWindow::~TipsInWindow() { qApp->removeEventFilter(this); }

bool TipsInWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Move) || !isToolkitTip(watched)) return false;
    // Qt shows hover tips only over the active window.
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible()) return false;
    keepInside(static_cast<QWidget&>(*watched), tipRoom(*window));
    return false;
}
