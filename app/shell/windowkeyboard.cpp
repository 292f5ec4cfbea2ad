#include "app/shell/windowkeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// A window of ours that takes the keyboard: the main window, a dialog, a window of its own;
// not menus, popovers or tips, which grab the keyboard themselves or never take it.
bool takesKeyboard(QWidget const& window) {
    const Qt::WindowType type = window.windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return false;
    return !(window.windowFlags() & Qt::WindowDoesNotAcceptFocus) &&
           !window.testAttribute(Qt::WA_ShowWithoutActivating);
}

// After this turn, when the window manager (if any) has not done it already; with
// whileNoneActive only while no window of the program has the keyboard.
void activateLater(QWidget& window, bool whileNoneActive = false) {
    QTimer::singleShot(0, &window, [w = QPointer<QWidget>(&window), whileNoneActive] {
        if (!w || !w->isVisible() || w->isActiveWindow()) return;
        if (whileNoneActive && QApplication::activeWindow()) return;
        w->activateWindow();
    });
}

}  // namespace

WindowKeyboard::WindowKeyboard(QWidget& mainWindow, QObject* parent) : QObject(parent), main_(mainWindow) {
    qApp->installEventFilter(this);
}

WindowKeyboard::~WindowKeyboard() { qApp->removeEventFilter(this); }

bool WindowKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    auto& window = static_cast<QWidget&>(*watched);
    if (!window.isWindow() || !takesKeyboard(window)) return false;
    QWidget* under = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    bool ours = &window == &main_;
    for (QWidget* owner = under; owner && !ours; owner = owner->parentWidget()) ours = owner == &main_;
    if (!ours) return false;
    switch (type) {
    case QEvent::Show:
        // The main window as the program appears, unless a window over it took the keyboard
        // first; another over a window of ours in use, or over the program just starting.
        if (&window == &main_)
            activateLater(window, true);
        else if (!QApplication::activeWindow() || QApplication::activeWindow() == under)
            activateLater(window);
        return false;
    case QEvent::Hide:
        // Hidden, it has let the keyboard go already: the window under it takes it when nothing else did.
        if (under && under->isVisible() &&
            (!QApplication::activeWindow() || QApplication::activeWindow() == &window))
            activateLater(*under, true);
        return false;
    case QEvent::KeyPress: {
        // Reaches the window itself only when nothing inside it took the key.
        auto& key = static_cast<QKeyEvent&>(*event);
        if (&window == &main_ || qobject_cast<QDialog*>(&window) || key.key() != Qt::Key_Escape ||
            key.modifiers() != Qt::NoModifier)
            return false;
        window.close();
        return true;
    }
    default: return false;
    }
}
