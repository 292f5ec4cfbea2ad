// The command group of the window toolbar: create sketch, the "Modelling",
// "Transform" and "Construction" menus, and appearance. The same in every mode; its
// controls highlight the engine's current tool.
#pragma once

#include "app/shell/colorscheme.h"

#include <QWidget>

class ZephanControl;
class zpDropDownMenuCommand;

class ToolbarControls : public QWidget {
    Q_OBJECT
public:
    ToolbarControls(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // The three menus, in order.
    std::vector<zpDropDownMenuCommand*> menus() const { return menus_; }

private:
    std::vector<zpDropDownMenuCommand*> menus_;
};
