/*
 * Draws a fixed 35 by 35 button: a translucent disc, then the close symbol over it, both coloured
 * for the scheme in force at that paint.
 */
#include "app/services/roundedbutton.h"

#include "app/shell/assets.h"
#include "app/shell/shellicons.h"

#include <QPainter>

RoundedButton::RoundedButton(ColorSchemeWatcher& scheme, QWidget* parent) : QAbstractButton(parent), scheme_(scheme) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // No colour is kept between paints, so a repaint is all that a scheme change needs.
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
}

QSize RoundedButton::sizeHint() const { return {kSymbolSize + 2 * kPadding, kSymbolSize + 2 * kPadding}; }

QColor RoundedButton::materialColor() const {
    // The platform's materials are translucent panels; the thick one lets less through.
    QColor material = Assets::color(AssetColor::mvlSystemGrey5, scheme_.scheme());
    material.setAlphaF(isDown() ? 0.95 : 0.75);
    return material;
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(materialColor());
    // The half pixel on each side keeps the antialiased edge inside the widget: 35 across gives a
    // disc of 34.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor foreground = Assets::color(AssetColor::mvlForeground, scheme_.scheme());
    xmarkIcon(foreground).paint(&painter, QRect(kPadding, kPadding, kSymbolSize, kSymbolSize));
}
