/*
 * Keeps at most one current tip card over the parent's content. Whenever the control's offered
 * video changes, refresh discards the old card and builds a new one, unless nothing is offered or
 * the tip was invalidated; place then sets the position, again after each resize of the parent.
 */
#include "app/shell/tutorialtipview.h"

#include "app/shell/tipcard.h"
#include "bridge/control/zephancontrol.h"

#include <QEvent>
#include <QVBoxLayout>

TutorialTipView::TutorialTipView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget& parent)
    : QWidget(&parent), control_(control), scheme_(scheme) {
    setObjectName(QStringLiteral("TutorialTipView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    parent.installEventFilter(this);
    connect(&control_, &ZephanControl::tutorialVideoChanged, this, &TutorialTipView::refresh);
    refresh();
}

void TutorialTipView::refresh() {
    if (card_) {
        layout()->removeWidget(card_);
        card_->hide();
        card_->deleteLater();
        // deleteLater leaves the old card alive for now, so the pointer is cleared by hand;
        // otherwise card() would still return it after the early return below.
        card_ = nullptr;
    }
    const auto& offered = control_.tutorialVideo();
    if (!offered || TipStore::isInvalidated(QLatin1String(TutorialItemTip::kIdentity))) {
        hide();
        return;
    }
    ZephanControl* control = &control_;
    Tip tip{QLatin1String(TutorialItemTip::kIdentity), offered->title(), offered->message(),
            QLatin1String(TutorialItemTip::kImage),
            {TipAction{QLatin1String(TutorialItemTip::kWatchActionId), QLatin1String(TutorialItemTip::kWatchActionTitle),
                       [this, control] {
                           // The card leaves this to the handler. It is stored first, so a refresh
                           // set off by opening the video finds the tip retired.
                           TipStore::invalidate(QLatin1String(TutorialItemTip::kIdentity),
                                                TipInvalidationReason::actionPerformed);
                           hide();
                           control->setIsPresentingVideoTutorials(true);
                       }}}};
    card_ = new TipCard(std::move(tip), scheme_, this);
    connect(card_, &TipCard::closed, this, &QWidget::hide);
    layout()->addWidget(card_);
    place();
    show();
    raise();
}

void TutorialTipView::place() {
    QWidget* area = parentWidget();
    // heightForWidth gives -1 when the layout has no such rule, and the size hint then wins. In a
    // parent 1000 wide the left edge is 1000 - 16 - 320 = 664.
    const int height = std::max(heightForWidth(kWidth), sizeHint().height());
    setGeometry(area->width() - kMargin - kWidth, kMargin, kWidth, height);
}

bool TutorialTipView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}
