/*
 * Shows a borrowed QMediaPlayer's picture above a strip of controls and keeps the two in step. The
 * buttons and the slider only send commands to the player; the widgets change when the player's
 * own signals reach showState and showPosition, so playback started or stopped elsewhere shows up
 * too. The icons are painted in code, and the picture's size comes from videoSizeWithin, which
 * fitInto calls with the room left beside the controls. The player is held by reference and has to
 * outlive the widget.
 */
#include "app/services/playerwrapper.h"
#include "bridge/localizedtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <array>
#include <climits>

namespace {

enum class PlayerSymbol { play, pause, fullScreen };

QIcon playerIcon(PlayerSymbol symbol) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    // The 40 pixel square at ratio 2 gives the painter a 20 x 20 coordinate space, the buttons'
    // icon size. The ratio is set before the painter starts, because the shapes below are written
    // in those coordinates.
    pixmap.setDevicePixelRatio(2);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPainterPath path;
    switch (symbol) {
    case PlayerSymbol::play:
        path.moveTo(6, 4);
        path.lineTo(16, 10);
        path.lineTo(6, 16);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    case PlayerSymbol::pause:
        painter.drawRoundedRect(QRectF(5, 4, 3.5, 12), 1, 1);
        painter.drawRoundedRect(QRectF(11.5, 4, 3.5, 12), 1, 1);
        break;
    case PlayerSymbol::fullScreen: {
        QPen pen(Qt::white, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (auto [x, y, dx, dy] : {std::array{4, 4, 1, 1}, std::array{16, 4, -1, 1}, std::array{4, 16, 1, -1},
                                    std::array{16, 16, -1, -1}}) {
            // Each corner draws two arms of length 4 pointing inwards: {4, 16, 1, -1} runs from
            // (4, 16) to (8, 16) and to (4, 12).
            painter.drawLine(QPointF(x, y), QPointF(x + 4 * dx, y));
            painter.drawLine(QPointF(x, y), QPointF(x, y + 4 * dy));
        }
        break;
    }
    }
    return QIcon(pixmap);
}

QToolButton* controlButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

QString playerTimeText(qint64 milliseconds) {
    // Part seconds are dropped and negative times become 0. For example 3725000 ms is 3725 s, so 1
    // hour, 2 minutes and 5 seconds, "1:02:05"; 65000 ms gives "1:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    const qint64 hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    if (hours > 0) return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QSize videoSizeWithin(QSize room) {
    const QSize full(PlayerWrapper::kWidth, PlayerWrapper::kHeight);
    if (room.width() >= full.width() && room.height() >= full.height()) return full;
    // Room is raised to at least 16 x 9 first, so a tiny or negative size still gives a usable
    // picture. With 1000 x 400 the height decides: 400 * 960 / 540 gives 711 x 400.
    return full.scaled(room.expandedTo(QSize(16, 9)), Qt::KeepAspectRatio);
}

PlayerWrapper::PlayerWrapper(QMediaPlayer& player, QWidget* parent)
    : QWidget(parent), player_(player), video_(new QVideoWidget(this)), play_(controlButton(QStringLiteral("playPause"), this)),
      position_(new QSlider(Qt::Horizontal, this)), time_(new QLabel(this)),
      fullScreen_(controlButton(QStringLiteral("fullScreen"), this)) {
    setObjectName(QStringLiteral("PlayerWrapper"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    video_->setFixedSize(kWidth, kHeight);
    QPalette black = video_->palette();
    black.setColor(QPalette::Window, Qt::black);
    video_->setPalette(black);
    video_->setAutoFillBackground(true);
    column->addWidget(video_, 0, Qt::AlignCenter);
    player_.setVideoOutput(video_);

    // The controls sit in a dark strip under the picture: a native video surface
    // would cover anything floated over it.
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("playerControls"));
    controls->setAutoFillBackground(true);
    QPalette dark = controls->palette();
    dark.setColor(QPalette::Window, QColor(20, 20, 22));
    dark.setColor(QPalette::WindowText, Qt::white);
    controls->setPalette(dark);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(10, 4, 10, 4);
    play_->setParent(controls);
    position_->setParent(controls);
    time_->setParent(controls);
    fullScreen_->setParent(controls);
    position_->setObjectName(QStringLiteral("position"));
    time_->setObjectName(QStringLiteral("time"));
    fullScreen_->setIcon(playerIcon(PlayerSymbol::fullScreen));
    row->addWidget(play_);
    row->addWidget(position_, 1);
    row->addWidget(time_);
    row->addWidget(fullScreen_);
    column->addWidget(controls);

    connect(play_, &QToolButton::clicked, this, [this] {
        if (player_.playbackState() == QMediaPlayer::PlayingState)
            player_.pause();
        else
            player_.play();
    });
    connect(fullScreen_, &QToolButton::clicked, this, [this] { video_->setFullScreen(!video_->isFullScreen()); });
    // sliderMoved comes only from the user's dragging, not from setValue, so the updates in
    // showPosition do not seek the player back.
    connect(position_, &QSlider::sliderMoved, this, [this](int value) { player_.setPosition(value); });
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, &PlayerWrapper::showState);
    connect(&player_, &QMediaPlayer::positionChanged, this, &PlayerWrapper::showPosition);
    connect(&player_, &QMediaPlayer::durationChanged, this, &PlayerWrapper::showPosition);
    // The signals report changes only, so the first icon, range and time are set by hand.
    showState();
    showPosition();
}

void PlayerWrapper::fitInto(QSize room) {
    // The size hint holds the picture at its present fixed size plus the strip, so taking the
    // picture's height away leaves the strip's: a hint of 580 with a 540 picture leaves 40.
    const int controls = sizeHint().height() - video_->height();
    video_->setFixedSize(videoSizeWithin(room - QSize(0, controls)));
}

void PlayerWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    player_.play();
}

void PlayerWrapper::showState() {
    const bool playing = player_.playbackState() == QMediaPlayer::PlayingState;
    play_->setIcon(playerIcon(playing ? PlayerSymbol::pause : PlayerSymbol::play));
    play_->setToolTip(localizedText(playing ? "Pause" : "Play"));
}

void PlayerWrapper::showPosition() {
    const qint64 duration = player_.duration();
    // The slider counts milliseconds in an int, so longer values are capped at INT_MAX, about 24.8
    // days. The range goes first because setValue clamps to it.
    position_->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    // While the user holds the handle, playback must not pull it away; the time text still follows
    // the player.
    if (!position_->isSliderDown()) position_->setValue(int(std::min<qint64>(player_.position(), INT_MAX)));
    time_->setText(playerTimeText(player_.position()) + QStringLiteral(" / ") + playerTimeText(duration));
}
