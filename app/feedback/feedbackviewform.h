// The fields and buttons of the feedback form: e-mail and title, the kind of
// issue, the description, then Cancel (Escape) and the submit button (Return),
// which reads "Submitting..." and is disabled while a submission loads. A build
// that cannot send feedback says so above the fields and offers no submit. Edits go
// straight into the model's report; the form checks nothing itself.
#pragma once

#include <QWidget>

#include <functional>

class FeedbackViewModel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FeedbackViewForm : public QWidget {
    Q_OBJECT
public:
    FeedbackViewForm(FeedbackViewModel& model, std::function<void()> submitAction, std::function<void()> cancelAction,
                     QWidget* parent = nullptr);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* titleField() const { return title_; }
    QComboBox* typePicker() const { return type_; }
    QPlainTextEdit* descriptionEditor() const { return description_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* submitButton() const { return submit_; }

private:
    void showFeedback();
    void showState();

    FeedbackViewModel& model_;
    QLineEdit* email_;
    QLineEdit* title_;
    QComboBox* type_;
    QPlainTextEdit* description_;
    QPushButton* cancel_;
    QPushButton* submit_;
};
