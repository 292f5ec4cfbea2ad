/*
 * Shows the current measurement in a pill and copies it to the clipboard on a click. refresh takes
 * the text and image from the control when the measurement or the colour scheme changes, and
 * sizing and painting use these kept values. A click also starts the pulse, in which two
 * animations write the same scale_ one after the other, with a timer making the change from
 * growing to settling.
 */
#include "app/commands/geometryinfoview.h"

#include "app/commands/barimages.h"
#include "app/shell/assets.h"
#include "app/shell/glass.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kSpacing = 8;
constexpr int kPulseMilliseconds = 200;
// Half the length of the growing, so a pulse from 1.0 towards 1.01 turns back at about 1.005, the
// midpoint of the easing curve.
constexpr int kSettleDelayMilliseconds = 100;

}  // namespace

GeometryInfoView::GeometryInfoView(ZephanControl& control, ColorSchemeWatcher& scheme, qreal scale, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), scale_(scale), grow_(new QVariantAnimation(this)),
      settle_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("GeometryInfoView"));
    setAccessibleDescription(QString::fromStdString(Localization::localized("Click to copy to clipboard")));
    setCursor(Qt::PointingHandCursor);
    for (QVariantAnimation* animation : {grow_, settle_}) {
        animation->setDuration(kPulseMilliseconds);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Both animations write the same scale, so one has to be stopped before the other starts.
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](QVariant const& value) { setScale(value.toReal()); });
    }
    // The settling starts 0.1 s after the click and takes over from the growing.
    settleDelay_.setSingleShot(true);
    settleDelay_.setInterval(kSettleDelayMilliseconds);
    connect(&settleDelay_, &QTimer::timeout, this, [this] {
        grow_->stop();
        // Starts from the scale reached so far, not from kPulseScale, so the pill does not jump.
        settle_->setStartValue(scale_);
        settle_->setEndValue(1.0);
        settle_->start();
    });
    connect(&control_, &ZephanControl::geometryInfoChanged, this, &GeometryInfoView::refresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &GeometryInfoView::refresh);
    refresh();
}

void GeometryInfoView::refresh() {
    auto const& info = control_.geometryInfo();
    text_ = info ? info->info : QString();
    // Null without a measurement, without an icon name, or for a name barImage does not know.
    // sizeHint and paintEvent then leave no gap for it.
    image_ = info && info->icon
                 ? barImage(*info->icon, Assets::color(AssetColor::mvlForeground, scheme_.scheme()),
                            Assets::color(AssetColor::mvlSystemGrey3, scheme_.scheme()))
                 : QIcon();
    setAccessibleName(text_);
    setVisible(info.has_value());
    // Must follow the new text and image, since sizeHint measures both.
    adjustSize();
    update();
}

// With an image and a text 100 wide: 6 for the pulse margins, 40 for the side padding, 28 for
// image and gap, 100 for the text, so 174 by 50.
QSize GeometryInfoView::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text_);
    const int imageWidth = image_.isNull() ? 0 : kImageSize + kSpacing;
    return {2 * kPulseMargin + 2 * kSidePadding + imageWidth + textWidth, 2 * kPulseMargin + kHeight};
}

QRect GeometryInfoView::pillRect() const {
    return rect().adjusted(kPulseMargin, kPulseMargin, -kPulseMargin, -kPulseMargin);
}

void GeometryInfoView::setScale(qreal scale) {
    scale_ = scale;
    update();
}

void GeometryInfoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(pillRect());
    // Scales about the pill's centre; without the two shifts it would grow away from the top left
    // corner. At 1.01 a pill 200 wide gains 1 on each side, well within the margin of 3.
    painter.translate(pill.center());
    painter.scale(scale_, scale_);
    painter.translate(-pill.center());
    paintGlass(painter, pill.adjusted(0.5, 0.5, -0.5, -0.5), GlassKind::Panel, scheme_.scheme());
    QRectF content = pill.adjusted(kSidePadding, 0, -kSidePadding, 0);
    if (!image_.isNull()) {
        const QRectF slot(content.left(), content.center().y() - kImageSize / 2.0, kImageSize, kImageSize);
        image_.paint(&painter, slot.toRect());
        // Moves the text past the image by the same amount that sizeHint reserved.
        content.setLeft(slot.right() + kSpacing);
    }
    painter.setPen(Assets::color(AssetColor::mvlForeground, scheme_.scheme()));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

// Taken here, so the click never reaches the 3D view beneath.
void GeometryInfoView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GeometryInfoView::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget cancels the click, as with a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    pulse();
    // Read again from the control, because the text to copy is a separate field from the text
    // shown. If the measurement is gone by now, the pill pulses but the clipboard keeps its
    // content.
    auto const& info = control_.geometryInfo();
    if (!info) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(info->textToCopy);
}

// May be called in the middle of a pulse: both animations stop and growth goes on from the present
// scale. Starting a running timer restarts it, so settling counts from the last click.
void GeometryInfoView::pulse() {
    settle_->stop();
    grow_->stop();
    grow_->setStartValue(scale_);
    grow_->setEndValue(kPulseScale);
    grow_->start();
    settleDelay_.start();
}
