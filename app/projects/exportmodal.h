// The export dialog: a picker of the formats in a row above the form of the
// chosen one. Picking stores the format at once and makes its form anew. Cancel
// closes; Export closes first and then has the controller run the form's step.
#pragma once

#include "app/projects/exportchoices.h"

#include <QDialog>
#include <QPointer>

class ExportForm;
class QVBoxLayout;
class SegmentedPicker;
class UserSettings;
class ZephanControl;
struct ExportRequest;

class ExportModal : public QDialog {
    Q_OBJECT
public:
    ExportModal(ZephanControl& control, UserSettings& settings, QWidget* parent = nullptr);

    ExportType currentExport() const { return current_; }
    SegmentedPicker* picker() const { return picker_; }
    ExportForm* form() const;
    // As a click on the picker does.
    void chooseExport(ExportType type);

private:
    void showForm();
    void startExport(ExportRequest const& request);

    ZephanControl& control_;
    UserSettings& settings_;
    ExportType current_;
    SegmentedPicker* picker_;
    QVBoxLayout* formPlace_;
    QPointer<ExportForm> form_;
};
