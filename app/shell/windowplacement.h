// Where the main window appears: where the user last left it, else at its preferred
// size in the middle of the screen, and in either case inside the screen's available
// area, the frame included. The place is kept when the window closes or the program quits.
// Made smaller than its least size from outside (with no window manager to refuse it),
// the window takes its least size again.
#pragma once

#include "app/shell/fitinside.h"

#include <QObject>
#include <QSize>

class QWidget;
class UserSettings;

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Places the window now, before it is shown, and watches it from then on.
    WindowPlacement(QWidget& window, QSize preferred, UserSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepInsideScreen();
    void keepLeastSize();
    void save();

    QWidget& window_;
    UserSettings& settings_;
};
