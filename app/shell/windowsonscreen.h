// The program's windows other than the main one kept inside the available area of the
// screen each opens on, frame included: one larger than the room there is shrunk to it
// and centred, one that runs past an edge is moved back inside, one that nothing placed
// is centred as it first appears. Checked when a window appears, again once its frame is
// known, and whenever it changes size; never below a window's least size, which each
// window keeps small enough for a laptop's screen.
#pragma once

#include <QMargins>
#include <QObject>

class QScreen;
class QWidget;

class WindowsOnScreen : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application while it lives; the main window places itself.
    explicit WindowsOnScreen(QWidget& mainWindow, QObject* parent = nullptr);
    ~WindowsOnScreen() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& main_;
};

// The screen a window lies on: the one under its middle, else the one it was given.
QScreen* screenOf(QWidget const& window);
// What the frame adds to each side, once a window manager has drawn it.
QMargins frameOf(QWidget const& window);

// The screen's available area, made no larger than the whole pixels it covers: scaled by a
// fraction, a size in the program's units rounds to pixels, and one that fills the area
// could round to a pixel past the screen's edge.
QRect wholePixelsAvailable(QScreen const& screen);

// The room a window of the program has on the screen it opens on, its frame left out
// (the main window's frame standing in for one not yet known).
QSize roomOnScreen(QWidget const& window);
