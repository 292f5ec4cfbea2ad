// Single commands of the command table as plain buttons: they only run the command's
// action, never switch the engine's tool. The side bar's icon button with its hover
// tip, the window toolbar's button with its tooltip below, and the divider between
// groups of a bar.
#pragma once

#include "app/commands/nativetooltip.h"
#include "app/toolbar/buttonstyles.h"
#include "app/toolbar/overlaytips.h"

#include <QAbstractButton>
#include <QWidget>

// A side-bar button for a command; usable while enabled (the creator drives that).
// The tip shows the command's name while the pointer is over the button.
class zpButtonCommand : public StyledButton {
    Q_OBJECT
public:
    zpButtonCommand(ZPCommand command, bool isEnabled, ZephanControl& control, ColorSchemeWatcher& scheme,
                    QWidget* parent = nullptr, std::optional<QColor> foreground = std::nullopt);

    ZPCommand const& command() const { return command_; }
    bool isHovering() const { return isHovering_; }
    OverlayToolTip& tip() { return *tip_; }

private:
    ZPCommand command_;
    bool isHovering_ = false;
    OverlayToolTip* tip_;
};

// A window-toolbar button for a command: its picture in one colour (its name when it has
// none), the tooltip below. A click closes the tooltip before the action runs.
class zpButtonCommandToolbar : public QAbstractButton {
    Q_OBJECT
public:
    zpButtonCommandToolbar(ZPCommand command, ZephanControl& control, ColorSchemeWatcher& scheme,
                           QWidget* parent = nullptr);

    ZPCommand const& command() const { return command_; }
    bool isHovering() const { return isHovering_; }
    NativeTooltipModifier& tooltip() { return *tooltip_; }
    QSize sizeHint() const override { return {StyledButton::kSide, StyledButton::kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    ZPCommand command_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    bool isHovering_ = false;
    NativeTooltipModifier* tooltip_;
};

// A thin line across the bar that holds it.
class zpButtonSeparator : public QWidget {
    Q_OBJECT
public:
    explicit zpButtonSeparator(ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {StyledButton::kSide, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorSchemeWatcher& scheme_;
};
