// The info bar: a strip of square buttons on glass that floats over the 3D view of
// an open project. Left to right: view normal to the sketch being edited (only
// while one is), the standard-view menu, the grid step with its unit (opening the
// length-unit menu) and the current tool's video tutorial. Its commands are rows
// of the command table.
#pragma once

#include "app/commands/unitmenu.h"
#include "app/shell/colorscheme.h"
#include "bridge/control/commandtable.h"

#include <QWidget>

class GridSizeView;
class NativeTooltipModifier;
class QMenu;
class QToolButton;

class InfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kButtonWidth = 60;
    static constexpr int kImageSize = 20;

    InfoView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    QToolButton* viewNormalButton() const { return viewNormal_; }
    QToolButton* viewMenuButton() const { return viewMenuButton_; }
    QToolButton* unitButton() const { return unitButton_; }
    QToolButton* tutorialsButton() const { return tutorials_; }
    GridSizeView* gridSizeView() const { return gridSize_; }
    QMenu* viewMenu() const { return viewMenu_; }
    UnitMenu* unitMenu() const { return unitMenu_; }
    NativeTooltipModifier* viewNormalTooltip() const { return viewNormalTooltip_; }
    NativeTooltipModifier* viewMenuTooltip() const { return viewMenuTooltip_; }
    NativeTooltipModifier* unitTooltip() const { return unitTooltip_; }
    NativeTooltipModifier* tutorialsTooltip() const { return tutorialsTooltip_; }

    bool showMenuPopover() const { return showMenuPopover_; }
    bool showUnitPopover() const { return showUnitPopover_; }
    // The unit the unit menu marks as chosen.
    zp::UnitLength currentUnit() const { return currentUnit_; }
    std::vector<UnitChoice> const& units() const { return units_; }

    // The command's name, then one space and its shortcut when it has one.
    static QString commandText(ZPCommand const& command);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(QString const& name, int width);
    void pressViewMenu();
    void pressUnits();
    void setShowMenuPopover(bool show);
    void setShowUnitPopover(bool show);
    void chooseUnit(zp::UnitLength unit);
    void refreshSketch();
    void refreshTutorial();
    void refreshImages();
    void restyle();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    std::vector<UnitChoice> units_;
    zp::UnitLength currentUnit_;
    bool showMenuPopover_ = false;
    bool showUnitPopover_ = false;

    QToolButton* viewNormal_;
    QToolButton* viewMenuButton_;
    QToolButton* unitButton_;
    QToolButton* tutorials_;
    GridSizeView* gridSize_;
    QMenu* viewMenu_;
    UnitMenu* unitMenu_;
    NativeTooltipModifier* viewNormalTooltip_;
    NativeTooltipModifier* viewMenuTooltip_;
    NativeTooltipModifier* unitTooltip_;
    NativeTooltipModifier* tutorialsTooltip_;
};
