#include "app/shell/appsidebarrow.h"

#include "app/shell/assets.h"
#include "app/shell/shellsymbols.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont rowFont(QFont font) {
    font.setPixelSize(AppSideBarRow::kFontSize);
    return font;
}

}  // namespace

VisibilityEye::VisibilityEye(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(kSize, kSize);
}

void VisibilityEye::setLook(bool visible, QColor const& color) {
    if (visible == visible_ && color == color_) return;
    visible_ = visible;
    color_ = color;
    update();
}

void VisibilityEye::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShellSymbol(painter, visible_ ? ShellSymbol::eye : ShellSymbol::eyeSlash, QRectF(rect()), color_);
}

AppSideBarRow::AppSideBarRow(AppSideBar& sidebar, AppSideBar::Item item, QWidget* parent)
    : QWidget(parent), sidebar_(sidebar), item_(std::move(item)), eye_(new VisibilityEye(this)),
      drop_([this](zp::float3 rgb) { sidebar_.dropColor(item_, rgb); }) {
    setFont(rowFont(font()));
    setAcceptDrops(true);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(eye_, &QAbstractButton::clicked, this, [this] { sidebar_.toggleVisibility(item_); });
    refresh();
}

void AppSideBarRow::setItem(AppSideBar::Item item) {
    item_ = std::move(item);
    refresh();
}

void AppSideBarRow::setSelectionStatus(AppSideBar::SelectionStyle status) {
    if (status == status_) return;
    status_ = status;
    update();
}

void AppSideBarRow::refresh() {
    QString name = item_->name();
    setObjectName(name.replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char(':') + item_->identifier());
    setAccessibleName(objectName());
    setToolTip(item_->name());
    eye_->setObjectName(QStringLiteral("eye:") + item_->identifier());
    eye_->setLook(item_->visibilityMode() == 1, textColor());
    if (renameField_ && renameField_->text() != item_->name()) renameField_->setText(item_->name());
    update();
}

void AppSideBarRow::setRenaming(bool renaming) {
    if (renaming == isRenaming()) return;
    if (!renaming) {
        // Return in the field itself may end the rename: the field goes a turn later.
        renameField_->hide();
        renameField_->deleteLater();
        renameField_ = nullptr;
        eye_->show();
        update();
        return;
    }
    auto* field = new QLineEdit(item_->name(), this);
    field->setObjectName(QStringLiteral("renameField"));
    connect(field, &QLineEdit::textEdited, this, [this](QString const& text) { sidebar_.rename(item_, text); });
    connect(field, &QLineEdit::returnPressed, this, [this] { sidebar_.submitRename(item_); });
    renameField_ = field;
    eye_->hide();
    layoutChildren();
    field->show();
    field->setFocus();
    update();
}

bool AppSideBarRow::hovered() const { return sidebar_.hoveredId().elementId == item_->zephanId().elementId; }

std::optional<QColor> AppSideBarRow::background() const {
    const ColorScheme scheme = sidebar_.scheme();
    switch (status_) {
    case AppSideBar::SelectionStyle::elementactive:
        return Assets::color(AssetColor::mvlSideBarOnHoverBackground, scheme);
    case AppSideBar::SelectionStyle::elementpartiallyselected:
        return Assets::color(AssetColor::mvlSideBarPartiallySelectedBackground, scheme);
    case AppSideBar::SelectionStyle::elementselected:
        return Assets::color(AssetColor::mvlSideBarSelectedBackground, scheme);
    case AppSideBar::SelectionStyle::unselected:
        break;
    }
    if (hovered()) return Assets::color(AssetColor::mvlSideBarOnHoverBackground, scheme);
    return std::nullopt;
}

QColor AppSideBarRow::textColor() const {
    return Assets::color(status_ == AppSideBar::SelectionStyle::elementselected ? AssetColor::mvlSideBarSelectedText
                                                                                : AssetColor::mvlSideBarText,
                         sidebar_.scheme());
}

QSize AppSideBarRow::sizeHint() const {
    const int content = std::max(fontMetrics().height(), int(VisibilityEye::kSize));
    return {120, kInsetTop + content + kInsetBottom};
}

void AppSideBarRow::resizeEvent(QResizeEvent*) { layoutChildren(); }

void AppSideBarRow::layoutChildren() {
    const QRect inner = rect().adjusted(kInsetLeading, kInsetTop, -(kInsetTrailing + kTrailingGap), -kInsetBottom);
    eye_->move(inner.right() + 1 - VisibilityEye::kSize, inner.center().y() - VisibilityEye::kSize / 2 + 1);
    if (renameField_) renameField_->setGeometry(rect().adjusted(0, 1, -kTrailingGap, -1));
}

void AppSideBarRow::paintEvent(QPaintEvent*) {
    if (isRenaming()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, 0, -kTrailingGap, 0);
    if (const auto fill = background()) {
        QPainterPath shape;
        shape.addRoundedRect(card, 5, 5);
        painter.fillPath(shape, *fill);
    }
    const QColor ink = textColor();
    const QRect inner = rect().adjusted(kInsetLeading, kInsetTop, -(kInsetTrailing + kTrailingGap), -kInsetBottom);
    const int symbol = VisibilityEye::kSize;
    paintShellSymbol(painter, elementKindSymbol(item_->zephanId().type),
                     QRectF(inner.left(), inner.center().y() - symbol / 2.0 + 1, symbol, symbol), ink);
    const QRect text(inner.left() + symbol + kSpacing, inner.top(),
                     inner.width() - 2 * (symbol + kSpacing), inner.height());
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
                     fontMetrics().elidedText(item_->name(), Qt::ElideRight, text.width()));
}

void AppSideBarRow::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && !isRenaming();
}

void AppSideBarRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (!rect().contains(event->position().toPoint())) return;
    // Only Shift is told apart: Ctrl and Meta clicks are plain clicks.
    sidebar_.select(item_, event->modifiers().testFlag(Qt::ShiftModifier));
}

void AppSideBarRow::enterEvent(QEnterEvent*) { sidebar_.setHoveredId(item_->zephanId()); }

void AppSideBarRow::leaveEvent(QEvent*) { sidebar_.setHoveredId({0, 0, 0}); }

void AppSideBarRow::contextMenuEvent(QContextMenuEvent* event) {
    if (isRenaming()) return;
    // The chosen entry may remove this row: only the list is touched afterwards.
    AppSideBar& sidebar = sidebar_;
    auto menu = sidebar.contextMenu(item_);
    menu->exec(event->globalPos());
    sidebar.hoverWhereThePointerIs();
}

void AppSideBarRow::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_.canAccept(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void AppSideBarRow::dragMoveEvent(QDragMoveEvent* event) {
    if (drop_.canAccept(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void AppSideBarRow::dropEvent(QDropEvent* event) {
    if (drop_.performDrop(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}
