/*
 * Shows the control's long operation as a card on a dimmed sheet over the parent widget. Each
 * change of the operation or of the colour scheme leads to refresh, which hides the sheet or
 * updates its texts, places the card and paints at once. An event filter on the parent keeps the
 * sheet at the parent's size and above views added later. The spinner runs on its own timer, tied
 * to its show and hide events. Input that reaches the sheet is accepted there, so it does not
 * travel on to the parent.
 */
#include "app/shell/longoperationmodal.h"

#include "app/shell/assets.h"
#include "bridge/control/zephancontrol.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal kCardRadius = 12;

// The card: the window's background, a thin border, rounded corners.
class ModalCard : public QWidget {
public:
    ModalCard(ColorSchemeWatcher& scheme, QWidget* parent) : QWidget(parent), scheme_(scheme) {
        setObjectName(QStringLiteral("LongOperationCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel inwards puts the one-pixel border on whole pixels, inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
        painter.fillPath(shape, Assets::color(AssetColor::mvlBackground, scheme_.scheme()));
        painter.setPen(QPen(Assets::color(AssetColor::mvlInfoViewBorder, scheme_.scheme()), 1));
        painter.drawPath(shape);
    }

private:
    ColorSchemeWatcher& scheme_;
};

}  // namespace

// --- the spinner --------------------------------------------------------------------------------

SpinnerWidget::SpinnerWidget(ColorSchemeWatcher& scheme, QWidget* parent) : QWidget(parent), scheme_(scheme) {
    setObjectName(QStringLiteral("Spinner"));
    setFixedSize(kSize, kSize);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, so at 80 ms a step it takes 960 ms. From 330 the
        // angle wraps to 0.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

// The timer follows visibility, so a hidden spinner, or one inside a hidden sheet, causes no
// wakeups.
void SpinnerWidget::showEvent(QShowEvent*) { timer_.start(80); }

void SpinnerWidget::hideEvent(QHideEvent*) { timer_.stop(); }

void SpinnerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen arc(Assets::color(AssetColor::mvlForeground, scheme_.scheme()), 3);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise when positive. The minus sign
    // makes the arc turn clockwise, and the 270 degree span leaves a quarter open. The inset of 2
    // leaves room for half of the 3-wide pen.
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

// --- the sheet ----------------------------------------------------------------------------------

LongOperationModalView::LongOperationModalView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), card_(new ModalCard(scheme, this)),
      title_(new QLabel(card_)), spinner_(new SpinnerWidget(scheme, card_)), progress_(new QLabel(card_)) {
    setObjectName(QStringLiteral("LongOperationModalView"));
    // Without a focus policy that takes keys, the widget beneath could keep the keyboard while the
    // sheet is up.
    setFocusPolicy(Qt::StrongFocus);
    title_->setObjectName(QStringLiteral("longOperationTitle"));
    progress_->setObjectName(QStringLiteral("longOperationProgress"));
    for (QLabel* label : {title_, progress_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);  // shown verbatim
    }
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    card_->setMinimumSize(kMinimumSide, kMinimumSide);
    // The parent is used without a check here and in refresh, so it must not be null.
    parent->installEventFilter(this);
    connect(&control_, &ZephanControl::longOperationModalChanged, this, &LongOperationModalView::refresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &LongOperationModalView::refresh);
    // Picks up an operation that was already running before the signals were connected, and
    // otherwise hides the sheet.
    refresh();
}

// Safe to repeat: it derives everything from the control's current operation and the current
// scheme. The label colours are set before the check for an operation, so a scheme change while
// hidden is not lost.
void LongOperationModalView::refresh() {
    auto const& modal = control_.longOperationModal();
    const QColor foreground = Assets::color(AssetColor::mvlForeground, scheme_.scheme());
    for (QLabel* label : {title_, progress_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, foreground);
        label->setPalette(palette);
    }
    if (!modal) {
        hide();
        return;
    }
    title_->setText(modal->title);
    progress_->setText(modal->progressMessage.value_or(QString()));
    // A hidden label takes no room in the layout, so the card shrinks when there is no progress
    // text.
    progress_->setVisible(modal->progressMessage.has_value());
    // The order matters: the layout takes in the new texts, the card then takes its size from the
    // layout, and only then can it be centred by its width.
    card_->layout()->activate();
    card_->adjustSize();
    placeCard();
    // A new progress text redraws the shown sheet in place.
    if (!isVisible()) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus();
    }
    // The operation holds the main thread from the next turn: paint now, not then.
    repaint();
}

void LongOperationModalView::placeCard() {
    // Centred across and fixed at the top: a sheet 400 wide with a card 120 wide puts it at x =
    // 140.
    card_->move((width() - card_->width()) / 2, kTopOffset);
}

// Also reached through the parent: its resize sets this sheet's geometry, which in turn moves the
// card.
void LongOperationModalView::resizeEvent(QResizeEvent*) { placeCard(); }

void LongOperationModalView::paintEvent(QPaintEvent*) {
    // The content beneath is dimmed: it cannot be used while the sheet is up.
    QPainter painter(this);
    // Alpha 40 of 255 darkens the content by about 16 percent and leaves it readable.
    painter.fillRect(rect(), QColor(0, 0, 0, 40));
}

bool LongOperationModalView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        // Done while hidden too, so the size stays in step with the parent.
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // A view the window shows later (the project after an opening) stays beneath the sheet.
        if (event->type() == QEvent::ChildAdded && isVisible()) raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool LongOperationModalView::event(QEvent* event) {
    // Taking the override keeps the window's shortcuts from firing: the key comes here instead.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// An ignored mouse, wheel or key event would be passed to the parent widget, so each handler
// accepts it and does nothing else.
void LongOperationModalView::mousePressEvent(QMouseEvent* e) { e->accept(); }
void LongOperationModalView::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void LongOperationModalView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void LongOperationModalView::wheelEvent(QWheelEvent* e) { e->accept(); }
void LongOperationModalView::keyPressEvent(QKeyEvent* e) { e->accept(); }
void LongOperationModalView::keyReleaseEvent(QKeyEvent* e) { e->accept(); }
