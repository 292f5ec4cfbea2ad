/*
 * Builds a card from the parts its tip has, and records in the settings which tips are finished
 * with. The constructor lays out the widgets and leaves their scheme colours to restyle, which
 * runs once at its end and again at each scheme change; paintEvent reads the scheme for itself.
 * The close button invalidates the tip, but an action button only runs its handler, which has to
 * invalidate the tip itself if that is wanted. The card never asks the store, so whoever makes one
 * checks isInvalidated first.
 */
#include "app/shell/tipcard.h"

#include "app/commands/barimages.h"
#include "app/shell/assets.h"
#include "app/shell/shellicons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString storeKey(QString const& tipId) { return QStringLiteral("tips/invalidated/") + tipId; }

// Works on a copy, as a widget's palette can only be replaced as a whole; the other roles keep
// their colours.
void colour(QWidget* widget, QPalette::ColorRole role, QColor const& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

}  // namespace

namespace TipStore {

bool isInvalidated(QString const& tipId) { return invalidationReason(tipId).has_value(); }

void invalidate(QString const& tipId, TipInvalidationReason reason) {
    // The enum's number is what is saved, so renumbering the reasons would change the meaning of
    // settings already written. A second call for the same id replaces the reason.
    QSettings().setValue(storeKey(tipId), int(reason));
}

std::optional<TipInvalidationReason> invalidationReason(QString const& tipId) {
    const QVariant stored = QSettings().value(storeKey(tipId));
    // The key's presence decides, not its value: actionPerformed is stored as 0, which a test on
    // the number would take for nothing stored.
    if (!stored.isValid()) return std::nullopt;
    return TipInvalidationReason(stored.toInt());
}

}  // namespace TipStore

TipCard::TipCard(Tip tip, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), tip_(std::move(tip)), scheme_(scheme) {
    setObjectName(QStringLiteral("TipCard"));
    auto* row = new QHBoxLayout(this);
    row->setAlignment(Qt::AlignTop);
    // A tip without an image leaves no gap for one.
    if (tip_.image) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("tipImage"));
        image->setFixedSize(kImageSize, kImageSize);
        image->setAlignment(Qt::AlignCenter);
        // Stays null for a tip without an image; restyle relies on that.
        image_ = image;
        row->addWidget(image, 0, Qt::AlignTop);
    }
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("tipText"));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kColumnSpacing);
    if (tip_.title) {
        auto* title = new QLabel(*tip_.title, column_);
        title->setObjectName(QStringLiteral("tipTitle"));
        title->setTextFormat(Qt::PlainText);
        QFont headline = title->font();
        headline.setPixelSize(13);
        headline.setBold(true);
        title->setFont(headline);
        column->addWidget(title);
    }
    if (tip_.message) {
        auto* message = new QLabel(*tip_.message, column_);
        message->setObjectName(QStringLiteral("tipMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        QFont subheadline = message->font();
        subheadline.setPixelSize(11);
        message->setFont(subheadline);
        column->addWidget(message);
    }
    for (TipAction const& action : tip_.actions) {
        auto* button = new QPushButton(action.title, column_);
        button->setObjectName(action.id);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // The handler is copied into the connection. Calling an empty std::function would throw,
        // hence the test.
        connect(button, &QPushButton::clicked, this, [handler = action.handler] {
            if (handler) handler();
        });
        actions_.push_back(button);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    // The only stretch in the row: the text takes the spare width and the close button stays at
    // the far edge.
    row->addWidget(column_, 1, Qt::AlignTop);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("tipClose"));
    close->setAutoRaise(true);
    close->setIconSize(QSize(14, 14));
    close_ = close;
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, [this] {
        // Stored before the signal goes out, so a listener that asks the store already finds the
        // tip invalidated.
        TipStore::invalidate(tip_.id, TipInvalidationReason::tipClosed);
        hide();
        emit closed();
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    setGraphicsEffect(shadow);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &TipCard::restyle);
    restyle();
}

void TipCard::restyle() {
    const ColorScheme scheme = scheme_.scheme();
    const QColor foreground = Assets::color(AssetColor::mvlForeground, scheme);
    // A null image_ casts to null, so tip_.image is read only when it holds a name.
    if (auto* image = qobject_cast<QLabel*>(image_))
        image->setPixmap(barImage(*tip_.image, Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor1, scheme),
                                  Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor2, scheme))
                             .pixmap(QSize(kImageSize, kImageSize), devicePixelRatioF()));
    // Searches under column_ only, which finds the title and the message but not the image's
    // label, a child of the card itself.
    for (QLabel* label : column_->findChildren<QLabel*>()) colour(label, QPalette::WindowText, foreground);
    // Plain text buttons: no frame, no padding, the primary colour.
    const QString plain = QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                              .arg(Assets::color(AssetColor::mvlPrimary, scheme).name(QColor::HexRgb));
    for (QWidget* button : actions_) button->setStyleSheet(plain);
    static_cast<QToolButton*>(close_)->setIcon(xmarkIcon(foreground));
    update();
}

void TipCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    QPainterPath shape;
    // A pen one unit wide straddles its path, so the path is inset by half: on a card 320 wide it
    // runs from 0.5 to 319.5 and the border covers 0 to 320, uncut.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, Assets::color(AssetColor::mvlInfoViewBackground, scheme));
    QPen border(Assets::color(AssetColor::mvlInfoViewBorder, scheme), 1);
    border.setCapStyle(Qt::FlatCap);
    border.setJoinStyle(Qt::MiterJoin);
    painter.setPen(border);
    painter.drawPath(shape);
}
