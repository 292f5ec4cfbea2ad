// A window-toolbar button that stands for a group of commands ("Modelling",
// "Transform", "Construction"). It shows the group's picture, or that of the group's
// command that is the current tool, drawn selected; a click opens a menu of the
// group's commands under it, and choosing a row runs that command and closes it.
#pragma once

#include "app/commands/nativetooltip.h"
#include "app/toolbar/buttonstyles.h"
#include "app/toolbar/overlaytips.h"

#include <QFrame>
#include <QPointer>

#include <vector>

class zpMenuToogleCommand;

// The open menu: one row per command; the pointer coming back onto its button closes it.
class DropDownPopover : public QFrame {
    Q_OBJECT
public:
    DropDownPopover(QWidget& anchor, std::vector<ZPCommand> const& commands, ZephanControl& control,
                    ColorSchemeWatcher& scheme, MenuDismissKey::Value dismiss);

    std::vector<zpMenuToogleCommand*> rows() const { return rows_; }

signals:
    void closed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget& anchor_;
    ColorSchemeWatcher& scheme_;
    std::vector<zpMenuToogleCommand*> rows_;
};

class zpDropDownMenuCommand : public StyledButton {
    Q_OBJECT
public:
    enum class Edge { top, leading, bottom, trailing };

    zpDropDownMenuCommand(QString image, QString tooltip, std::vector<ZPCommand> commands, Edge popoverEdge,
                          ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
    ~zpDropDownMenuCommand() override;

    // What the button shows: the first current command of the group, or the group itself.
    struct Shown {
        QString image;
        QString text;
        ZPCommand styleCommand;
        bool found = false;
    };
    Shown shown() const;

    QString const& tooltip() const { return tooltip_; }
    std::vector<ZPCommand> const& commands() const { return commands_; }
    bool isPopoverPresented() const { return isPopoverPresented_; }
    bool isHovering() const { return isHovering_; }
    DropDownPopover* popover() const { return popover_; }
    NativeTooltipModifier& tooltipWindow() { return *nativeTooltip_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshShown();
    void setPopoverPresented(bool presented);
    void setHovering(bool hovering);

    QString image_;
    QString tooltip_;
    std::vector<ZPCommand> commands_;
    bool isPopoverPresented_ = false;
    bool isHovering_ = false;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    Edge popoverEdge_;
    bool found_ = false;
    NativeTooltipModifier* nativeTooltip_;
    QPointer<DropDownPopover> popover_;
};
