/*
 * Offers the length units in a popup and reports the one picked. UnitMenu builds one UnitMenuRow
 * per choice, passes a row's click on as chosen with that row's unit, and emits closed whenever it
 * is hidden. A click by itself neither moves the check mark nor closes the menu here; the mark
 * changes through mark(). Menu and rows paint themselves with the colours of the shared scheme
 * watcher, which must outlive them.
 */
#include "app/commands/unitmenu.h"

#include "app/commands/barimages.h"
#include "app/shell/assets.h"
#include "engine/localization.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QString translated(char const* key) { return QString::fromStdString(Localization::localized(key)); }

constexpr qreal kCornerRadius = 10;

}  // namespace

// Titles are translated on each call, so a list keeps the language it was made in.
std::vector<UnitChoice> lengthUnitChoices() {
    using zp::UnitLength;
    return {{translated("Millimeter"), UnitLength::Millimeter},
            {translated("Centimeter"), UnitLength::Centimeter},
            {translated("Meter"), UnitLength::Meter},
            {translated("Inch"), UnitLength::Inch},
            {translated("Foot"), UnitLength::Foot}};
}

// --- a row --------------------------------------------------------------------------------------

UnitMenuRow::UnitMenuRow(UnitChoice choice, ColorSchemeWatcher& scheme, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)), scheme_(scheme) {
    setText(choice_.title);
    // The object name is the translated title, so finding a row by name depends on the language;
    // UnitMenu::row finds it by unit instead.
    setObjectName(choice_.title);
    setAccessibleName(choice_.title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UnitMenuRow::setMarked(bool marked) {
    marked_ = marked;
    update();
}

// The check slot is counted whether or not the row is marked, so titles line up and marking
// changes no width. The text height counts as at least 16, which leaves room for the 14-pixel
// check mark even with a small font.
QSize UnitMenuRow::sizeHint() const {
    const QFontMetrics metrics(font());
    return {2 * kPadding + kCheckSlot + metrics.horizontalAdvance(text()),
            2 * kPadding + std::max(metrics.height(), 16)};
}

void UnitMenuRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    // The whole row takes clicks, so the whole row lights up under the pointer.
    if (underMouse() && isEnabled()) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(highlight, Assets::color(AssetColor::mvlToolbarHooveringButtonBackground, scheme));
    }
    const QColor foreground = Assets::color(AssetColor::mvlForeground, scheme);
    const QRect content = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (marked_) {
        // Starting 7 above the centre line centres the 14-pixel mark vertically.
        const QRect slot(content.left(), content.center().y() - 7, 14, 14);
        barImage(QStringLiteral("checkmark"), foreground).paint(&painter, slot);
    }
    painter.setPen(foreground);
    // The text starts after the check slot in marked and unmarked rows alike.
    painter.drawText(content.adjusted(kCheckSlot, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// --- the menu -------------------------------------------------------------------------------------

UnitMenu::UnitMenu(std::vector<UnitChoice> const& units, ColorSchemeWatcher& scheme, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), scheme_(scheme) {
    setObjectName(QStringLiteral("UnitMenu"));
    // A click outside only closes the menu: the unit button under it is not pressed as well.
    setAttribute(Qt::WA_NoMouseReplay);
    setMinimumWidth(kMinimumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    auto* title = new QLabel(translated("Units"), this);
    title->setObjectName(QStringLiteral("unitMenuTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setContentsMargins(0, 0, 0, 10);
    QPalette palette = title->palette();
    // The title's colour is taken once, at construction; the rows and the border ask for the
    // scheme at each paint.
    palette.setColor(QPalette::WindowText, Assets::color(AssetColor::mvlForeground, scheme_.scheme()));
    title->setPalette(palette);
    column->addWidget(title);
    for (UnitChoice const& unit : units) {
        // The menu is the row's parent and deletes it; rows_ only holds plain pointers for mark()
        // and row().
        auto* row = new UnitMenuRow(unit, scheme_, this);
        rows_.push_back(row);
        column->addWidget(row);
        // The unit is captured by value because the loop variable refers into the caller's vector,
        // which may be gone by the time of the click.
        connect(row, &QAbstractButton::clicked, this, [this, value = unit.value] { emit chosen(value); });
    }
}

// Sets every row, so the former mark is cleared in the same pass. A unit that has no row leaves
// the menu without a mark.
void UnitMenu::mark(zp::UnitLength unit) {
    for (UnitMenuRow* row : rows_) row->setMarked(row->value() == unit);
}

UnitMenuRow* UnitMenu::row(zp::UnitLength unit) const {
    for (UnitMenuRow* row : rows_)
        if (row->value() == unit) return row;
    return nullptr;
}

// Runs for every way of hiding, be it a click outside or a call to hide(), so closed does not mean
// that a unit was chosen.
void UnitMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void UnitMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    // The whole window opaque; its mask makes the rounded shape.
    painter.fillRect(rect(), Assets::color(AssetColor::mvlBackground, scheme));
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel pen on pixel centres: at a width of 200 the outline
    // runs from 0.5 to 199.5, and its outer half is not cut off at the window's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(Assets::color(AssetColor::mvlInfoViewBorder, scheme), 1));
    painter.drawPath(shape);
}

// The mask follows the window's size, so it is rebuilt at each resize; an old one would cut off a
// menu that has grown. Its corner radius must match the one paintEvent draws, or the border would
// leave the edge at the corners.
void UnitMenu::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Cut to its shape: without a compositor translucent corners would show black.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
