// Tool commands of the command table as toggles: a click switches the engine to the
// command's tool or sub-mode, or back out of it, and the toggle looks selected while
// that tool or sub-mode is current. The side bar's icon toggle, the window toolbar's
// toggle, and the row of a command menu.
#pragma once

#include "app/commands/nativetooltip.h"
#include "app/toolbar/buttonstyles.h"
#include "app/toolbar/overlaytips.h"

#include <QAbstractButton>

// The tip text of a side-bar toggle: the name, then the shortcut when there is one.
QString toggleTipText(ZPCommand const& command);

class zpToogleCommand : public StyledButton {
    Q_OBJECT
public:
    zpToogleCommand(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    ZPCommand const& command() const { return command_; }
    bool isHovering() const { return isHovering_; }
    OverlayToolTip& tip() { return *tip_; }
    OverlayConfermationTip& confirmationTip() { return *confirmation_; }

private:
    void setHovering(bool hovering);

    ZPCommand command_;
    bool isHovering_ = false;
    bool showConfirmationTooltip_ = false;
    OverlayToolTip* tip_;
    OverlayConfermationTip* confirmation_;
};

class zpToogleItemToolbar : public StyledButton {
    Q_OBJECT
public:
    zpToogleItemToolbar(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme,
                        QWidget* parent = nullptr);

    ZPCommand const& command() const { return command_; }
    bool isHovering() const { return isHovering_; }
    NativeTooltipModifier& tooltip() { return *tooltip_; }

private:
    ZPCommand command_;
    bool isHovering_ = false;
    NativeTooltipModifier* tooltip_;
};

// What choosing a command in a menu does: mode and sub-mode together; a mode with the
// default sub-mode, or the default tool when that mode is current; a sub-mode, or the
// default sub-mode when it is current; else the command's action.
struct ZPMenuToogleCommandStyle {
    static void run(ZPCommand const& command, ZephanControl& control);
};

// One row of a command menu: the icon (when asked for and present) marked while the
// command is current, the name filling the row and the shortcut at its end. A click
// runs the command, then closes the menu through the dismiss closure.
class zpMenuToogleCommand : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kPadding = 6, kSymbolSide = 20, kSymbolPadding = 4;

    zpMenuToogleCommand(ZPCommand command, bool showIcon, ZephanControl& control, ColorSchemeWatcher& scheme,
                        MenuDismissKey::Value dismissMenu = MenuDismissKey::defaultValue(),
                        QWidget* parent = nullptr);

    ZPCommand const& command() const { return command_; }
    bool isActive() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasIcon() const { return showIcon_ && command_.image.has_value(); }

    ZPCommand command_;
    bool showIcon_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    MenuDismissKey::Value dismissMenu_;
};
