#include "app/shell/videotutorialpresenter.h"

#include "app/services/videotutorialview.h"
#include "bridge/control/zephancontrol.h"

VideoTutorialPresenter::VideoTutorialPresenter(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget& window)
    : QObject(&window), control_(control), scheme_(scheme), window_(window) {
    connect(&control_, &ZephanControl::isPresentingVideoTutorialsChanged, this, &VideoTutorialPresenter::present);
}

void VideoTutorialPresenter::present() {
    if (!control_.isPresentingVideoTutorials()) {
        if (sheet_) sheet_->reject();
        return;
    }
    if (sheet_) return;
    sheet_ = new VideoTutorialView(control_, scheme_, &window_);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &QDialog::finished, this, [this] {
        // Gone for the window at once: the next request makes a fresh sheet and player.
        sheet_ = nullptr;
        if (control_.isPresentingVideoTutorials()) control_.setIsPresentingVideoTutorials(false);
    });
    sheet_->open();
}
