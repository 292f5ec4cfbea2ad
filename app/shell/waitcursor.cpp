#include "app/shell/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

void WaitCursor::begin() {
    // A cursor needs a GUI application; a headless one has nothing to show it on.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++shown_;
}

void WaitCursor::end() {
    if (shown_ == 0) return;
    --shown_;
    QGuiApplication::restoreOverrideCursor();
}
