/*
 * Follows one flag of the controller: its change signal runs present(), which passes the flag's
 * present value, the guarded sheet pointer, a factory and a closing step to presentWhileFlagged.
 */
#include "app/shell/videotutorialpresenter.h"

#include "app/projects/flaggedsheet.h"
#include "app/services/videotutorialview.h"
#include "bridge/control/zephancontrol.h"

VideoTutorialPresenter::VideoTutorialPresenter(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget& window)
    : QObject(&window), control_(control), scheme_(scheme), window_(window) {
    // Only changes are heard, so a flag already set at construction shows nothing yet.
    connect(&control_, &ZephanControl::isPresentingVideoTutorialsChanged, this, &VideoTutorialPresenter::present);
}

void VideoTutorialPresenter::present() {
    // A fresh sheet makes a fresh player: each showing starts the video from its beginning.
    presentWhileFlagged<VideoTutorialView>(
        sheet_, control_.isPresentingVideoTutorials(), this,
        [this] { return new VideoTutorialView(control_, scheme_, &window_); },
        [this] {
            // Written only while still set, so a request already withdrawn is not withdrawn twice.
            if (control_.isPresentingVideoTutorials()) control_.setIsPresentingVideoTutorials(false);
        });
}
