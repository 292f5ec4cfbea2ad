// The feedback sheet: a fresh model and form, titled "Feedback", and the alert
// with the outcome of a submission. Submit cancels the submission before and
// starts a new one; Cancel and Escape cancel the running one and close the sheet
// without an alert. "Ok" after a success closes the sheet; after a failure it
// returns to the form with everything as typed.
#pragma once

#include "app/feedback/feedbackservice.h"
#include "app/feedback/feedbackstate.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class FeedbackViewForm;
class FeedbackViewModel;
class ZephanControl;

class FeedbackView : public QDialog {
    Q_OBJECT
public:
    FeedbackView(ZephanControl& control, FeedbackService service, QWidget* parent = nullptr);

    FeedbackViewModel& viewModel() const { return *viewModel_; }
    FeedbackViewForm* form() const { return form_; }
    // The outcome alert while it is shown, else none.
    QMessageBox* alert() const { return alertInfo_; }

    // Cancel and Escape: the running submission is dropped, the sheet closes.
    void reject() override;

private:
    void submitAction();
    void stateChanged();
    void showAlert();
    void alertClosed();

    ZephanControl& control_;
    FeedbackViewModel* viewModel_;
    FeedbackViewForm* form_;
    FeedbackState shownState_;
    QPointer<QMessageBox> alertInfo_;
};
