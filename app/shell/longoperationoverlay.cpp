/*
 * Covers the parent with a dimmed layer and a centred panel while the control holds a long
 * operation. The constructor builds the panel once, and follow then fills, shows or hides it
 * whenever the operation changes. An event filter on the parent keeps the layer at the parent's
 * size. The layout centres the panel, so a resize needs no placing code.
 */
#include "app/shell/longoperationoverlay.h"

#include "bridge/control/zephancontrol.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

LongOperationOverlay::LongOperationOverlay(ZephanControl& control, QWidget* parent)
    : QWidget(parent), control_(control) {
    setObjectName(QStringLiteral("LongOperationOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto* centre = new QVBoxLayout(this);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("LongOperationPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the rounded corners to the panel. A rule without
    // it would also reach the labels and the bar inside.
    panel_->setStyleSheet(QStringLiteral("#LongOperationPanel { background: palette(window); border-radius: 12px; }"));
    panel_->setMinimumWidth(280);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    title_ = new QLabel(panel_);
    title_->setObjectName(QStringLiteral("longOperationTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    column->addWidget(title_);
    auto* busy = new QProgressBar(panel_);
    busy->setRange(0, 0);  // no end known: the bar only says that work goes on
    busy->setTextVisible(false);
    busy->setMaximumHeight(8);
    column->addWidget(busy);
    message_ = new QLabel(panel_);
    message_->setObjectName(QStringLiteral("longOperationMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    // Equal stretches above and below keep the panel in the vertical middle.
    centre->addStretch(1);
    centre->addWidget(panel_, 0, Qt::AlignCenter);
    centre->addStretch(1);
    // A null parent is allowed: the overlay then has nothing to watch, and follow leaves its
    // geometry alone.
    if (parent) parent->installEventFilter(this);
    connect(&control_, &ZephanControl::longOperationModalChanged, this, &LongOperationOverlay::follow);
    // Sets the first state from the control, since an operation may have begun before the
    // connection was made.
    follow();
}

// Runs in full for every change, progress texts included, so size, stacking and focus are restored
// each time and not just when the overlay first appears.
void LongOperationOverlay::follow() {
    auto const& modal = control_.longOperationModal();
    if (!modal) {
        hide();
        return;
    }
    title_->setText(modal->title);
    message_->setText(modal->progressMessage.value_or(QString()));
    // Without a message the label is hidden, not left empty, so it takes no space in the panel.
    message_->setVisible(modal->progressMessage.has_value());
    if (parentWidget()) setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus();
    // The operation holds the main thread in the next turn: paint now, not then.
    repaint();
}

bool LongOperationOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The parent still receives its resize event, because the base filter lets it through.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void LongOperationOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted by the overlay itself, so it lies under the panel, which is a child. Alpha 60 of 255
    // darkens by about 24 percent.
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
}

// Accepting is what stops these events: Qt offers an ignored one to the parent widget next.
void LongOperationOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }
void LongOperationOverlay::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void LongOperationOverlay::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void LongOperationOverlay::wheelEvent(QWheelEvent* e) { e->accept(); }
void LongOperationOverlay::keyPressEvent(QKeyEvent* e) { e->accept(); }
