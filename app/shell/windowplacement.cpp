/*
 * Places the window once in the constructor, from the saved geometry or a centred first one, then
 * follows it through an event filter. Show and Resize only queue a check for a later turn of the
 * event loop, while Close and the application's quitting write the geometry under the key the
 * constructor reads.
 */
#include "app/shell/windowplacement.h"

#include "app/services/usersettings.h"
#include "app/shell/windowsonscreen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

constexpr char kGeometryKey[] = "mainWindowGeometry";

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, QSize preferred, UserSettings& settings)
    : QObject(&window), window_(window), settings_(settings) {
    const auto saved = settings_.data(QString::fromLatin1(kGeometryKey));
    // Nothing saved, or data that Qt refuses to restore, both lead to the centred first placement.
    if (!saved || !window_.restoreGeometry(*saved)) {
        QRect first(QPoint(), preferred);
        if (QScreen* screen = window_.screen()) first.moveCenter(wholePixelsAvailable(*screen).center());
        window_.setGeometry(first);
    }
    // A place saved on a larger screen, or at a smaller scale, is brought inside this one.
    if (QScreen* screen = screenOf(window_))
        window_.setGeometry(fittedInside(window_.geometry(), wholePixelsAvailable(*screen), window_.minimumSize()));
    window_.installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Show)
        // The frame a window manager adds is known only once the window is mapped.
        QTimer::singleShot(0, this, &WindowPlacement::keepInsideScreen);
    else if (event->type() == QEvent::Close)
        save();
    else if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &WindowPlacement::keepLeastSize);
    return false;
}

void WindowPlacement::keepLeastSize() {
    const QSize least = window_.minimumSize();
    if (window_.width() >= least.width() && window_.height() >= least.height()) return;
    // Each side grows on its own: with a least size of 800 x 600, a window of 700 x 900 becomes
    // 800 x 900.
    window_.resize(window_.size().expandedTo(least));
}

void WindowPlacement::keepInsideScreen() {
    QScreen* screen = screenOf(window_);
    if (!screen || window_.isMaximized() || window_.isFullScreen()) return;
    // The outer frame is what gets fitted; with a title bar 30 high, a frame moved to top 0 puts
    // the content at 30.
    const QRect frame = window_.frameGeometry();
    const QRect fitted = fittedInside(frame, wholePixelsAvailable(*screen), window_.minimumSize());
    if (fitted == frame) return;
    // The frame's own margins stay as the window manager drew them.
    window_.setGeometry(fitted.marginsRemoved(frameOf(window_)));
}

void WindowPlacement::save() {
    settings_.setValue(QString::fromLatin1(kGeometryKey), window_.saveGeometry());
}
