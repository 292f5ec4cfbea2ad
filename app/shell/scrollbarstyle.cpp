/*
 * Paints scroll bars itself and hands other complex controls to the base style. install() wraps
 * the application's current style once; from then on drawComplexControl fills the track, draws the
 * step arrows and then the handle. The rectangles come from subControlRect, which is not
 * overridden, so painting and mouse hits share the base style's layout. All the colours derive
 * from the palette's text colour at different alphas.
 */
#include "app/shell/scrollbarstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// The handle's ink over the track, and how much more it takes under the pointer and while dragged.
constexpr int kTrackAlpha = 20;
constexpr int kHandleAlpha = 110;
constexpr int kHoveredHandleAlpha = 150;
constexpr int kPressedHandleAlpha = 190;
// The handle keeps this much track on each side along the bar's width.
constexpr int kHandleInset = 3;

// A disabled bar gets half the alpha, so the handle's 110 becomes 55.
QColor ink(QPalette const& palette, int alpha, bool enabled) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlpha(enabled ? alpha : alpha / 2);
    return color;
}

}  // namespace

// Passing the name makes the proxy create a base style of its own. Wrapping the current style
// object instead would be risky, because setStyle() deletes the old one.
ScrollBarStyle::ScrollBarStyle() : QProxyStyle(QApplication::style()->name()) {}

void ScrollBarStyle::install() {
    // A second call would otherwise stack one proxy on another.
    if (qobject_cast<ScrollBarStyle*>(QApplication::style())) return;
    // The application owns its style.
    QApplication::setStyle(new ScrollBarStyle);
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option,
                                        QPainter* painter, QWidget const* widget) const {
    const auto* bar = qstyleoption_cast<QStyleOptionSlider const*>(option);
    // The cast gives null when the option is not a slider option, and the base style then draws
    // it.
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool enabled = bar->state & State_Enabled;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(bar->rect, ink(bar->palette, kTrackAlpha, enabled));

    // The step arrows where the platform style lays them out.
    for (SubControl line : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRect place = subControlRect(CC_ScrollBar, bar, line, widget);
        // A style without step buttons yields empty rectangles here, and no arrow is drawn.
        if (place.isEmpty()) continue;
        QStyleOption arrow = *bar;
        arrow.rect = place.adjusted(2, 2, -2, -2);
        if (bar->activeSubControls & line && bar->state & State_Sunken) arrow.state |= State_Sunken;
        const bool back = line == SC_ScrollBarSubLine;
        // The sub-line arrow points left when the layout runs left to right and right when it is
        // mirrored; the add-line arrow is the opposite. Vertical bars ignore the layout direction.
        const PrimitiveElement element = horizontal ? (back == (bar->direction == Qt::LeftToRight)
                                                           ? PE_IndicatorArrowLeft
                                                           : PE_IndicatorArrowRight)
                                                    : (back ? PE_IndicatorArrowUp : PE_IndicatorArrowDown);
        proxy()->drawPrimitive(element, &arrow, painter, widget);
    }

    const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (!slider.isEmpty()) {
        // The inset applies across the bar and a single pixel along it: a vertical slider 14 wide
        // leaves a handle 8 wide.
        const QRectF handle = horizontal ? QRectF(slider).adjusted(1, kHandleInset, -1, -kHandleInset)
                                         : QRectF(slider).adjusted(kHandleInset, 1, -kHandleInset, -1);
        const bool onHandle = bar->activeSubControls & SC_ScrollBarSlider;
        // Pressed is tested before hovered, because a handle being dragged is usually under the
        // pointer too.
        const int alpha = onHandle && bar->state & State_Sunken ? kPressedHandleAlpha
                          : onHandle && bar->state & State_MouseOver ? kHoveredHandleAlpha
                                                                      : kHandleAlpha;
        // Half the shorter side gives fully round ends, such as radius 4 for a handle 8 wide.
        const qreal radius = std::min(handle.width(), handle.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink(bar->palette, alpha, enabled));
        painter->drawRoundedRect(handle, radius, radius);
    }
    painter->restore();
}
