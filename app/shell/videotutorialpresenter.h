// Presents the video sheet over the window while the controller asks for it, a
// new sheet (and player) each time; closing the sheet sets the request back.
#pragma once

#include "app/services/videotutorialview.h"
#include "app/shell/colorscheme.h"

#include <QObject>
#include <QPointer>

class QWidget;
class ZephanControl;

class VideoTutorialPresenter : public QObject {
    Q_OBJECT
public:
    VideoTutorialPresenter(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget& window);

    VideoTutorialView* sheet() const { return sheet_; }

private:
    void present();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QWidget& window_;
    QPointer<VideoTutorialView> sheet_;
};
