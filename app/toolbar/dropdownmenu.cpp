/*
 * Stands in for a group of commands with one button and opens a popup of menu rows to choose from.
 * On each mode or sub-mode change the button looks for the first active command and takes over its
 * picture, name and style, or falls back to the group's own. Opening and closing go through
 * setPopoverPresented, and a row's dismiss closure leads back to it. However the popup is hidden,
 * its closed signal resets the button's flag and pointer, so the two stay in step. The popup is a
 * child of the button and refers to it, so it must not outlive it.
 */
#include "app/toolbar/dropdownmenu.h"

#include "app/shell/assets.h"
#include "app/toolbar/commandtoggles.h"
#include "bridge/control/zephancontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolSide = 24, kMarkSide = 4, kMarkInset = 9, kPopoverGap = 4;

}  // namespace

// --- popover -------------------------------------------------------------------------------

DropDownPopover::DropDownPopover(QWidget& anchor, std::vector<ZPCommand> const& commands, ZephanControl& control,
                                 ColorSchemeWatcher& scheme, MenuDismissKey::Value dismiss)
    : QFrame(&anchor, Qt::Popup), anchor_(anchor), scheme_(scheme) {
    setObjectName(QStringLiteral("popover:") + anchor.objectName());
    // close() then also schedules the popover's deletion; the button has only to forget its
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    for (auto const& command : commands) {
        auto* row = new zpMenuToogleCommand(command, true, control, scheme, dismiss, this);
        // Without tracking, a row gets moves only while a mouse button is down. A row passes on
        // moves it does not use, and so they reach the popover's mouseMoveEvent.
        row->setMouseTracking(true);
        rows_.push_back(row);
        column->addWidget(row);
    }
    adjustSize();
}

void DropDownPopover::mouseMoveEvent(QMouseEvent* event) {
    // The position goes through global coordinates because popover and button are separate
    // windows. An open popup receives mouse moves outside its own area too, which is how a move
    // over the button arrives here.
    const QPoint onAnchor = anchor_.mapFromGlobal(event->globalPosition().toPoint());
    if (anchor_.rect().contains(onAnchor)) {
        // The deletion is deferred, so the popover still exists while this handler returns.
        close();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

// Hiding is the common end of a chosen row, a click outside and the pointer's return, so
// signalling here covers them all.
void DropDownPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void DropDownPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ColorScheme scheme = scheme_.scheme();
    painter.fillRect(rect(), Assets::color(AssetColor::mvlBackground, scheme));
    painter.setPen(Assets::color(AssetColor::mvlInfoViewBorder, scheme));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the right
    // and bottom sides are drawn in by one to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- the button ----------------------------------------------------------------------------

zpDropDownMenuCommand::zpDropDownMenuCommand(QString image, QString tooltip, std::vector<ZPCommand> commands,
                                             Edge popoverEdge, ZephanControl& control, ColorSchemeWatcher& scheme,
                                             QWidget* parent)
    : StyledButton(nullptr, scheme, control, parent), image_(std::move(image)), tooltip_(std::move(tooltip)),
      commands_(std::move(commands)), control_(control), scheme_(scheme), popoverEdge_(popoverEdge),
      nativeTooltip_(new NativeTooltipModifier(this, tooltip_, TooltipEdge::bottom, scheme)) {
    setObjectName(tooltip_);
    // Set before the first refresh, so that refreshShown sees no change and does not reset the
    // hover. The base was given no style, as choosing one needs the members; refreshShown supplies
    // it.
    found_ = shown().found;
    refreshShown();
    for (auto changed : {&ZephanControl::modeChanged, &ZephanControl::subModeChanged})
        connect(&control_, changed, this, &zpDropDownMenuCommand::refreshShown);
    connect(this, &QAbstractButton::clicked, this, [this] {
        setPopoverPresented(!isPopoverPresented_);
        setHovering(false);
    });
}

// Deletes an open popover while the button's members still exist, instead of leaving it to the
// child clean-up after they are gone. With none open the pointer is null and delete does nothing.
zpDropDownMenuCommand::~zpDropDownMenuCommand() { delete popover_.data(); }

zpDropDownMenuCommand::Shown zpDropDownMenuCommand::shown() const {
    // Order in commands_ matters: if two commands are active at once, the earlier one is shown. A
    // command without a picture borrows the group's.
    for (auto const& command : commands_)
        if (command.isActive(control_))
            return {command.image ? command.image->name : image_, command.tooltip, command, true};
    ZPCommand placeholder;
    placeholder.tooltip = tooltip_;
    placeholder.image = CommandImage{CommandImage::Kind::asset, image_};
    return {image_, tooltip_, placeholder, false};
}

void zpDropDownMenuCommand::refreshShown() {
    // Changing from one command of the group to another leaves found_ true, so the hover carries
    // on.
    Shown now = shown();
    // Gaining or losing a current command makes a new button: its hover starts afresh.
    if (now.found != found_) resetHoovering();
    found_ = now.found;
    setStyle(std::make_unique<ZPToogleItemToolbarStyle>(now.styleCommand, control_));
    setImage(now.image, kSymbolSide);
    setText(now.text);
    setAccessibleName(now.text);
}

void zpDropDownMenuCommand::setHovering(bool hovering) {
    isHovering_ = hovering;
    nativeTooltip_->setHovering(hovering);
}

void zpDropDownMenuCommand::setPopoverPresented(bool presented) {
    isPopoverPresented_ = presented;
    if (!presented) {
        // This hides the popover, which emits closed, and the slot connected below clears popover_
        // before the call returns.
        if (popover_) popover_->close();
        return;
    }
    if (popover_) return;
    popover_ = new DropDownPopover(*this, commands_, control_, scheme_, [this] { setPopoverPresented(false); });
    // Closed by a row, the pointer or a click outside: it goes, and the next click makes a new one.
    connect(popover_, &DropDownPopover::closed, this, [this] {
        isPopoverPresented_ = false;
        // Cleared by hand because the popover lives on until its deferred deletion, and a non-null
        // pointer would keep the next click from opening a new one.
        popover_.clear();
    });
    const QSize size = popover_->sizeHint();
    QPoint origin;
    switch (popoverEdge_) {
    // For a button 44 by 44 and a menu 200 wide, the origin is (22 - 100, 44 + 4) = (-78, 48) in
    // the button's coordinates, then mapped to the screen.
    case Edge::bottom: origin = mapToGlobal(QPoint(width() / 2 - size.width() / 2, height() + kPopoverGap)); break;
    case Edge::top: origin = mapToGlobal(QPoint(width() / 2 - size.width() / 2, -kPopoverGap - size.height())); break;
    case Edge::leading:
        origin = mapToGlobal(QPoint(-kPopoverGap - size.width(), height() / 2 - size.height() / 2));
        break;
    case Edge::trailing: origin = mapToGlobal(QPoint(width() + kPopoverGap, height() / 2 - size.height() / 2)); break;
    }
    popover_->move(origin);
    popover_->show();
}

void zpDropDownMenuCommand::enterEvent(QEnterEvent* event) {
    setHovering(true);
    // Does nothing when no popover is open.
    setPopoverPresented(false);
    StyledButton::enterEvent(event);
}

void zpDropDownMenuCommand::leaveEvent(QEvent* event) {
    setHovering(false);
    StyledButton::leaveEvent(event);
}

void zpDropDownMenuCommand::paintEvent(QPaintEvent* event) {
    StyledButton::paintEvent(event);
    // The menu mark: a small right triangle 9 points in from the bottom trailing corner.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal right = width() - kMarkInset, bottom = height() - kMarkInset;
    QPolygonF mark;
    // On a 44 by 44 button the corners are (35, 31), (35, 35) and (31, 35), with the right angle
    // towards the bottom trailing corner.
    mark << QPointF(right, bottom - kMarkSide) << QPointF(right, bottom) << QPointF(right - kMarkSide, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Assets::color(AssetColor::mvlForeground, scheme_.scheme()));
    painter.drawPolygon(mark);
}
