/*
 * An event filter on the application object sees key presses before their widgets do and turns a
 * plain Return or Enter into a click on the focused button. The constructor installs it and the
 * destructor removes it, so qApp must exist at both moments.
 */
#include "app/shell/returnpressesbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

ReturnPressesButton::ReturnPressesButton(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ReturnPressesButton::~ReturnPressesButton() { qApp->removeEventFilter(this); }

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || button->isCheckable()) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift+Return
    // still passes through.
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A dialog's own default buttons press themselves.
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault()))
        return false;
    // Held down, the key presses once.
    if (!key.isAutoRepeat()) button->click();
    // Repeats are swallowed as well, so a held key does not travel on to a parent widget.
    return true;
}
