#include "app/feedback/feedbackpresenter.h"

#include "app/feedback/feedbackview.h"
#include "bridge/control/zephancontrol.h"

#include <QWidget>

FeedbackPresenter::FeedbackPresenter(ZephanControl& control, QWidget& window)
    : QObject(&window), control_(control), window_(window) {
    connect(&control_, &ZephanControl::isPresentingFeedbackChanged, this, &FeedbackPresenter::present);
}

FeedbackView* FeedbackPresenter::view() const { return view_; }

void FeedbackPresenter::present() {
    if (!control_.isPresentingFeedback()) {
        if (view_) view_->reject();
        return;
    }
    if (view_) return;
    view_ = new FeedbackView(control_, service_, &window_);
    view_->setAttribute(Qt::WA_DeleteOnClose);
    view_->setWindowModality(Qt::WindowModal);
    connect(view_, &QDialog::finished, this, [this] {
        // Gone for the window at once: the next request makes a fresh, empty form.
        view_ = nullptr;
        if (control_.isPresentingFeedback()) control_.setIsPresentingFeedback(false);
    });
    view_->open();
}
