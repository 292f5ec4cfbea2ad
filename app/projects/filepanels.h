// The system's open and save panels behind one seam: the window asks, the panel
// answers later with the chosen path or none. Tests hand in their own panels so
// that nothing waits on a modal dialog.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

using PanelAnswer = std::function<void(std::optional<QString> const& path)>;

struct SavePanelRequest {
    QString defaultFileName;  // without extension
    QString nameFilter;       // "STL (*.stl)"
    QString extension;        // "stl"
};

using SavePanel = std::function<void(QWidget* parent, SavePanelRequest const& request, PanelAnswer answer)>;
using OpenPanel = std::function<void(QWidget* parent, QStringList const& nameFilters, PanelAnswer answer)>;

// Window-modal file dialogs, starting in the user's Documents folder; each save panel
// made here starts in the folder last saved into through it once there is one.
SavePanel systemSavePanel();
OpenPanel systemOpenPanel();
