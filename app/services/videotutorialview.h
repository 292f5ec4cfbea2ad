// The video sheet: plays the tutorial that the controller offers when the sheet
// comes on screen, or says "Video Not Found"; a round close button sits in the
// top-right corner, over the text or in a band above the video. Each sheet has
// its own player.
#pragma once

#include "app/shell/colorscheme.h"

#include <QDialog>

class PlayerWrapper;
class QLabel;
class QMediaPlayer;
class RoundedButton;
class ZephanControl;

class VideoTutorialView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCloseInset = 4;

    VideoTutorialView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // None until the sheet has come on screen, and none without a playable tutorial.
    QMediaPlayer* player() const { return player_; }
    PlayerWrapper* playerView() const { return playerView_; }
    QLabel* notFoundText() const { return notFound_; }
    RoundedButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseVideo();
    void placeCloseButton();

    ZephanControl& control_;
    QWidget* content_;
    QMediaPlayer* player_ = nullptr;
    PlayerWrapper* playerView_ = nullptr;
    QLabel* notFound_ = nullptr;
    RoundedButton* close_;
    bool appeared_ = false;
};
