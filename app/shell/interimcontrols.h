// Stand-ins until the toolbars arrive: buttons for Sketch, Rectangle, Extrude
// and Done (their keys S and E are the menu bar's).
#pragma once

#include "bridge/enginecalls.h"
#include "bridge/control/zephancontrol.h"

#include <QWidget>

class InterimToolButtons : public QWidget {
    Q_OBJECT
public:
    InterimToolButtons(EngineCalls& engine, ZephanControl& control, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    EngineCalls& engine_;
    ZephanControl& control_;
};
