// A focus mark for a widget that draws none of its own (the 3D view): a ring just inside
// its edges while Tab has brought the keyboard to it. A click in the widget, or the
// keyboard leaving it, takes the ring away again.
#pragma once

#include <QWidget>

class KeyboardFocusRing : public QWidget {
public:
    // Lies over marked, as its child, and follows its size.
    explicit KeyboardFocusRing(QWidget& marked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget& marked_;
};
