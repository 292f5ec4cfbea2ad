// The overlay of a long operation the user waits for (an export): it covers the
// window, takes every click and key, and shows the operation's title and its
// latest progress message in a panel at the centre.
#pragma once

#include <QWidget>

class QLabel;
class ZephanControl;

class LongOperationOverlay : public QWidget {
    Q_OBJECT
public:
    LongOperationOverlay(ZephanControl& control, QWidget* parent);

    QLabel* title() const { return title_; }
    QLabel* message() const { return message_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void follow();

    ZephanControl& control_;
    QWidget* panel_;
    QLabel* title_;
    QLabel* message_;
};
