/*
 * Makes the info bar over the 3D view: a glass panel with buttons for the sketch-normal view, the
 * view menu, the length unit and the video tutorial. The constructor builds the buttons and their
 * two popovers, connects the control's signals, then applies the present state once. Sketch,
 * tutorial and colour scheme each have their own refresh method. Each popover has a flag that says
 * whether it is open; the buttons flip it through a setter, and closing the popover by other means
 * resets it. A chosen unit goes to the engine as part of its whole configuration.
 */
#include "app/commands/infoview.h"

#include "app/commands/barimages.h"
#include "app/commands/commandentry.h"
#include "app/commands/gridsizeview.h"
#include "app/commands/nativetooltip.h"
#include "app/shell/assets.h"
#include "app/shell/glass.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// Gives the translated text for a key as a QString.
QString translated(char const* key) { return QString::fromStdString(Localization::localized(key)); }

// The standard views, a divider, then zoom to fit.
const std::optional<ZPCommandKey> kViewMenuRows[] = {
    ZPCommandKey::ViewDefault, ZPCommandKey::ViewToFront,  ZPCommandKey::ViewToBack, ZPCommandKey::ViewToTop,
    ZPCommandKey::ViewToBottom, std::nullopt, ZPCommandKey::ViewZoomToFit,
};

// Where a popover of the bar goes: centred above the button, on the screen.
QPoint popoverOrigin(QWidget* button, QSize size) {
    // The middle of the button's top edge in global coordinates, as the popovers are windows of
    // their own.
    const QPoint top = button->mapToGlobal(QPoint(button->width() / 2, 0));
    QPoint origin(top.x() - size.width() / 2, top.y() - size.height() - 4);
    if (QScreen* screen = button->screen()) {
        const QRect frame = screen->availableGeometry();
        // On a screen from 0 to 1919 a popover 200 wide may start at 1720 at most; the + 1 is
        // there because QRect::right is the last pixel inside. The inner max covers a popover
        // wider than the screen: std::clamp needs an upper bound not below the lower one, and the
        // left edge wins.
        origin.setX(std::clamp(origin.x(), frame.left(), std::max(frame.left(), frame.right() + 1 - size.width())));
        // No room above: below the button, as a popover turns its arrow.
        if (origin.y() < frame.top()) origin.setY(button->mapToGlobal(QPoint(0, button->height())).y() + 4);
    }
    return origin;
}

}  // namespace

// The command's name followed by its shortcut, used for tooltips and accessible names; without a
// shortcut the name stands alone, with no space after it.
QString InfoView::commandText(ZPCommand const& command) {
    const QString shortcut = command.shortcutDescription();
    return shortcut.isEmpty() ? command.tooltip : command.tooltip + QLatin1Char(' ') + shortcut;
}

// The order matters: buttons first, then menus, then the signals, then restyle and the refreshes,
// which use both the buttons and viewMenu_.
InfoView::InfoView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), units_(lengthUnitChoices()),
      currentUnit_(control.engine().configuration().units.length) {
    setObjectName(QStringLiteral("InfoView"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Ties the bar's size to its layout, so it narrows when the sketch button is hidden.
    row->setSizeConstraint(QLayout::SetFixedSize);

    const ZPCommand viewNormal = ZPCommand::command(ZPCommandKey::ViewNormalToSketch);
    viewNormal_ = addButton(QStringLiteral("viewNormalToSketch"), kButtonWidth);
    viewNormal_->setAccessibleName(commandText(viewNormal));
    viewNormalTooltip_ = new NativeTooltipModifier(viewNormal_, commandText(viewNormal), TooltipEdge::top, scheme_);
    connect(viewNormal_, &QToolButton::clicked, this, [this] {
        // The row is fetched again at the click, because viewNormal is a local that is gone by
        // then.
        ZPCommand::command(ZPCommandKey::ViewNormalToSketch).action(control_);
    });

    viewMenuButton_ = addButton(QStringLiteral("viewMenu"), kButtonWidth);
    viewMenuButton_->setAccessibleName(translated("Change View"));
    viewMenuButton_->setAccessibleDescription(translated("Set view"));
    viewMenuTooltip_ = new NativeTooltipModifier(viewMenuButton_, translated("Change View"), TooltipEdge::top, scheme_);
    connect(viewMenuButton_, &QToolButton::clicked, this, &InfoView::pressViewMenu);

    unitButton_ = addButton(QStringLiteral("units"), kButtonWidth);
    unitButton_->setAccessibleName(translated("Units"));
    gridSize_ = new GridSizeView(control_, scheme_, unitButton_);
    // The label covers the whole button; passing the mouse through lets hovering and clicks reach
    // the button beneath.
    gridSize_->setAttribute(Qt::WA_TransparentForMouseEvents);
    gridSize_->setGeometry(0, 0, kButtonWidth, kHeight);
    unitTooltip_ = new NativeTooltipModifier(unitButton_, translated("Units"), TooltipEdge::top, scheme_);
    connect(unitButton_, &QToolButton::clicked, this, &InfoView::pressUnits);

    const ZPCommand tutorials = ZPCommand::command(ZPCommandKey::VideoTutorial);
    tutorials_ = addButton(QStringLiteral("tutorials"), kButtonWidth);
    tutorials_->setAccessibleName(commandText(tutorials));
    tutorials_->setAccessibleDescription(commandText(tutorials));
    tutorialsTooltip_ = new NativeTooltipModifier(tutorials_, commandText(tutorials), TooltipEdge::top, scheme_);
    connect(tutorials_, &QToolButton::clicked, this, [this] {
        ZPCommand::command(ZPCommandKey::VideoTutorial).action(control_);
    });

    viewMenu_ = new QMenu(this);
    viewMenu_->setObjectName(QStringLiteral("InfoViewMenu"));
    // A click outside only closes the menu: the button under it is not pressed again.
    viewMenu_->setAttribute(Qt::WA_NoMouseReplay);
    // eventFilter cuts the menu to its rounded shape when it is shown or resized.
    viewMenu_->installEventFilter(this);
    for (auto const& key : kViewMenuRows) {
        if (!key) {
            viewMenu_->addSeparator();
            continue;
        }
        // Keeps the tooltip as its text, because showMenuText is not called here. Its shortcut
        // context is narrowed below: the same shortcut active twice in one window is ambiguous to
        // Qt, and then neither action would be triggered.
        auto* entry = new CommandEntry(*key, control_, viewMenu_);
        // The menu bar owns the shortcuts; here they are only shown.
        entry->setShortcutContext(Qt::WidgetShortcut);
        viewMenu_->addAction(entry);
    }
    // A chosen row closes the menu, as does a click elsewhere.
    connect(viewMenu_, &QMenu::aboutToHide, this, [this] { showMenuPopover_ = false; });

    unitMenu_ = new UnitMenu(units_, scheme_, this);
    // Gives the menu its first checkmark; setShowUnitPopover sets it anew at each opening.
    unitMenu_->mark(currentUnit_);
    connect(unitMenu_, &UnitMenu::chosen, this, &InfoView::chooseUnit);
    // Brings the flag back in step when the popover closes by itself. Without it the next click on
    // the button would try to hide a closed popover instead of opening it.
    connect(unitMenu_, &UnitMenu::closed, this, [this] { setShowUnitPopover(false); });

    connect(&control_, &ZephanControl::activeSketchChanged, this, &InfoView::refreshSketch);
    connect(&control_, &ZephanControl::tutorialVideoChanged, this, &InfoView::refreshTutorial);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, [this] {
        restyle();
        refreshImages();
        update();
    });
    // The signals report changes only, so the present state is read here once. The images need no
    // call of their own, since refreshTutorial ends with them.
    restyle();
    refreshSketch();
    refreshTutorial();
}

// The button joins the end of the row, so the order of the calls is the order from left to right.
QToolButton* InfoView::addButton(QString const& name, int width) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click on the bar leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, kHeight);
    button->setIconSize(QSize(kImageSize, kImageSize));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout()->addWidget(button);
    return button;
}

void InfoView::refreshImages() {
    const ColorScheme scheme = scheme_.scheme();
    const QColor selected1 = Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor1, scheme);
    const QColor selected2 = Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor2, scheme);
    auto commandImage = [](ZPCommandKey key, QColor const& primary, QColor const& secondary) {
        const auto image = ZPCommand::command(key).image;
        // A row without an image gives a null icon, and the button stays in place without a
        // picture.
        return image ? barImage(image->name, primary, secondary) : QIcon();
    };
    viewNormal_->setIcon(commandImage(ZPCommandKey::ViewNormalToSketch, selected1, selected2));
    viewMenuButton_->setIcon(
        barImage(QStringLiteral("menu-view"), Assets::color(AssetColor::mvlForeground, scheme)));
    // The colours alone show whether a tutorial is on offer, because barImage gives its disabled
    // state the same picture. In grey both layers share one colour, and the clear rim drawn in the
    // image keeps the play sign visible.
    const bool offered = control_.tutorialVideo().has_value();
    const QColor grey = Assets::color(AssetColor::mvlSystemGrey3, scheme);
    tutorials_->setIcon(commandImage(ZPCommandKey::VideoTutorial, offered ? selected1 : grey,
                                     offered ? selected2 : grey));
}

void InfoView::restyle() {
    const ColorScheme scheme = scheme_.scheme();
    // HexRgb drops the alpha value, so colours that must stay translucent go through cssAlpha
    // instead.
    auto css = [scheme](AssetColor color) { return Assets::color(color, scheme).name(QColor::HexRgb); };
    auto cssAlpha = [scheme](AssetColor color) {
        const QColor c = Assets::color(color, scheme);
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // Borderless buttons: the glass shows through; a press darkens the button a little.
    const QString buttons = QStringLiteral("QToolButton { border: none; background: transparent; }"
                                           "QToolButton:pressed { background: %1; border-radius: 8px; }")
                                .arg(cssAlpha(AssetColor::mvlToolbarHooveringButtonBackground));
    for (QToolButton* button : {viewNormal_, viewMenuButton_, unitButton_, tutorials_}) button->setStyleSheet(buttons);
    // The border radius of 10px equals the radius of the mask in eventFilter; change both together
    // or the frame is cut off at the corners.
    viewMenu_->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 8px; }"
                       "QMenu::item { color: %3; padding: 4px 12px; border-radius: 8px; }"
                       "QMenu::item:selected { background: %4; }"
                       "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }")
            .arg(css(AssetColor::mvlBackground), css(AssetColor::mvlInfoViewBorder), css(AssetColor::mvlForeground),
                 cssAlpha(AssetColor::mvlToolbarHooveringButtonBackground)));
}

bool InfoView::eventFilter(QObject* watched, QEvent* event) {
    // The menu is cut to its rounded frame: without a compositor its corners would show black.
    if (watched == viewMenu_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The mask depends on the menu's size, so it is made anew for each of these events. The
        // event itself is still passed on, and the menu handles it as usual.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(viewMenu_->rect()), 10, 10);
        viewMenu_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    return QWidget::eventFilter(watched, event);
}

void InfoView::refreshSketch() {
    // A type of 0 means no sketch is being edited, whatever the other numbers say.
    viewNormal_->setVisible(control_.activeSketchId().type != 0);
    // Fits the bar to the buttons that are left after one was shown or hidden.
    adjustSize();
}

// The images follow the enabled state, since the tutorial button turns grey when there is no
// video.
void InfoView::refreshTutorial() {
    tutorials_->setEnabled(control_.tutorialVideo().has_value());
    refreshImages();
}

void InfoView::pressViewMenu() {
    // The tooltip sits at the button's top edge, where the menu is about to open, so it is taken
    // down first.
    viewMenuTooltip_->setHovering(false);
    setShowMenuPopover(!showMenuPopover_);
}

void InfoView::pressUnits() { setShowUnitPopover(!showUnitPopover_); }

void InfoView::setShowMenuPopover(bool show) {
    // Does nothing when the flag already has that value. The menu's aboutToHide clears the flag
    // directly, so a click outside and a chosen row also leave it right.
    if (show == showMenuPopover_) return;
    showMenuPopover_ = show;
    // popup returns at once, with the menu open. The position comes from sizeHint because a menu
    // not yet shown may not have its final size.
    if (show) viewMenu_->popup(popoverOrigin(viewMenuButton_, viewMenu_->sizeHint()));
    else if (viewMenu_->isVisible()) viewMenu_->hide();
}

void InfoView::setShowUnitPopover(bool show) {
    // Also ends the loop between the two sides: the flag changes before the popover is hidden, so
    // a closed signal caused by that arrives with nothing left to do.
    if (show == showUnitPopover_) return;
    showUnitPopover_ = show;
    if (show) {
        // The engine may have taken another unit from an opened project since the bar
        // was made: the checkmark names the unit in force.
        currentUnit_ = control_.engine().configuration().units.length;
        unitMenu_->mark(currentUnit_);
        // Sized before it is placed, since popoverOrigin centres it by its width and sets it above
        // the button by its height.
        unitMenu_->adjustSize();
        unitMenu_->move(popoverOrigin(unitButton_, unitMenu_->size()));
        unitMenu_->show();
    } else if (unitMenu_->isVisible()) {
        unitMenu_->hide();
    }
}

// Moves the checkmark first, then sends the unit to the engine. The popover's flag is left alone
// here; the closed signal takes care of it.
void InfoView::chooseUnit(zp::UnitLength unit) {
    currentUnit_ = unit;
    unitMenu_->mark(unit);
    // The whole record as the engine holds it, with only the length unit changed; sent
    // again when the unit is the same. The engine answers with the new grid step.
    EngineCalls& engine = control_.engine();
    // auto makes a copy, so the engine's own record changes only through setConfiguration.
    auto settings = engine.configuration();
    settings.units.length = unit;
    engine.setConfiguration(settings);
}

// Paints the glass alone; the buttons draw themselves over it, with the transparent background
// from restyle.
void InfoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlass(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GlassKind::Panel, scheme_.scheme());
}
