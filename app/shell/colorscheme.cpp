/*
 * Works out whether the interface is light or dark and announces changes. A forced scheme, taken
 * at first from the environment, wins over the palette. Palette and theme events on the
 * application, and setOverride, lead to reevaluate, which signals only if the result differs. The
 * constructor sets the first scheme without a signal, so users read scheme() to start with.
 */
#include "app/shell/colorscheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

std::optional<ColorScheme> fromEnvironment() {
    const QByteArray value = qgetenv("MORVEL_COLOR_SCHEME").toLower();
    if (value == "dark") return ColorScheme::Dark;
    if (value == "light") return ColorScheme::Light;
    return std::nullopt;
}

}  // namespace

ColorSchemeWatcher::ColorSchemeWatcher(QObject* parent) : QObject(parent), forced_(fromEnvironment()) {
    scheme_ = forced_.value_or(fromPalette());
    // Without an application object no filter is installed, and later palette changes go
    // unnoticed.
    if (qApp) qApp->installEventFilter(this);
}

void ColorSchemeWatcher::setOverride(std::optional<ColorScheme> forced) {
    // This also replaces a scheme forced by the environment; passing none leads to the palette,
    // not back to the variable.
    forced_ = forced;
    reevaluate();
}

bool ColorSchemeWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of its other objects too, so the receiver is
    // checked.
    if (watched == qApp && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        reevaluate();
    return QObject::eventFilter(watched, event);
}

void ColorSchemeWatcher::reevaluate() {
    const ColorScheme now = forced_.value_or(fromPalette());
    if (now == scheme_) return;
    scheme_ = now;
    emit schemeChanged(now);
}

ColorScheme ColorSchemeWatcher::fromPalette() const {
    // A window darker than its text is a dark theme.
    const QPalette palette = QGuiApplication::palette();
    // Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? ColorScheme::Dark
               : ColorScheme::Light;
}
