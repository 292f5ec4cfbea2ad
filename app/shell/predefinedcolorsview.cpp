/*
 * Shows the user's palette as a grid of swatches with a plus tile after the last one, and turns
 * mouse input into picking, adding, dragging, deleting or restoring colours. The tile has no entry
 * of its own: it is the index equal to the palette's size, which the geometry and hit tests accept
 * and the swatch actions exclude. A left press starts a small state machine of position, item and
 * timer, which ends as a click, a drag or a long press, whichever comes first. Edits to the
 * palette go through changed(), which saves, resizes and repaints.
 */
#include "app/shell/predefinedcolorsview.h"

#include "app/shell/assets.h"
#include "app/shell/colordrop.h"
#include "app/shell/shellsymbols.h"
#include "engine/localization.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Localization::textKey;

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// Kept as a fraction, since the width need not divide evenly by the number of columns.
constexpr qreal kColumnWidth = qreal(PredefinedColorsView::kWidth) / PredefinedColorsView::kColumns;
constexpr int kItemHeight = PredefinedColorsView::kRectSize + 2;  // a padding of 1 all round

// Judges by the palette in use: a background darker than its text counts as dark.
bool darkPalette(QWidget const& widget) {
    return widget.palette().color(QPalette::Window).lightness() < widget.palette().color(QPalette::WindowText).lightness();
}

}  // namespace

PredefinedColorsView::PredefinedColorsView(UserSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), rectangles_(PresetColors::load(settings)) {
    setObjectName(QStringLiteral("PredefinedColorsView"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMilliseconds);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The index is checked again when the timer fires, because it is about to be used on the
        // vector.
        if (!pressedItem_ || *pressedItem_ >= rectangles_.size()) return;
        const std::size_t item = *pressedItem_;
        pressedAt_.reset();  // the release that follows is not a click
        pressedItem_.reset();
        openPopover(rectangles_[item], itemRect(item));
    });
}

// The popover reports its end to this view: it must go while the view is whole.
PredefinedColorsView::~PredefinedColorsView() {
    if (popover_) {
        // Deleting the popover emits destroyed, whose handler writes to a member of this view.
        // Left to the base class, the deletion would come after that member is gone.
        popover_->disconnect(this);
        delete popover_;
    }
}

QColor PredefinedColorsView::colorOf(PresetColors const& entry) {
    return QColor::fromRgbF(float(entry.color.red), float(entry.color.green), float(entry.color.blue),
                            float(entry.color.alfa));
}

QSize PredefinedColorsView::sizeHint() const {
    // Counts the plus tile as one more item and rounds up. With 6 columns, 12 entries would give
    // (12 + 1 + 5) / 6 = 3 rows, the last holding the tile alone. An empty palette still gives one
    // row.
    const int rows = int((rectangles_.size() + 1 + kColumns - 1) / kColumns);
    return {kWidth, rows * kItemHeight + (rows - 1) * kRowSpacing};
}

// The single source of geometry for painting, hit tests and the popover's anchor. The column's
// offset is truncated only after the multiplication, so rounding errors do not add up across a
// row. The added 1 is the item's top padding.
QRect PredefinedColorsView::itemRect(std::size_t index) const {
    const int row = int(index / kColumns), column = int(index % kColumns);
    const int x = int(column * kColumnWidth + (kColumnWidth - kRectSize) / 2);
    return {x, row * (kItemHeight + kRowSpacing) + 1, kRectSize, kRectSize};
}

std::optional<std::size_t> PredefinedColorsView::itemAt(QPoint at) const {
    // Runs up to and including the size so that the plus tile can be hit. Each rectangle is grown
    // by its padding of 1; a point in the gaps beyond that belongs to no item.
    for (std::size_t i = 0; i <= rectangles_.size(); ++i)
        if (itemRect(i).adjusted(-1, -1, 1, 1).contains(at)) return i;
    return std::nullopt;
}

// Must follow each change to rectangles_. The fixed size is set again because the number of rows
// may have changed, and a stale one would cut off the last row or leave a blank one.
void PredefinedColorsView::changed() {
    PresetColors::save(rectangles_, settings_);
    updateGeometry();
    setFixedSize(sizeHint());
    update();
}

void PredefinedColorsView::deleteEntry(PresetColors const& entry) {
    // Removes all entries that compare equal to this one, and none if it has already gone.
    std::erase(rectangles_, entry);
    changed();
}

void PredefinedColorsView::restorePredefinedPalette() {
    rectangles_ = PresetColors::defaultPalette();
    changed();
}

void PredefinedColorsView::appendSelectedColor() {
    // Converted first, as the selected colour may be held in another model such as HSV. Nothing
    // checks for duplicates: adding the same colour twice gives two swatches.
    const QColor rgb = selected_.toRgb();
    rectangles_.push_back(PresetColors::withColor({rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}));
    changed();
}

void PredefinedColorsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline(Qt::gray);
    outline.setAlphaF(0.4f);
    for (std::size_t i = 0; i < rectangles_.size(); ++i) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(itemRect(i)), 3, 3);
        painter.fillPath(shape, colorOf(rectangles_[i]));
        painter.setPen(QPen(outline, 1));
        // Moved in by half a pixel so that the outline, 1 wide and centred on its path, stays
        // inside the swatch instead of straddling its edge.
        painter.drawRoundedRect(QRectF(itemRect(i)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    const QRect add = itemRect(rectangles_.size());
    QPainterPath tile;
    tile.addRoundedRect(QRectF(add), 3, 3);
    painter.fillPath(tile, Assets::color(AssetColor::mvlSystemGrey4, darkPalette(*this) ? ColorScheme::Dark
                                                                                          : ColorScheme::Light));
    paintShellSymbol(painter, ShellSymbol::plus, QRectF(add).adjusted(3, 3, -3, -3), Qt::black);
}

void PredefinedColorsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressedAt_ = event->position().toPoint();
    pressedItem_ = itemAt(*pressedAt_);
    // Only swatches have a popover, so a press on the plus tile starts no timer and can end only
    // as a click or as nothing.
    if (pressedItem_ && *pressedItem_ < rectangles_.size()) longPress_.start();
}

void PredefinedColorsView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: 3 across and 4 down make 7. Beyond the slack the long
    // press is given up, but the press may still become a drag or, if released on the same item, a
    // click.
    const int moved = (event->position().toPoint() - *pressedAt_).manhattanLength();
    if (moved > kLongPressSlack) longPress_.stop();
    if (moved < QApplication::startDragDistance() || !pressedItem_ || *pressedItem_ >= rectangles_.size()) return;
    const QColor color = colorOf(rectangles_[*pressedItem_]);
    // The press is forgotten before the drag starts, because exec runs its own event loop; a
    // timeout or release handled meanwhile or afterwards must not act on it.
    longPress_.stop();
    pressedAt_.reset();
    pressedItem_.reset();
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, hence the release.
    drag->setMimeData(colordrag::mimeData(color).release());
    QPixmap swatch(16, 16);
    swatch.fill(color);
    drag->setPixmap(swatch);
    drag->exec(Qt::CopyAction);
}

void PredefinedColorsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    longPress_.stop();
    // Copied and then cleared, so the state is already fresh when a receiver of colorPicked runs.
    const auto pressed = pressedItem_;
    const bool click = pressedAt_.has_value();
    pressedAt_.reset();
    pressedItem_.reset();
    // A click needs press and release on the same item. A release outside finds no item, which
    // differs from the pressed one, and a press used up by a drag or long press has left no
    // position.
    if (!click || !pressed || itemAt(event->position().toPoint()) != pressed) return;
    if (*pressed < rectangles_.size())
        emit colorPicked(colorOf(rectangles_[*pressed]));
    else
        appendSelectedColor();
}

void PredefinedColorsView::contextMenuEvent(QContextMenuEvent* event) {
    const auto item = itemAt(event->pos());
    if (!item || *item >= rectangles_.size()) return;
    // A copy, not a reference: the actions run inside the menu's event loop, and deleting changes
    // the vector the entry came from.
    const PresetColors entry = rectangles_[*item];
    const QColor ink = palette().color(QPalette::Text);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PaletteContextMenu"));
    connect(menu.addAction(shellSymbolIcon(ShellSymbol::trash, ink), translated("Delete")), &QAction::triggered, this,
            [this, entry] { deleteEntry(entry); });
    connect(menu.addAction(shellSymbolIcon(ShellSymbol::trash, ink), translated("Restore Predefined Palette")),
            &QAction::triggered, this, [this] { restorePredefinedPalette(); });
    // Blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

// The entry is held by value in the popover's handlers, so they do not depend on its index or on
// the vector staying unchanged while the popover is open.
void PredefinedColorsView::openPopover(PresetColors const& entry, QRect anchor) {
    closePopover();
    showingPopoverForColor_ = entry;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("PaletteEditPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(10, 8, 10, 8);
    const QColor ink = palette().color(QPalette::Text);
    // Both buttons share this look and are added to the column as they are made, so the order of
    // the calls is the order on screen.
    auto button = [&](ShellSymbol symbol, const char* title, const char* name) {
        auto* b = new QToolButton(popover);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setIcon(shellSymbolIcon(symbol, ink));
        b->setText(translated(title));
        column->addWidget(b, 0, Qt::AlignLeading);
        return b;
    };
    QToolButton* remove = button(ShellSymbol::trash, textKey("Delete"), "popoverDelete");
    auto* divider = new QFrame(popover);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    QToolButton* restore =
        button(ShellSymbol::arrowCounterclockwise, textKey("Restore Predefined Palette"), "popoverRestore");
    connect(remove, &QToolButton::clicked, this, [this, entry] {
        deleteEntry(entry);
        // Closing only schedules the deletion, so the button is still alive while its own click
        // handler finishes.
        closePopover();
    });
    connect(restore, &QToolButton::clicked, this, [this] {
        restorePredefinedPalette();
        closePopover();
    });
    // However it closes (an outside click too), nothing is shown any more.
    connect(popover, &QObject::destroyed, this, [this] { showingPopoverForColor_.reset(); });
    popover_ = popover;
    // The size must be settled before the move, which uses the width to centre the popover under
    // the swatch. With the swatch's centre at 50 and a width of 120, the left edge is at -10 in
    // this view. As a popup it is a window of its own and needs global coordinates.
    popover->adjustSize();
    popover->move(mapToGlobal(QPoint(anchor.center().x() - popover->width() / 2, anchor.bottom() + 4)));
    popover->show();
}

void PredefinedColorsView::closePopover() {
    // Cleared at once, since the popover's destruction, which also clears it, comes later. Without
    // an open popover this is all that happens.
    showingPopoverForColor_.reset();
    if (popover_) popover_->close();
}
