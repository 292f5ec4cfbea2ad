// Keys from Qt's key events.
#include "bridge/control/keyequivalent.h"

#include <QKeyEvent>

KeyEquivalent KeyEquivalent::fromKeyEvent(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Escape: return of(Special::escape);
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return of(Special::deleteBackward);
    case Qt::Key_Return:
    case Qt::Key_Enter: return of(Special::returnKey);
    case Qt::Key_Tab: return of(Special::tab);
    default: break;
    }
    const QString text = event.text();
    return of(text.isEmpty() ? QChar() : text.front());
}
