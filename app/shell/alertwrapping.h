// Alerts whose text holds a word longer than a line, as a file name without spaces can
// be: such a word may break anywhere, so the alert keeps to a reasonable width inside the
// screen and shows all of the word and all that follows it.
#pragma once

#include <QObject>
#include <QString>

// text with a break opportunity (a zero-width space) between the characters of every
// run of more than longestRun characters without one; other text unchanged.
QString breakableAnywhere(QString const& text, int longestRun = 24);

// Watches every message box of the application while it lives and, as one is shown,
// makes the long words of its plain texts breakable.
class AlertsWrapAnywhere : public QObject {
public:
    explicit AlertsWrapAnywhere(QObject* parent = nullptr);
    ~AlertsWrapAnywhere() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
