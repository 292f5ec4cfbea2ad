/*
 * Shows one export form at a time under a format picker and hands the chosen export to the
 * controller. The stored format decides which form opens first. A picker change goes through
 * chooseExport(), which stores the format and has showForm() replace the old form with a fresh
 * one, so options kept only in a form's widgets are lost on a switch. The form reports back
 * through two signals: one rejects the dialog, the other accepts it and then runs the step.
 */
#include "app/projects/exportmodal.h"

#include "app/projects/exportforms.h"
#include "app/projects/segmentedpicker.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

ExportModal::ExportModal(ZephanControl& control, UserSettings& settings, QWidget* parent)
    : QDialog(parent), control_(control), settings_(settings), current_(storedExportType(settings)) {
    setObjectName(QStringLiteral("ExportModal"));
    setWindowTitle(localized("Export"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(30);
    QStringList texts;
    // The picker's index is cast straight to ExportType and back, so the texts must follow the
    // enum's raw values from 0 without gaps.
    for (int t = 0; t < exportTypeCount; ++t) texts << localized(pickerText(ExportType(t)));
    picker_ = new SegmentedPicker(texts, int(current_), this);
    picker_->setObjectName(QStringLiteral("exportType"));
    column->addWidget(picker_, 0, Qt::AlignHCenter);
    auto* place = new QWidget(this);
    place->setMinimumSize(500, 320);
    formPlace_ = new QVBoxLayout(place);
    formPlace_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(place, 1);
    connect(picker_, &SegmentedPicker::currentIndexChanged, this,
            [this](int index) { chooseExport(ExportType(index)); });
    showForm();
}

ExportForm* ExportModal::form() const { return form_; }

// Serves both the picker's signal and direct callers. If setting the index signals a change, that
// nested call stores the type and builds the form, and the outer call then finds type equal to
// current_ and returns without building a second one.
void ExportModal::chooseExport(ExportType type) {
    picker_->setCurrentIndex(int(type));
    storeExportType(settings_, type);
    if (type == current_ && form_) return;
    current_ = type;
    showForm();
}

// The old form is taken out and hidden at once but deleted only when control returns to the event
// loop, so code of that form still on the call stack can finish. The signals are connected anew
// because each form is a new object.
void ExportModal::showForm() {
    if (form_) {
        formPlace_->removeWidget(form_);
        form_->hide();
        form_->deleteLater();
    }
    QWidget* place = formPlace_->parentWidget();
    switch (current_) {
    case ExportType::morvel: form_ = new MorvelView(control_, place); break;
    case ExportType::stl: form_ = new STLExportView(control_, settings_, place); break;
    case ExportType::threemf: form_ = new ThreeMFExportView(control_, settings_, place); break;
    // Asked anew each time the form is made: the text encoding is refused for facets.
    case ExportType::parasolid:
        form_ = new ParasolidExportView(control_, control_.engine().containsFacetGeometry(), place);
        break;
    case ExportType::step: form_ = new StepView(control_, place); break;
    }
    formPlace_->addWidget(form_);
    form_->show();
    connect(form_, &ExportForm::cancelled, this, &QDialog::reject);
    connect(form_, &ExportForm::exportRequested, this, &ExportModal::startExport);
}

void ExportModal::startExport(ExportRequest const& request) {
    // The dialog is gone before the export starts; the step holds its own copies.
    const ExportRequest copy = request;
    accept();
    control_.runExport(copy.title, copy.extension, copy.step);
}
