/*
 * Draws a frame over another widget while that widget holds focus gained through Tab or Backtab.
 * The ring is a child of the widget and watches its events through an event filter, which decides
 * when to show, hide or resize it. It consumes none of those events.
 */
#include "app/shell/keyboardfocusring.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr int kRingWidth = 3;

}  // namespace

KeyboardFocusRing::KeyboardFocusRing(QWidget& marked) : QWidget(&marked), marked_(marked) {
    setObjectName(QStringLiteral("KeyboardFocusRing"));
    // Clicks pass through to the marked widget, and the ring cannot take focus itself, which would
    // end the state it shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // An explicitly hidden child stays hidden when its parent is shown, so the ring waits for the
    // first Tab.
    hide();
    marked_.installEventFilter(this);
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &marked_) return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Only the keyboard's own arrival: focus handed back by the program or taken by a
        // click needs no mark, the user knows where it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            // A child's geometry is in its parent's coordinates, so the parent's own rect covers
            // it exactly.
            setGeometry(marked_.rect());
            show();
            raise();
        }
        break;
    }
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        hide();
        break;
    case QEvent::Resize:
        setGeometry(marked_.rect());
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the line, so half its width lies outside. With width 3 the inset is
    // 1.5, and the stroke fills pixels 0 to 3 from each edge without being clipped.
    const qreal inset = kRingWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}
