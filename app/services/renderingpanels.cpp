// The developer's window around the two panels.
#include "app/services/renderingpanels.h"

#include <QTabWidget>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own even when a parent is given; the parent then still
// owns it.
RenderingPanels::RenderingPanels(EngineCalls& engine, UserSettings& settings,
                                 RenderingSettingsView::Tolerances defaults, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("RenderingPanels"));
    setWindowTitle(QStringLiteral("Rendering"));
    auto* column = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // Both panels start without a parent. addTab hands them to the tab widget, so they are
    // destroyed with this window.
    rendering_ = new RenderingSettingsView(engine, defaults);
    shading_ = new ShadingSettingsView(settings);
    tabs->addTab(rendering_, QStringLiteral("Rendering"));
    tabs->addTab(shading_, QStringLiteral("Shading"));
    column->addWidget(tabs);
}
