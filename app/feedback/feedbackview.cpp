/*
 * Runs the sheet's submission cycle. The form's submit button leads to submitAction(), and the
 * model reports progress through its signal to stateChanged(), which opens the alert for an answer
 * and hides it for other states. Closing the alert runs alertClosed(), which reads the model's
 * state again to choose between closing the sheet and staying on the form.
 */
#include "app/feedback/feedbackview.h"

#include "app/feedback/feedbackaccount.h"
#include "app/feedback/feedbackanswer.h"
#include "app/feedback/feedbackviewform.h"
#include "app/feedback/feedbackviewmodel.h"
#include "engine/localization.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

FeedbackView::FeedbackView(ZephanControl& control, FeedbackService service, QWidget* parent)
    : QDialog(parent), control_(control), viewModel_(new FeedbackViewModel(std::move(service), this)) {
    setObjectName(QStringLiteral("FeedbackView"));
    setWindowTitle(localized("Feedback"));
    setMinimumSize(400, 300);
    resize(520, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    form_ = new FeedbackViewForm(*viewModel_, [this] { submitAction(); }, [this] { reject(); }, this);
    column->addWidget(form_);
    // Recorded so that the first signal is compared with the state the sheet opened with.
    shownState_ = viewModel_->state();
    connect(viewModel_, &FeedbackViewModel::stateChanged, this, &FeedbackView::stateChanged);
}

void FeedbackView::submitAction() {
    viewModel_->cancel();
    viewModel_->submit(feedbackAccountOf(control_));
}

void FeedbackView::reject() {
    viewModel_->cancel();
    // Hiding a dialog does not emit finished, so alertClosed() does not run from here.
    if (alertInfo_) alertInfo_->hide();
    QDialog::reject();
}

void FeedbackView::stateChanged() {
    // Only a change of the state opens or closes the alert, as with a bound flag.
    const FeedbackState& state = viewModel_->state();
    // Kind and text are both compared, so a failure with a different message still counts as a
    // change.
    if (state == shownState_) return;
    shownState_ = state;
    if (state.isAnswer())
        showAlert();
    else if (alertInfo_)
        alertInfo_->hide();
}

void FeedbackView::showAlert() {
    // The box is built on first need and reused; later calls replace only its informative text.
    if (!alertInfo_) {
        alertInfo_ = new QMessageBox(this);
        alertInfo_->setObjectName(QStringLiteral("feedbackAlert"));
        alertInfo_->setWindowModality(Qt::WindowModal);
        alertInfo_->setTextFormat(Qt::PlainText);
        alertInfo_->setWindowTitle(localized("Feedback"));
        alertInfo_->setText(localized("Feedback"));
        QPushButton* ok = alertInfo_->addButton(localized("Ok"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("feedbackAlertOk"));
        alertInfo_->setDefaultButton(ok);
        // Escape and the box's close button count as Ok, so they too end in alertClosed().
        alertInfo_->setEscapeButton(ok);
        connect(alertInfo_, &QMessageBox::finished, this, &FeedbackView::alertClosed);
        // Qt's own object name for the label; if it is not found, the title just keeps its normal
        // weight.
        if (auto* title = alertInfo_->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
        }
    }
    const FeedbackState& state = viewModel_->state();
    // A server's message is shown as written, never read as markup.
    alertInfo_->setInformativeText(state.isAnswer() ? state.text : localized(feedbackUnexpectedError));
    // The message box creates this label when an informative text is set, so the search has to
    // follow that call.
    if (auto* message = alertInfo_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        message->setTextFormat(Qt::PlainText);
        // Wide enough for a sentence on one line; longer messages wrap.
        message->setMinimumWidth(280);
    }
    // Returns at once; the outcome arrives later through finished.
    alertInfo_->open();
}

void FeedbackView::alertClosed() {
    // With a single button the result code tells nothing, so the model's state decides.
    switch (viewModel_->state().kind) {
        case FeedbackState::Kind::success: accept(); break;
        case FeedbackState::Kind::failure: viewModel_->cancel(); break;
        case FeedbackState::Kind::idle:
        case FeedbackState::Kind::loading: break;
    }
}
