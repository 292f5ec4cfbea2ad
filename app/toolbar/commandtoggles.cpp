/*
 * Switches the engine's mode or sub-mode from three kinds of button: a side-bar icon, a
 * window-toolbar button and a menu row. The two toolbar toggles hand a click to the command's own
 * execute, while a row goes through ZPMenuToogleCommandStyle::run, which decides here what to set.
 * A row does not store whether it is selected: it asks its command at paint time and repaints on
 * the controller's mode signals. Hover reaches the toolbar toggles through
 * StyledButton::hoverChanged and is passed on to their tips. The controller and the scheme watcher
 * are held by reference, so they must outlive the buttons.
 */
#include "app/toolbar/commandtoggles.h"

#include "app/shell/assets.h"
#include "app/toolbar/toolbarsymbols.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The menu row class has its own kSymbolSide, which hides this one inside its methods, so changing
// the value here resizes only the side-bar toggle's picture.
constexpr int kSymbolSide = 20, kToolbarSymbolSide = 24, kRowSpacing = 8;
constexpr qreal kIconCorner = 5;

}  // namespace

// A command named "Move" with the shortcut "G" gives "Move G"; without a shortcut it gives "Move"
// with no trailing space.
QString toggleTipText(ZPCommand const& command) {
    const QString shortcut = command.shortcutDescription();
    return shortcut.isEmpty() ? command.tooltip : command.tooltip + QLatin1Char(' ') + shortcut;
}

// --- side-bar toggle -------------------------------------------------------------------------

zpToogleCommand::zpToogleCommand(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme,
                                 QWidget* parent)
    : StyledButton(std::make_unique<ZPToogleCommandStyle>(command, control), scheme, control, parent),
      command_(std::move(command)),
      tip_(new OverlayToolTip(*this, toggleTipText(command_), OverlayToolTip::Orientation::side, scheme)),
      confirmation_(new OverlayConfermationTip(*this, toggleTipText(command_),
                                               OverlayConfermationTip::Orientation::side, scheme)) {
    // The parameter was moved into command_ after the base's style had read it, so from here on
    // only command_ holds the name and picture.
    setObjectName(command_.tooltip);
    setAccessibleName(command_.tooltip);
    setImage(imageName(command_), kSymbolSide);
    confirmation_->setShown(showConfirmationTooltip_);
    connect(this, &StyledButton::hoverChanged, this, &zpToogleCommand::setHovering);
    // The tip is hidden before the command runs and stays hidden until the next hoverChanged, even
    // if the pointer never leaves the button.
    connect(this, &QAbstractButton::clicked, this, [this, &control] {
        setHovering(false);
        command_.execute(control);
    });
}

void zpToogleCommand::setHovering(bool hovering) {
    isHovering_ = hovering;
    tip_->setShown(hovering);
}

// --- window-toolbar toggle ---------------------------------------------------------------------

zpToogleItemToolbar::zpToogleItemToolbar(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme,
                                         QWidget* parent)
    : StyledButton(std::make_unique<ZPToogleItemToolbarStyle>(command, control), scheme, control, parent),
      command_(std::move(command)),
      tooltip_(new NativeTooltipModifier(this, command_.tooltip, TooltipEdge::bottom, scheme)) {
    setObjectName(command_.tooltip);
    setAccessibleName(command_.tooltip);
    setText(command_.tooltip);
    setImage(imageName(command_), kToolbarSymbolSide);
    // The lambda keeps the flag and the tooltip in step, as this class has no setHovering of its
    // own.
    connect(this, &StyledButton::hoverChanged, this, [this](bool hovering) {
        isHovering_ = hovering;
        tooltip_->setHovering(hovering);
    });
    connect(this, &QAbstractButton::clicked, this, [this, &control] { command_.execute(control); });
}

// --- menu row --------------------------------------------------------------------------------

void ZPMenuToogleCommandStyle::run(ZPCommand const& command, ZephanControl& control) {
    EngineCalls& engine = control.engine();
    // This comes before the switch, while the old tool is still current; a command that has only
    // an action skips it.
    if (command.inputMode || command.inputSubMode) control.takeTypedValue();
    // The pair is set without a look at the current state, so choosing such a command again sets
    // the same pair and does not leave the tool.
    if (command.inputMode && command.inputSubMode) {
        engine.setInputModeAndSubMode(*command.inputMode, *command.inputSubMode);
    } else if (command.inputMode) {
        // Choosing the current tool leaves it.
        engine.setInputModeAndSubMode(control.mode() == *command.inputMode ? zp::input_mode::Default
                                                                           : *command.inputMode,
                                      zp::input_submode::Default);
    } else if (command.inputSubMode) {
        // The current sub-mode goes back to the default one, as the toolbar's toggle does.
        engine.setSubMode(control.subMode() == *command.inputSubMode ? zp::input_submode::Default
                                                                     : *command.inputSubMode);
    } else if (command.action) {
        // Reached only when the command has neither mode nor sub-mode; one without an action as
        // well does nothing.
        command.action(control);
    }
}

zpMenuToogleCommand::zpMenuToogleCommand(ZPCommand command, bool showIcon, ZephanControl& control,
                                         ColorSchemeWatcher& scheme, MenuDismissKey::Value dismissMenu,
                                         QWidget* parent)
    : QAbstractButton(parent), command_(std::move(command)), showIcon_(showIcon), control_(control), scheme_(scheme),
      dismissMenu_(dismissMenu ? std::move(dismissMenu) : MenuDismissKey::defaultValue()) {
    setObjectName(command_.tooltip);
    setAccessibleName(command_.tooltip);
    setText(command_.tooltip);
    // Clicking a row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both signals have the same type, so one loop can connect them; qOverload picks the update
    // that takes no arguments. A repaint is enough because paintEvent works out the active state
    // afresh.
    for (auto changed : {&ZephanControl::modeChanged, &ZephanControl::subModeChanged})
        connect(&control_, changed, this, qOverload<>(&QWidget::update));
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
    // dismissMenu_ is never empty, since the constructor swaps an empty closure for the no-op one;
    // calling an empty std::function would throw. The command runs before the dismissal because
    // command_ and control_ are reached through this row.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The closure may delete the menu and this row with it: keep what it needs.
        auto dismiss = dismissMenu_;
        ZPMenuToogleCommandStyle::run(command_, control_);
        dismiss();
    });
}

bool zpMenuToogleCommand::isActive() const { return command_.isActive(control_); }

// With an icon, a name 80 wide, a shortcut 20 wide and a font 16 high, the icon part is 20 + 8 + 8
// = 36 and the shortcut part 8 + 20 = 28, so the width is 12 + 36 + 80 + 28 = 156 and the height
// 12 + max(28, 16) = 40.
QSize zpMenuToogleCommand::sizeHint() const {
    const QFontMetrics metrics(font());
    const int icon = hasIcon() ? kSymbolSide + 2 * kSymbolPadding + kRowSpacing : 0;
    const QString shortcut = command_.shortcutDescription();
    const int shortcutWidth = shortcut.isEmpty() ? 0 : kRowSpacing + metrics.horizontalAdvance(shortcut);
    const int height = std::max(hasIcon() ? kSymbolSide + 2 * kSymbolPadding : 0, metrics.height());
    return QSize(2 * kPadding + icon + metrics.horizontalAdvance(command_.tooltip) + shortcutWidth,
                 2 * kPadding + height);
}

void zpMenuToogleCommand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    const bool active = isActive();
    QRect content = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // hasIcon also vouches for command_.image, which is dereferenced below without another test.
    if (hasIcon()) {
        const int side = kSymbolSide + 2 * kSymbolPadding;
        // QRect::center names a whole pixel; the 0.5 moves to that pixel's middle, and the box
        // reaches half its side above and below it.
        const QRectF box(content.left(), content.center().y() - side / 2.0 + 0.5, side, side);
        QPainterPath shape;
        shape.addRoundedRect(box, kIconCorner, kIconCorner);
        if (active) painter.fillPath(shape, Assets::color(AssetColor::mvlToolbarSelectedButtonBackground, scheme));
        const QColor primary = Assets::color(active ? AssetColor::mvlToolbarIconSelectedPaletteColor1
                                                    : AssetColor::mvlToolbarIconPaletteColor1,
                                             scheme);
        const QColor secondary = Assets::color(active ? AssetColor::mvlToolbarIconSelectedPaletteColor2
                                                      : AssetColor::mvlToolbarIconPaletteColor2,
                                               scheme);
        painter.drawPixmap(box.topLeft() + QPointF(kSymbolPadding, kSymbolPadding),
                           toolbar_symbols::pixmap(command_.image->name, QSize(kSymbolSide, kSymbolSide), primary,
                                                   secondary, devicePixelRatioF()));
        // The text starts after the box and the same gap that sizeHint counted; the two must
        // change together.
        content.setLeft(content.left() + side + kRowSpacing);
    }
    painter.setPen(Assets::color(AssetColor::mvlForeground, scheme));
    // Name and shortcut share one rectangle, aligned to opposite ends. Only the width from
    // sizeHint keeps them apart, so a narrower row lets them overlap.
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, command_.tooltip);
    painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, command_.shortcutDescription());
}
