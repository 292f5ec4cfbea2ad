/*
 * Lays out the report form and keeps it in step with the view model in both directions. A user's
 * edit copies the model's report, changes one member and stores the copy; feedbackChanged runs
 * showFeedback(), which writes only differing fields and so ends the round trip. stateChanged runs
 * showState(), which sets the submit button. Submitting and cancelling are left to the two
 * functions the owner passes in.
 */
#include "app/feedback/feedbackviewform.h"

#include "app/feedback/feedbackviewmodel.h"
#include "app/projects/dialogstyle.h"
#include "engine/localization.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Localization::textKey;

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// Plain text keeps a "<" in a translation literal, and wrapping lets long prompts fit the width of
// the form.
QLabel* bodyText(const char* key, QWidget* parent) {
    auto* label = new QLabel(localized(key), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Smaller, in the secondary text colour.
QLabel* captionText(const char* key, QWidget* parent) {
    QLabel* label = bodyText(key, parent);
    QFont small = label->font();
    // Scaled from the body font, so 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    QPalette secondary = label->palette();
    // The placeholder colour is borrowed from the palette, so captions follow the colour scheme.
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    label->setPalette(secondary);
    return label;
}

// A null header gives a box without a title, as the issue type uses. Callers add their rows
// through layout(), which is the column made here.
QGroupBox* section(const char* header, QWidget* parent) {
    auto* box = new QGroupBox(header ? localized(header) : QString(), parent);
    auto* rows = new QVBoxLayout(box);
    rows->setSpacing(6);
    return box;
}

}  // namespace

// The model is kept by reference and must stay alive while the form is used. The two actions are
// copied into the button handlers; an empty one makes its button do nothing.
FeedbackViewForm::FeedbackViewForm(FeedbackViewModel& model, std::function<void()> submitAction,
                                   std::function<void()> cancelAction, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("FeedbackViewForm"));
    auto* column = new QVBoxLayout(this);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so labels wrap instead of needing the horizontal
    // bar that is turned off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sections = new QWidget(scroll);
    auto* form = new QVBoxLayout(sections);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);

    // Decided once, when the form is built. The fields stay editable even then; showState() keeps
    // the submit button disabled.
    if (!model_.canSend()) {
        QLabel* unavailable = bodyText(feedbackNotInThisBuild, sections);
        unavailable->setObjectName(QStringLiteral("feedbackUnavailable"));
        form->addWidget(unavailable);
    }
    QGroupBox* report = section(textKey("Feedback"), sections);
    report->layout()->addWidget(bodyText(textKey("Please enter your email address so we can respond to you."), report));
    email_ = new QLineEdit(report);
    email_->setObjectName(QStringLiteral("email"));
    report->layout()->addWidget(email_);
    report->layout()->addWidget(bodyText(textKey("Provide a clear and descriptive title for your feedback."), report));
    title_ = new QLineEdit(report);
    title_->setObjectName(QStringLiteral("title"));
    report->layout()->addWidget(title_);
    report->layout()->addWidget(captionText(textKey("Example: Unable to export STEP files"), report));
    form->addWidget(report);

    QGroupBox* kind = section(nullptr, sections);
    kind->layout()->addWidget(bodyText(textKey("Issue type"), kind));
    type_ = new QComboBox(kind);
    type_->setObjectName(QStringLiteral("issueType"));
    // The raw value travels as item data, so a choice is read back without relying on the row
    // number or the translated title.
    for (FeedbackType type : allFeedbackTypes) type_->addItem(feedbackTypeTitle(type), int(type));
    kind->layout()->addWidget(type_);
    form->addWidget(kind);

    QGroupBox* details = section(textKey("Description"), sections);
    details->layout()->addWidget(
        bodyText(textKey("Please describe the issue and what steps we can take to reproduce it"), details));
    description_ = new QPlainTextEdit(details);
    description_->setObjectName(QStringLiteral("description"));
    description_->setFixedHeight(150);
    // Tab moves on to the next control instead of typing a tab character.
    description_->setTabChangesFocus(true);
    // An alpha of 51 out of 255 makes the border one fifth opaque.
    description_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { padding: 4px; border: 1px solid rgba(128, 128, 128, 51); border-radius: 6px; }"));
    details->layout()->addWidget(description_);
    details->layout()->addWidget(captionText(textKey("Please include:\n- A clear description of the problem\n"
                                             "- Step-by-step instructions to reproduce the issue (if possible)\n"
                                             "- The result you expected\n- The result you actually observed"),
                                             details));
    form->addWidget(details);
    // Takes the spare height, so the groups stay together at the top.
    form->addStretch(1);
    // Set once the content has its layout, as the scroll area requires; it then owns the widget.
    scroll->setWidget(sections);
    // Only the scroll area stretches, which keeps the divider and the buttons in view below it.
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelFeedback"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return
    // from the submit button.
    cancel_->setAutoDefault(false);
    // Made without a label; showState() gives it one at the end of the constructor.
    submit_ = new QPushButton(this);
    submit_->setObjectName(QStringLiteral("submitFeedback"));
    // Return presses it wherever the focus is, except in the description, where it starts a line.
    submit_->setDefault(true);
    styleProminent(*submit_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(submit_);
    column->addLayout(buttons);

    // Starts from the model's current report, so changing one field keeps the others. The handlers
    // capture this helper by copy because it is a local of the constructor.
    auto edit = [this](auto change) {
        FeedbackModel report = model_.feedback();
        change(report);
        model_.setFeedback(std::move(report));
    };
    // textEdited reports typing but not setText(), so showFeedback() does not set off another
    // edit.
    connect(email_, &QLineEdit::textEdited, this, [edit](QString const& text) {
        edit([&](FeedbackModel& r) { r.email = text; });
    });
    connect(title_, &QLineEdit::textEdited, this, [edit](QString const& text) {
        edit([&](FeedbackModel& r) { r.title = text; });
    });
    // activated comes only from the user's choice, not from setCurrentIndex().
    connect(type_, &QComboBox::activated, this, [this, edit](int index) {
        const auto type = feedbackTypeFromRaw(type_->itemData(index).toInt());
        edit([&](FeedbackModel& r) { r.feedbackType = type.value_or(FeedbackType::other); });
    });
    // textChanged also fires for setPlainText(), so the comparison stops text that came from the
    // model from being stored again.
    connect(description_, &QPlainTextEdit::textChanged, this, [this, edit] {
        const QString text = description_->toPlainText();
        if (text != model_.feedback().description) edit([&](FeedbackModel& r) { r.description = text; });
    });
    connect(cancel_, &QPushButton::clicked, this, [cancelAction] {
        if (cancelAction) cancelAction();
    });
    connect(submit_, &QPushButton::clicked, this, [submitAction] {
        if (submitAction) submitAction();
    });
    connect(&model_, &FeedbackViewModel::feedbackChanged, this, &FeedbackViewForm::showFeedback);
    connect(&model_, &FeedbackViewModel::stateChanged, this, &FeedbackViewForm::showState);
    // The signals report only later changes, so the fields and the button are filled once by hand.
    showFeedback();
    showState();
}

void FeedbackViewForm::showFeedback() {
    // Only what differs is written back, so the caret stays where the user types.
    const FeedbackModel& report = model_.feedback();
    if (email_->text() != report.email) email_->setText(report.email);
    if (title_->text() != report.title) title_->setText(report.title);
    // Finds the row by the raw value stored with it; a crash report, for example, looks for 2.
    const int index = type_->findData(int(report.feedbackType));
    if (type_->currentIndex() != index) type_->setCurrentIndex(index);
    // setPlainText() would also clear the undo history, a further reason to skip it for equal
    // text.
    if (description_->toPlainText() != report.description) description_->setPlainText(report.description);
}

void FeedbackViewForm::showState() {
    const bool loading = model_.state().kind == FeedbackState::Kind::loading;
    submit_->setText(localized(loading ? "Submitting..." : "Submit Feedback"));
    // Disabled while a report is in flight, so the button cannot start a second one, and
    // throughout when the service cannot send.
    submit_->setEnabled(!loading && model_.canSend());
}
