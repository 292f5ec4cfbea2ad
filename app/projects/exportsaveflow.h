// Where an export ends: when the controller publishes a written file, the save
// panel asks where it goes and the bytes are copied there on a worker thread,
// under the busy layer. However the panel ends (saved, failed, cancelled) the
// temporary file is deleted and the value cleared once the copy is over; a failed
// copy shows "Export Error" with the reason.
#pragma once

#include "app/projects/filepanels.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZephanControl;
struct ExportableProject;

class ExportProjectView : public QObject {
    Q_OBJECT
public:
    ExportProjectView(ZephanControl& control, QWidget& window, SavePanel panel = systemSavePanel());
    void setSavePanel(SavePanel panel) { panel_ = std::move(panel); }

    // Copies the exported bytes to the destination, replacing a file there; the
    // reason when it could not. With namesItself, a transmit file's header names the
    // destination's file.
    static std::optional<QString> copyExport(QString const& from, QString const& to, bool namesItself = false);

private:
    void presentPanel();
    void finish(ExportableProject const& exported, std::optional<QString> const& destination);
    void cleanUp(ExportableProject const& exported);

    ZephanControl& control_;
    QPointer<QWidget> window_;
    SavePanel panel_;
    bool panelOpen_ = false;
};
