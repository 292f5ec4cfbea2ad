#include "app/shell/windowsonscreen.h"

#include "app/shell/fitinside.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

QScreen* screenOf(QWidget const& window) {
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    return screen ? screen : window.screen();
}

QMargins frameOf(QWidget const& window) {
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

namespace {

// The units from an edge whose pixels lie inside for certain: the screen's own count of
// pixels is known only to within the rounding of its size in units.
int wholeUnits(int units, double scale) {
    if (scale <= 0) return units;
    const int fewestPixels = int(std::ceil((units - 0.5) * scale - 1e-9));
    return std::min(units, int(std::floor(fewestPixels / scale + 1e-9)));
}

}  // namespace

QRect wholePixelsAvailable(QScreen const& screen) {
    const QRect available = screen.availableGeometry();
    const double scale = screen.devicePixelRatio();
    return {available.topLeft(), QSize(wholeUnits(available.width(), scale), wholeUnits(available.height(), scale))};
}

namespace {

bool placedByUs(QWidget const& window) {
    const Qt::WindowType type = window.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

void keepInside(QWidget& window, bool centred) {
    QScreen* screen = screenOf(window);
    if (!screen || !window.isVisible() || window.isMaximized() || window.isFullScreen()) return;
    const QRect available = wholePixelsAvailable(*screen);
    const QMargins margins = frameOf(window);
    const QRect frame = window.frameGeometry();
    const QSize least = window.minimumSize().grownBy(margins);
    QRect fitted = fittedInside(frame, available, least);
    // Shrunk, it is centred as a new window would be, not pressed into a corner.
    if (centred || fitted.size() != frame.size()) {
        fitted.moveCenter(available.center());
        fitted = fittedInside(fitted, available, least);
    }
    if (fitted == frame) return;
    window.setGeometry(fitted.marginsRemoved(margins));
}

}  // namespace

WindowsOnScreen::WindowsOnScreen(QWidget& mainWindow, QObject* parent) : QObject(parent), main_(mainWindow) {
    qApp->installEventFilter(this);
}

WindowsOnScreen::~WindowsOnScreen() { qApp->removeEventFilter(this); }

bool WindowsOnScreen::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType()) return false;
    auto& window = static_cast<QWidget&>(*watched);
    if (!window.isWindow() || &window == &main_ || !placedByUs(window)) return false;
    // A window that nothing placed yet would open in the screen's corner, without a window manager.
    const bool centred = type == QEvent::Show && !window.testAttribute(Qt::WA_Moved);
    // After this turn: a window sizes itself as it appears, and its frame is known only once mapped.
    QTimer::singleShot(0, &window, [w = QPointer<QWidget>(&window), centred] {
        if (w) keepInside(*w, centred);
    });
    return false;
}

QSize roomOnScreen(QWidget const& window) {
    QScreen* screen = screenOf(window);
    if (!screen) return {};
    QMargins margins = frameOf(window);
    if (margins.isNull() && window.parentWidget()) margins = frameOf(*window.parentWidget()->window());
    return wholePixelsAvailable(*screen).size().shrunkBy(margins);
}
