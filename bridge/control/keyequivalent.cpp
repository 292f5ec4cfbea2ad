// Keys from Qt's key events.
#include "bridge/control/keyequivalent.h"

#include "engine/asciiforms.h"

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
    // A full-width digit or sign counts as the one it stands for: it starts and edits a
    // value as that key does.
    const QString text = QString::fromStdString(zp::withAsciiForms(event.text().toStdString()));
    return of(text.isEmpty() ? QChar() : text.front());
}
