// The window toolbar's "Submit Feedback": the feedback symbol and its title,
// running the feedback command, which asks the window for the feedback sheet.
#pragma once

#include <QToolButton>

class ColorSchemeWatcher;
class ZephanControl;

class SubmitFeedbackButton : public QToolButton {
    Q_OBJECT
public:
    SubmitFeedbackButton(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
};
