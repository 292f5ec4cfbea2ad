/*
 * Draws the text labels that float over a window beside or below their button. FloatingTip owns
 * the shown flag and creates the label on demand, and its subclasses only supply the rectangle.
 * Showing a tip or changing the stored toolbar side runs place, which maps the button into window
 * coordinates, asks the subclass for a placement and fits the result inside the window. Both kinds
 * of tip share the arithmetic in OverlayToolTip's static placement.
 */
#include "app/toolbar/overlaytips.h"

#include "app/shell/assets.h"
#include "app/shell/fitinside.h"
#include "app/shell/glass.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSideMinWidth = 100, kSideMaxWidth = 300, kSideShift = 77, kBottomShift = 45;

// Only 1 means right; the fallback 0 and any other number mean left.
GeneralSettings::InterfaceOrientation storedSide(UserSettings const& settings) {
    return settings.integer(QString::fromLatin1(settingskeys::interfaceOrientation), 0) == 1
               ? GeneralSettings::InterfaceOrientation::right
               : GeneralSettings::InterfaceOrientation::left;
}

}  // namespace

// --- label ---------------------------------------------------------------------------------

TipLabel::TipLabel(QString text, Look look, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), look_(look), scheme_(scheme) {
    setObjectName(QStringLiteral("tip:") + text_);
    // The pointer passes through to the widgets beneath, so a label lying over its button does not
    // end the hover that shows it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // A copy kept for both sizeHint and paintEvent; measuring with another font than the one drawn
    // would cut the text or leave it off balance.
    font_ = font();
    font_.setPointSize(look_.pointSize);
    font_.setBold(true);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
}

// The padding counts on both sides: text 60 by 15 with a padding of 8 gives 76 by 31.
QSize TipLabel::sizeHint() const {
    QFontMetrics metrics(font_);
    return QSize(metrics.horizontalAdvance(text_), metrics.height()) + QSize(2, 2) * look_.padding;
}

void TipLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    if (look_.glass) paintGlass(painter, QRectF(rect()), GlassKind::Tooltip, scheme);
    painter.setFont(font_);
    painter.setPen(Assets::color(look_.glass ? AssetColor::mvlForeground : AssetColor::mvlToolbarButtonForeground,
                                 scheme));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

// --- floating tip ----------------------------------------------------------------------------

FloatingTip::FloatingTip(QWidget& anchor, QString text, TipLabel::Look look, ColorSchemeWatcher& scheme)
    : QObject(&anchor), anchor_(anchor), text_(std::move(text)), look_(look), scheme_(scheme) {}

// The label is a child of the window, not of this object, so it has to be deleted here. If the
// window went first, the QPointer is already null.
FloatingTip::~FloatingTip() { delete label_.data(); }

void FloatingTip::setShown(bool shown) {
    // Recorded before anything else because place returns early while the flag is false.
    shown_ = shown;
    if (!shown) {
        if (label_) label_->hide();
        return;
    }
    QWidget* window = anchor_.window();
    if (window == &anchor_) return;  // a button on its own shows no tip
    // A button that has moved to another window needs a new label there, as the old one belongs to
    // the former window.
    if (!label_ || label_->parentWidget() != window) {
        delete label_.data();
        label_ = new TipLabel(text_, look_, scheme_, window);
    }
    place();
    label_->show();
    // Widgets added to the window after the label would otherwise cover it.
    label_->raise();
}

void FloatingTip::place() {
    // A settings change can call this for a tip that is hidden or was never shown; setShown places
    // it afresh when its turn comes.
    if (!label_ || !shown_) return;
    QWidget* window = label_->parentWidget();
    const QRect anchor(anchor_.mapTo(window, QPoint(0, 0)), anchor_.size());
    // Kept whole inside the window, which keeps to the screen: a tip past its edge is cut.
    label_->setGeometry(fittedInside(placement(label_->sizeHint(), anchor, window->rect()), window->rect()));
}

// --- hover tip ------------------------------------------------------------------------------

OverlayToolTip::OverlayToolTip(QWidget& anchor, QString text, Orientation orientation, ColorSchemeWatcher& scheme,
                               UserSettings& settings)
    : FloatingTip(anchor, std::move(text), TipLabel::Look{12, 8, true}, scheme), orientation_(orientation),
      settings_(settings) {
    connect(&settings_, &UserSettings::changed, this, [this](QString const& key) {
        if (key == QLatin1String(settingskeys::interfaceOrientation)) place();
    });
}

// For the left side, an anchor 40 wide starting at 0 has its centre at 20 and a frame of 100, so
// the label starts at 20 - 50 + 77 = 47, which is 7 past the button. For the right side, an anchor
// from 960 to 1000 puts the label's right edge at 980 + 50 - 77 = 953, so one 80 wide starts at
// 873.
QRect OverlayToolTip::placement(QSize label, QRect anchor, Orientation orientation,
                                GeneralSettings::InterfaceOrientation side) {
    const QPointF centre = QRectF(anchor).center();
    // The shift counts from the anchor's centre, not its lower edge, and the stored side plays no
    // part.
    if (orientation == Orientation::bottom)
        return QRect(qRound(centre.x() - label.width() / 2.0), qRound(centre.y() - label.height() / 2.0) + kBottomShift,
                     label.width(), label.height());
    // A frame of 100 to 300 points around the anchor; the label keeps to its edge nearest
    // the anchor and then moves 77 points out into the window.
    const double frame = std::clamp(anchor.width(), kSideMinWidth, kSideMaxWidth);
    const int top = qRound(centre.y() - label.height() / 2.0);
    if (side == GeneralSettings::InterfaceOrientation::right) {
        const double right = centre.x() + frame / 2 - kSideShift;
        return QRect(qRound(right) - label.width(), top, label.width(), label.height());
    }
    const double left = centre.x() - frame / 2 + kSideShift;
    return QRect(qRound(left), top, label.width(), label.height());
}

// The side is read on each call, so a place after a settings change uses the new value. The window
// rectangle is not needed here, as place does the fitting.
QRect OverlayToolTip::placement(QSize label, QRect anchor, QRect) const {
    return placement(label, anchor, orientation_, storedSide(settings_));
}

// --- confirmation tip -----------------------------------------------------------------------

OverlayConfermationTip::OverlayConfermationTip(QWidget& anchor, QString text, Orientation orientation,
                                               ColorSchemeWatcher& scheme, UserSettings& settings)
    : FloatingTip(anchor, std::move(text), TipLabel::Look{14, 4, false}, scheme), orientation_(orientation),
      settings_(settings) {
    connect(&settings_, &UserSettings::changed, this, [this](QString const& key) {
        if (key == QLatin1String(settingskeys::interfaceOrientation)) place();
    });
}

// The two Orientation enums are distinct types, so the value is translated by name; a new
// enumerator in either needs a case here.
QRect OverlayConfermationTip::placement(QSize label, QRect anchor, QRect) const {
    return OverlayToolTip::placement(label, anchor,
                                     orientation_ == Orientation::side ? OverlayToolTip::Orientation::side
                                                                       : OverlayToolTip::Orientation::bottom,
                                     storedSide(settings_));
}
