/*
 * Turns commands into widgets: a side-bar button built on StyledButton, a window toolbar button
 * that paints itself, and a separator line. Both buttons take image, tooltip text and action from
 * the command they hold, and run the action on the controller when clicked. Hover drives their
 * tooltips, through hoverChanged in the first and through the enter and leave events in the
 * second.
 */
#include "app/toolbar/commandbuttons.h"

#include "app/shell/assets.h"
#include "app/toolbar/toolbarsymbols.h"
#include "bridge/control/zephancontrol.h"

#include <QPainter>

namespace {

constexpr int kSymbolSide = 20, kToolbarSymbolSide = 22;

}  // namespace

// One foreground serves as both symbol colours; without it the style uses its palette pair. The
// command is moved into command_, so later steps read the member, which must stay declared before
// tip_ because tip_ takes its text from it.
zpButtonCommand::zpButtonCommand(ZPCommand command, bool isEnabled, ZephanControl& control,
                                 ColorSchemeWatcher& scheme, QWidget* parent, std::optional<QColor> foreground)
    : StyledButton(std::make_unique<ZPSideBarButtonStyle>(foreground, foreground), scheme, control, parent),
      command_(std::move(command)),
      tip_(new OverlayToolTip(*this, command_.tooltip, OverlayToolTip::Orientation::side, scheme)) {
    setObjectName(command_.tooltip);
    setAccessibleName(command_.tooltip);
    setImage(imageName(command_), kSymbolSide);
    setEnabled(isEnabled);
    connect(this, &StyledButton::hoverChanged, this, [this](bool hovering) {
        isHovering_ = hovering;
        tip_->setShown(hovering);
    });
    // The tip stays while the pointer does: a click leaves the hover flag alone.
    connect(this, &QAbstractButton::clicked, this, [this, &control] {
        // A command without an action leaves the click without effect.
        if (command_.action) command_.action(control);
    });
}

zpButtonCommandToolbar::zpButtonCommandToolbar(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme,
                                               QWidget* parent)
    : QAbstractButton(parent), command_(std::move(command)), control_(control), scheme_(scheme),
      tooltip_(new NativeTooltipModifier(this, command_.tooltip, TooltipEdge::bottom, scheme)) {
    setObjectName(command_.tooltip);
    setAccessibleName(command_.tooltip);
    setText(command_.tooltip);
    setFocusPolicy(Qt::NoFocus);
    // Called in a constructor, sizeHint() resolves to this class's version even for a subclass,
    // and the size stays fixed from here on.
    setFixedSize(sizeHint());
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!command_.action) return;
        // The tooltip goes first, so it never stays over a sheet the action opens.
        setHovering(false);
        command_.action(control_);
    });
}

// Flag and tooltip change together here. After a click has cleared them they stay off while the
// pointer rests on the button, until the next enter event.
void zpButtonCommandToolbar::setHovering(bool hovering) {
    isHovering_ = hovering;
    tooltip_->setHovering(hovering);
}

void zpButtonCommandToolbar::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void zpButtonCommandToolbar::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void zpButtonCommandToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = Assets::color(AssetColor::mvlForeground, scheme_.scheme());
    if (auto name = imageName(command_)) {
        const QRectF area(QPointF((width() - kToolbarSymbolSide) / 2.0, (height() - kToolbarSymbolSide) / 2.0),
                          QSizeF(kToolbarSymbolSide, kToolbarSymbolSide));
        // The same tint fills both symbol colours, so the picture comes out in one colour, and the
        // device pixel ratio goes along for scaled screens.
        painter.drawPixmap(area.topLeft(), toolbar_symbols::pixmap(*name, QSize(kToolbarSymbolSide, kToolbarSymbolSide),
                                                                   tint, tint, devicePixelRatioF()));
        return;
    }
    // Reached only by a command without an image, which shows its tooltip text as a one-line label
    // instead.
    painter.setPen(tint);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, command_.tooltip);
}

zpButtonSeparator::zpButtonSeparator(ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), scheme_(scheme) {
    setObjectName(QStringLiteral("zpButtonSeparator"));
    setFixedHeight(1);
    // Takes whatever width the layout offers, while the height stays at 1.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
}

void zpButtonSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Assets::color(AssetColor::mvlInfoViewBorder, scheme_.scheme()));
}
