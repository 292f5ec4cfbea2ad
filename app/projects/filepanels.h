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

// Window-modal file dialogs. Each starts in the folder last used through it while that
// folder is there, else in the user's Documents folder when there is one, else in the
// home folder. A save into a folder that is gone is refused in the panel.
SavePanel systemSavePanel();
OpenPanel systemOpenPanel();
