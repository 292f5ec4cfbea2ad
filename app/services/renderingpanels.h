// A developer's window with the rendering and the shading panels as two tabs.
// Nothing in the menus opens it; the shell offers it only to developers.
#pragma once

#include "app/services/renderingsettingsview.h"
#include "app/services/shadingsettingsview.h"

class QTabWidget;

class RenderingPanels : public QWidget {
    Q_OBJECT
public:
    RenderingPanels(EngineCalls& engine, UserSettings& settings, RenderingSettingsView::Tolerances defaults,
                    QWidget* parent = nullptr);

    RenderingSettingsView* rendering() const { return rendering_; }
    ShadingSettingsView* shading() const { return shading_; }

private:
    RenderingSettingsView* rendering_;
    ShadingSettingsView* shading_;
};
