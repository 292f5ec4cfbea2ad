// The video of the tutorial sheet: a 960 x 540 picture, smaller at the same shape on a
// screen without the room, with its own controls (play and pause, the position, the
// time, full screen). It starts playing each time it comes on screen.
#pragma once

#include <QWidget>

class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

class PlayerWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    PlayerWrapper(QMediaPlayer& player, QWidget* parent = nullptr);

    // The picture as large as fits room, which the controls share, up to 960 x 540.
    void fitInto(QSize room);

    QMediaPlayer& player() const { return player_; }
    QVideoWidget* videoWidget() const { return video_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* fullScreenButton() const { return fullScreen_; }
    QSlider* positionSlider() const { return position_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showPosition();

    QMediaPlayer& player_;
    QVideoWidget* video_;
    QToolButton* play_;
    QSlider* position_;
    QLabel* time_;
    QToolButton* fullScreen_;
};

// The largest picture of 960 x 540's shape no larger than it that fits within room.
QSize videoSizeWithin(QSize room);

// "m:ss", or "h:mm:ss" from an hour on.
QString playerTimeText(qint64 milliseconds);
