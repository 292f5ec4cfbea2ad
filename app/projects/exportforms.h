// The five forms of the export dialog, one per format. Each starts from its
// initial values whenever it is made, and on Export hands the dialog one request:
// the overlay's title, the temporary file's extension and the export step, a
// closure over copies of the options read at that moment.
#pragma once

#include "app/projects/exportchoices.h"
#include "bridge/control/zephancontrol.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QualityRows;
class UserSettings;

struct ExportRequest {
    QString title;
    QString extension;
    ZephanControl::ExportStep step;
};

class ExportForm : public QWidget {
    Q_OBJECT
public:
    ExportForm(ZephanControl& control, ExportType type, QWidget* parent);

    ExportType type() const { return type_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }
    // What Export hands over, read now.
    virtual ExportRequest request() const = 0;
    // Marks the typed values the form cannot read; false when one keeps Export from starting.
    virtual bool checkTypedValues() { return true; }

signals:
    void cancelled();
    void exportRequested(ExportRequest const& request);

protected:
    // The flexible space, the divider and the button row close every form.
    void finish(QVBoxLayout* column);
    QCheckBox* onlyVisibleSwitch(QVBoxLayout* column);
    QComboBox* fileFormatPicker(QVBoxLayout* column);
    // Names the mesh bodies a format of solids leaves out, those the switch lets through;
    // hidden while there are none.
    QLabel* meshesLeftOutNote(QVBoxLayout* column, QCheckBox* onlyVisible, QString const& formatName);
    // Says why an export with the switch as it is would write nothing, and keeps Export
    // from starting it; hidden while there is something to write.
    QLabel* nothingToExportNote(QVBoxLayout* column, QCheckBox* onlyVisible, bool writesMeshes);
    // Enables Export unless the form refuses it; call when a choice that decides it changes.
    void updateExportButton();
    // A refusal of the form's own, besides having nothing to write.
    virtual bool refusesExport() const { return false; }
    QString title() const;

    ZephanControl& control_;

private:
    ExportType type_;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* nothingToExport_ = nullptr;
    QCheckBox* nothingToExportSwitch_ = nullptr;
    bool writesMeshes_ = false;
    // What the project holds, asked once when the form is made.
    zp::ExportContents contents_;
};

class MorvelView : public ExportForm {
    Q_OBJECT
public:
    MorvelView(ZephanControl& control, QWidget* parent = nullptr);
    ExportRequest request() const override;
};

class StepView : public ExportForm {
    Q_OBJECT
public:
    StepView(ZephanControl& control, QWidget* parent = nullptr);
    ExportRequest request() const override;

private:
    QCheckBox* onlyVisibleEntities_;
};

class ParasolidExportView : public ExportForm {
    Q_OBJECT
public:
    // containsFacetGeometry: the engine's answer when the form was made.
    ParasolidExportView(ZephanControl& control, bool containsFacetGeometry, QWidget* parent = nullptr);
    ExportRequest request() const override;
    QLabel* facetWarning() const { return facetWarning_; }

private:
    bool refusesExport() const override;
    void refuseTextForFacets();

    bool containsFacetGeometry_;
    QComboBox* fileFormat_;
    QCheckBox* onlyVisibleEntities_;
    QLabel* facetWarning_;
};

class STLExportView : public ExportForm {
    Q_OBJECT
public:
    STLExportView(ZephanControl& control, UserSettings& settings, QWidget* parent = nullptr);
    ExportRequest request() const override;
    bool checkTypedValues() override;

private:
    QComboBox* fileFormat_;
    QCheckBox* onlyVisibleEntities_;
    QComboBox* units_;
    QualityRows* quality_;
};

class ThreeMFExportView : public ExportForm {
    Q_OBJECT
public:
    ThreeMFExportView(ZephanControl& control, UserSettings& settings, QWidget* parent = nullptr);
    ExportRequest request() const override;
    bool checkTypedValues() override;

private:
    QCheckBox* onlyVisibleEntities_;
    QualityRows* quality_;
};
