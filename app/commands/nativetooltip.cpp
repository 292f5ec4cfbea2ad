/*
 * Shows a short text in a small window of its own while the pointer is over a view.
 * NativeTooltipModifier filters the view's events into one hover flag, and each change of flag or
 * text goes through update, which tells EnhancedTooltipWindow to show or hide. Showing builds a
 * fresh TooltipWindow, places it with tooltipOrigin and fades it in; hiding destroys it. Text and
 * colour scheme are therefore fixed for the life of one window.
 */
#include "app/commands/nativetooltip.h"

#include "app/shell/assets.h"
#include "app/shell/glass.h"
#include "app/shell/tipsinwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kPadding = 8;
constexpr int kFadeMilliseconds = 150;

QFont tooltipFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

}  // namespace

// Centres the tooltip along the chosen side, then pushes it back into frame. For an anchor at
// (100, 200) of 40 by 30 and a size of 80 by 24, bottom gives x = 120 - 40 = 80 and y = 230 + 10 =
// 240. A frame from 0 that is 150 wide then limits x to 150 - 80 = 70.
QPoint tooltipOrigin(QRect const& anchor, QSize size, TooltipEdge edge, std::optional<QRect> const& frame,
                     Qt::LayoutDirection direction) {
    const int w = size.width(), h = size.height();
    const bool rightToLeft = direction == Qt::RightToLeft;
    // Right-to-left layout swaps the sides: leading goes left in left-to-right and right in
    // right-to-left, trailing the other way round.
    const bool toLeft = (edge == TooltipEdge::leading) != rightToLeft;
    const int midX = anchor.x() + anchor.width() / 2, midY = anchor.y() + anchor.height() / 2;
    int x = 0, y = 0;
    switch (edge) {
    case TooltipEdge::top:
        x = midX - w / 2;
        y = anchor.top() - h - kTooltipGap;
        break;
    case TooltipEdge::bottom:
        x = midX - w / 2;
        // Uses y plus height because QRect::bottom() is one pixel less, which would make the gap
        // one pixel narrower than above the anchor.
        y = anchor.y() + anchor.height() + kTooltipGap;
        break;
    case TooltipEdge::leading:
    case TooltipEdge::trailing:
        x = toLeft ? anchor.left() - w - kTooltipGap : anchor.x() + anchor.width() + kTooltipGap;
        y = midY - h / 2;
        break;
    }
    if (frame) {
        // The left and top edges win over the right and bottom ones when the tooltip is larger than the frame.
        x = std::max(frame->left(), std::min(x, frame->x() + frame->width() - w));
        y = std::max(frame->top(), std::min(y, frame->y() + frame->height() - h));
    }
    return {x, y};
}

// --- the window ---------------------------------------------------------------------------

TooltipWindow::TooltipWindow(QString const& text, ColorScheme scheme)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput),
      text_(text), scheme_(scheme) {
    setObjectName(QStringLiteral("NativeTooltip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The font must be set before the metrics are taken from it, or the fixed size would not fit
    // the bold text.
    setFont(tooltipFont());
    // One line at its full width, however wide.
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(text_) + 2 * kPadding, metrics.height() + 2 * kPadding);
    setFixedSize(size);
    // The window is cut to its capsule: without a compositor translucent corners would show black.
    QPainterPath capsule;
    // A radius of half the height makes both ends full half circles.
    capsule.addRoundedRect(QRectF(rect()), size.height() / 2.0, size.height() / 2.0);
    setMask(QRegion(capsule.toFillPolygon().toPolygon()));
}

void TooltipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    // An opaque ground first, the whole window (its mask makes the capsule): the blurred
    // backdrop of the platform has no equivalent here.
    painter.fillRect(rect(), Assets::color(AssetColor::mvlBackground, scheme_));
    paintGlass(painter, area, GlassKind::Tooltip, scheme_);
    painter.setPen(Assets::color(AssetColor::mvlForeground, scheme_));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

// --- showing and hiding -------------------------------------------------------------------------

EnhancedTooltipWindow::~EnhancedTooltipWindow() { hide(); }

void EnhancedTooltipWindow::show(QString const& text, QWidget* anchor, TooltipEdge edge, ColorScheme scheme) {
    // The old tooltip goes first, even when the anchor turns out to be unusable, so none is left
    // beside a view that has gone.
    hide();
    if (!anchor || !anchor->window() || !anchor->window()->isVisible()) return;
    window_ = std::make_unique<TooltipWindow>(text, scheme);
    // The tooltip window has no parent, so it is placed in screen coordinates and the anchor has
    // to be mapped to them.
    const QRect anchorOnScreen(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    window_->move(tooltipOrigin(anchorOnScreen, window_->size(), edge, tipRoom(*anchor), anchor->layoutDirection()));
    // Set before show(), so the window does not flash at full opacity before the fade begins.
    window_->setWindowOpacity(0);
    window_->show();
    window_->raise();
    // The animation is a child of the window it fades, so hiding in mid-fade destroys both
    // together.
    auto* fade = new QPropertyAnimation(window_.get(), "windowOpacity", window_.get());
    fade->setDuration(kFadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void EnhancedTooltipWindow::hide() {
    if (!window_) return;
    window_->hide();
    window_.reset();
}

// --- the modifier -------------------------------------------------------------------------------

NativeTooltipModifier::NativeTooltipModifier(QWidget* view, QString tooltip, TooltipEdge edge,
                                             ColorSchemeWatcher& scheme)
    : QObject(view), view_(view), tooltip_(std::move(tooltip)), edge_(edge), scheme_(scheme) {
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
}

void NativeTooltipModifier::setHovering(bool hovering) {
    // Repeats stop here, so a Leave followed by a Hide signals once, and a listener that writes
    // the same flag back causes no loop.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    // The window is updated before the signal, so a listener already finds shownWindow() in its
    // new state.
    update();
    emit hoveringChanged(hovering_);
}

void NativeTooltipModifier::setTooltip(QString tooltip) {
    if (tooltip == tooltip_) return;
    tooltip_ = std::move(tooltip);
    update();
}

// Takes the scheme at the moment of showing. Without hover it only hides, so setTooltip on an idle
// view just stores the text for later.
void NativeTooltipModifier::update() {
    if (hovering_) window_.show(tooltip_, view_, edge_, scheme_.scheme());
    else window_.hide();
}

bool NativeTooltipModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        switch (event->type()) {
        case QEvent::Enter: setHovering(true); break;
        case QEvent::Leave:
        // A view that goes away under the pointer gets no leave.
        case QEvent::Hide: setHovering(false); break;
        default: break;
        }
    }
    // The event is only observed: the base class returns false, so the view still receives it.
    return QObject::eventFilter(watched, event);
}
