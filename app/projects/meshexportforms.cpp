// The forms of the mesh formats, STL and 3MF: their tessellation quality is one
// stored choice; the typed custom pair starts from the low preset for STL and
// from the high one for 3MF.
#include "app/projects/exportforms.h"

#include "app/projects/exportoptionrows.h"
#include "engine/localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

// The switch has to be made before the note, which is handed the pointer to it. The unit starts on
// millimetre each time the form is built.
STLExportView::STLExportView(ZephanControl& control, UserSettings& settings, QWidget* parent)
    : ExportForm(control, ExportType::stl, parent) {
    setObjectName(QStringLiteral("STLExportView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    fileFormat_ = fileFormatPicker(column);
    onlyVisibleEntities_ = onlyVisibleSwitch(column);
    nothingToExportNote(column, onlyVisibleEntities_, true);
    units_ = new QComboBox;
    units_->setObjectName(QStringLiteral("units"));
    // Entries are added by ascending UnitsOption value, so an entry's index is its option.
    // request() casts the index straight back; sorting or skipping entries here would export in
    // the wrong unit.
    for (int u = 0; u < unitsOptionCount; ++u) units_->addItem(localized(unitsText(UnitsOption(u))));
    units_->setCurrentIndex(int(UnitsOption::millimeter));
    column->addWidget(optionRow(localized("Units"), units_, this));
    quality_ = new QualityRows(control.engine(), settings,
                               zp::ExportOptions::Tolerance::forQuality(QualityOption::Low), this);
    column->addWidget(quality_);
    finish(column);
}

// Copies the choices out of the widgets at the time of the call, so later changes to the form do
// not alter a request already made.
ExportRequest STLExportView::request() const {
    // The returned function captures this pointer and the options, not the form. It can run after
    // the form is gone, but not after the controller is.
    ZephanControl* control = &control_;
    zp::ExportOptions::STL options;
    options.onlyVisibleEntities = onlyVisibleEntities_->isChecked();
    options.unit = unitLength(UnitsOption(units_->currentIndex()));
    // Relies on the picker listing its entries in the order of FileFormatOption; an index other
    // than binary's selects the non-binary format.
    options.binaryFormat = fileFormat_->currentIndex() == int(FileFormatOption::binary);
    options.tol = quality_->tolerance();
    return {title(), QStringLiteral("stl"),
            [control, options](QString const& path) { return control->exportStl(path, options); }};
}

// Unit and format come from fixed lists, so the quality rows alone are asked about typed values.
bool STLExportView::checkTypedValues() { return quality_->checkTypedValues(); }

// Has no rows for unit or file format, unlike the STL form, so its request carries only visibility
// and tolerance.
ThreeMFExportView::ThreeMFExportView(ZephanControl& control, UserSettings& settings, QWidget* parent)
    : ExportForm(control, ExportType::threemf, parent) {
    setObjectName(QStringLiteral("ThreeMFExportView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    onlyVisibleEntities_ = onlyVisibleSwitch(column);
    nothingToExportNote(column, onlyVisibleEntities_, true);
    quality_ = new QualityRows(control.engine(), settings,
                               zp::ExportOptions::Tolerance::forQuality(QualityOption::High), this);
    column->addWidget(quality_);
    finish(column);
}

ExportRequest ThreeMFExportView::request() const {
    // Captured in place of the form for the same reason as in the STL request.
    ZephanControl* control = &control_;
    zp::ExportOptions::ThreeMF options;
    options.onlyVisibleEntities = onlyVisibleEntities_->isChecked();
    options.tol = quality_->tolerance();
    return {title(), QStringLiteral("3mf"),
            [control, options](QString const& path) { return control->exportThreeMF(path, options); }};
}

bool ThreeMFExportView::checkTypedValues() { return quality_->checkTypedValues(); }
