// What the window presents for files going in and out, each while the controller
// asks for it: the export dialog, the open panel, the mesh import dialog and the
// save panel of a written export. Closing one sets its request back. The sheet an
// export runs under is the window's long-operation sheet.
#pragma once

#include "app/projects/exportmodal.h"
#include "app/projects/filepanels.h"
#include "app/projects/inputmeshmodal.h"

#include <QObject>
#include <QPointer>

class ExportProjectView;
class QWidget;
class UserSettings;
class ZephanControl;

class ExchangePresenter : public QObject {
    Q_OBJECT
public:
    // window: what the dialogs belong to.
    ExchangePresenter(ZephanControl& control, UserSettings& settings, QWidget& window);

    void setOpenPanel(OpenPanel panel) { openPanel_ = std::move(panel); }
    void setSavePanel(SavePanel panel);

    ExportModal* exportModal() const { return exportModal_; }
    InputMeshModal* meshModal() const { return meshModal_; }

private:
    void presentExporting();
    void presentImporting();
    void presentMeshImport();

    ZephanControl& control_;
    UserSettings& settings_;
    QWidget& window_;
    OpenPanel openPanel_ = systemOpenPanel();
    bool openPanelShown_ = false;
    ExportProjectView* saveFlow_;
    QPointer<ExportModal> exportModal_;
    QPointer<InputMeshModal> meshModal_;
};
