/*
 * Keeps the sheet in step with the controller's flag: a change of the flag runs present(), which
 * hands presentWhileFlagged the flag, a factory and a closing step.
 */
#include "app/feedback/feedbackpresenter.h"

#include "app/feedback/feedbackview.h"
#include "app/projects/flaggedsheet.h"
#include "bridge/control/zephancontrol.h"

#include <QWidget>

FeedbackPresenter::FeedbackPresenter(ZephanControl& control, QWidget& window)
    : QObject(&window), control_(control), window_(window) {
    connect(&control_, &ZephanControl::isPresentingFeedbackChanged, this, &FeedbackPresenter::present);
}

FeedbackView* FeedbackPresenter::view() const { return view_; }

void FeedbackPresenter::present() {
    presentWhileFlagged<FeedbackView>(
        view_, control_.isPresentingFeedback(), this, [this] { return new FeedbackView(control_, service_, &window_); },
        [this] {
            // Cleared only while still raised, so a request the controller has already withdrawn
            // is not set again.
            if (control_.isPresentingFeedback()) control_.setIsPresentingFeedback(false);
        });
}
