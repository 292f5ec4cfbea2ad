#include "app/services/videotutorialview.h"

#include "app/services/playerwrapper.h"
#include "app/services/roundedbutton.h"
#include "app/services/webaddress.h"
#include "app/shell/windowsonscreen.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QVBoxLayout>

VideoTutorialView::VideoTutorialView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QDialog(parent), control_(control), content_(new QWidget(this)), close_(new RoundedButton(scheme, this)) {
    setObjectName(QStringLiteral("VideoTutorialView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    close_->setObjectName(QStringLiteral("closeVideo"));
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
}

void VideoTutorialView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        chooseVideo();
    }
    placeCloseButton();
}

void VideoTutorialView::chooseVideo() {
    // Chosen once: a tutorial offered while the sheet is open does not change what plays.
    const auto& tip = control_.tutorialVideo();
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    // The address comes from the network: only web videos are handed to the player.
    if (tip && isWebAddress(tip->item.url)) {
        // Qt picks its media back-end at the first player. GStreamer needs a set of
        // plug-ins that a desktop may lack (and then crashes); the FFmpeg one carries
        // what it needs. A back-end the user names is kept.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        player_ = new QMediaPlayer(this);
        player_->setAudioOutput(new QAudioOutput(player_));
        player_->setSource(tip->item.url);
        // The video surface is a native window that covers any widget floated over it,
        // and a native button would make the sheet's widgets native too, which then fail
        // to draw beside the window's GL view. The button keeps its corner in a band
        // above the picture instead.
        const int band = close_->height() + 2 * kCloseInset;
        layout->setContentsMargins(0, band, 0, 0);
        playerView_ = new PlayerWrapper(*player_, content_);
        playerView_->fitInto(roomOnScreen(*this) - QSize(0, band));
        layout->addWidget(playerView_, 0, Qt::AlignCenter);
        playerView_->show();
    } else {
        notFound_ = new QLabel(QString::fromStdString(Localization::localized("Video Not Found")), content_);
        notFound_->setObjectName(QStringLiteral("videoNotFound"));
        notFound_->setAlignment(Qt::AlignCenter);
        notFound_->setMinimumSize(360, 160);
        layout->addWidget(notFound_, 0, Qt::AlignCenter);
        notFound_->show();
    }
    adjustSize();
    // Grown from where it was placed at its first, empty size: centred again over its window.
    adjustPosition(parentWidget());
}

void VideoTutorialView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCloseButton();
}

void VideoTutorialView::placeCloseButton() {
    close_->move(width() - kCloseInset - close_->width(), kCloseInset);
    close_->raise();
}
