// What the window presents for files going in and out, each while the controller
// asks for it: the export dialog, the open panel, the mesh import dialog, the
// long-operation overlay and the save panel of a written export. Closing one
// sets its request back.
#pragma once

#include "app/projects/exportmodal.h"
#include "app/projects/filepanels.h"
#include "app/projects/inputmeshmodal.h"

#include <QObject>
#include <QPointer>

class ExportProjectView;
class LongOperationOverlay;
class QWidget;
class UserSettings;
class ZephanControl;

class ExchangePresenter : public QObject {
    Q_OBJECT
public:
    // overlayParent: what the overlay covers; window: what the dialogs belong to.
    ExchangePresenter(ZephanControl& control, UserSettings& settings, QWidget& window, QWidget& overlayParent);

    void setOpenPanel(OpenPanel panel) { openPanel_ = std::move(panel); }
    void setSavePanel(SavePanel panel);

    ExportModal* exportModal() const { return exportModal_; }
    InputMeshModal* meshModal() const { return meshModal_; }
    LongOperationOverlay* overlay() const { return overlay_; }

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
    LongOperationOverlay* overlay_;
    QPointer<ExportModal> exportModal_;
    QPointer<InputMeshModal> meshModal_;
};
