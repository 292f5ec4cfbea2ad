// Tips kept inside the window they describe something in, and that window's part of the
// screen: a tip by a control at the window's edge comes back inside beside it, rather
// than running past the edge or jumping to the screen's other side.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Where a tip beside anchor may lie, in screen coordinates: the anchor's window, kept to
// the available area of its screen (the screen alone when the window is off it).
QRect tipRoom(QWidget const& anchor);

// The toolkit's own tip (QToolTip) while one is shown, else none.
QWidget* shownToolkitTip();

// Moves the shown toolkit tip to topLeft, kept inside the room of anchor.
void placeToolkitTip(QWidget const& anchor, QPoint topLeft);

// Watches every toolkit tip of the application while it lives: one shown past the edge
// of the active window is brought back inside it.
class TipsInWindow : public QObject {
public:
    explicit TipsInWindow(QObject* parent = nullptr);
    ~TipsInWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
