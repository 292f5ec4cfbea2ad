// How the toolbar buttons look and take clicks: a symbol in two colours, padded,
// on a background that shows selection and hover, clipped to a circle or a rounded
// rectangle. Which state counts as selected is the style's: its command being the
// engine's current tool, or its tool option being on; the plain side-bar style has
// none. No pressed look and no animation. A disabled button takes no clicks.
#pragma once

#include "app/shell/colorscheme.h"
#include "bridge/control/commandtable.h"

#include <QAbstractButton>
#include <QColor>

#include <memory>
#include <optional>

class ZephanControl;

// What a style decides from the state of its button.
class ToolbarButtonStyle {
public:
    enum class Clip { circle, roundedRectangle };
    struct Colors {
        QColor primary, secondary;
    };

    virtual ~ToolbarButtonStyle() = default;
    virtual int padding() const = 0;
    virtual Clip clip() const = 0;
    virtual bool selected() const { return false; }
    virtual Colors symbolColors(bool enabled, ColorScheme scheme) const;
    // Clear when none applies.
    virtual QColor background(bool enabled, bool hovering, ColorScheme scheme) const;
};

// The side bar's command toggle: circle, padding 8, selected while its command is current.
class ZPToogleCommandStyle : public ToolbarButtonStyle {
public:
    ZPToogleCommandStyle(ZPCommand command, ZephanControl const& control);
    int padding() const override { return 8; }
    Clip clip() const override { return Clip::circle; }
    bool selected() const override;
    ZPCommand const& command() const { return command_; }
    void setCommand(ZPCommand command) { command_ = std::move(command); }

private:
    ZPCommand command_;
    ZephanControl const& control_;
};

// The window toolbar's toggle: the same with padding 6.
class ZPToogleItemToolbarStyle : public ZPToogleCommandStyle {
public:
    using ZPToogleCommandStyle::ZPToogleCommandStyle;
    int padding() const override { return 6; }
};

// A tool option: rounded rectangle, padding 4, selected while the option is on; grey
// symbol when disabled, backgrounds kept.
class ZPSideBarButtonOptionToogleStyle : public ToolbarButtonStyle {
public:
    ZPSideBarButtonOptionToogleStyle(int64_t uniqueId, QString tooltip, ZephanControl const& control);
    int padding() const override { return 4; }
    Clip clip() const override { return Clip::roundedRectangle; }
    bool selected() const override;
    Colors symbolColors(bool enabled, ColorScheme scheme) const override;
    QString const& tooltip() const { return tooltip_; }

private:
    int64_t uniqueId_;
    QString tooltip_;
    ZephanControl const& control_;
};

// A plain side-bar button: its own colours (or the palette pair), grey and without
// hover background when disabled.
class ZPSideBarButtonStyle : public ToolbarButtonStyle {
public:
    ZPSideBarButtonStyle(std::optional<QColor> foreground1, std::optional<QColor> foreground2);
    int padding() const override { return 4; }
    Clip clip() const override { return Clip::roundedRectangle; }
    Colors symbolColors(bool enabled, ColorScheme scheme) const override;
    QColor background(bool enabled, bool hovering, ColorScheme scheme) const override;

private:
    std::optional<QColor> foreground1_, foreground2_;
};

// A 38 x 38 button drawn by a style: the symbol centred at its size, the padded square
// around it clipped and filled. Hover follows the pointer (disabled too).
class StyledButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 38;

    StyledButton(std::unique_ptr<ToolbarButtonStyle> style, ColorSchemeWatcher& scheme, ZephanControl& control,
                 QWidget* parent = nullptr);

    // The symbol, by image name; none draws nothing.
    void setImage(std::optional<QString> name, int symbolSide);
    std::optional<QString> const& image() const { return image_; }
    ToolbarButtonStyle& style() const { return *style_; }
    void setStyle(std::unique_ptr<ToolbarButtonStyle> style);
    // The style's hover flag.
    bool hoovering() const { return hoovering_; }
    void resetHoovering();
    // Hover as the pointer lies now: moved under a still pointer (a scroll), the button
    // hears of no enter or leave.
    void hoverWhereThePointerIs();
    ColorScheme scheme() const { return scheme_.scheme(); }

    QSize sizeHint() const override { return {kSide, kSide}; }

signals:
    void hoverChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(QPoint const& pos) const override { return rect().contains(pos); }

private:
    std::unique_ptr<ToolbarButtonStyle> style_;
    ColorSchemeWatcher& scheme_;
    std::optional<QString> image_;
    int symbolSide_ = 20;
    bool hoovering_ = false;
};

// The picture a command shows; none without image.
std::optional<QString> imageName(ZPCommand const& command);
