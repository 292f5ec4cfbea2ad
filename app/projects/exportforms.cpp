// The frame every export form shares, and the forms of the project archive,
// STEP and Parasolid.
#include "app/projects/exportforms.h"

#include "app/projects/exportoptionrows.h"
#include "app/projects/dialogfooter.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

ExportForm::ExportForm(ZephanControl& control, ExportType type, QWidget* parent)
    : QWidget(parent), control_(control), type_(type) {}

QString ExportForm::title() const { return localized(progressTitle(type_)); }

// Call this last in a form's constructor. The stretch pushes the footer to the bottom, so rows
// added later would land below the buttons. The closing updateExportButton() calls the virtual
// refusesExport() and, when there is nothing to export, request(), so the controls those two read
// must already exist.
void ExportForm::finish(QVBoxLayout* column) {
    column->addStretch(1);
    const DialogFooter footer = addDialogFooter(*column, *this, localized("Export"));
    cancel_ = footer.cancel;
    cancel_->setObjectName(QStringLiteral("cancelExport"));
    export_ = footer.action;
    export_->setObjectName(QStringLiteral("export"));
    connect(cancel_, &QPushButton::clicked, this, &ExportForm::cancelled);
    // The request is built at the click, not earlier, so it carries the options as they stand
    // then. A false from checkTypedValues() ends the click with no signal, and the dialog stays
    // open.
    connect(export_, &QPushButton::clicked, this, [this] {
        if (checkTypedValues()) emit exportRequested(request());
    });
    updateExportButton();
}

// Stores the label, the switch and the contents that updateExportButton() later works from. The
// contents are a snapshot: flipping the switch judges the same snapshot again and doesn't ask the
// engine. The label starts hidden and has no text until the first refusal. A form that never calls
// this is not checked for having nothing to write.
QLabel* ExportForm::nothingToExportNote(QVBoxLayout* column, QCheckBox* onlyVisible, bool writesMeshes) {
    nothingToExport_ = new QLabel(this);
    nothingToExport_->setObjectName(QStringLiteral("nothingToExport"));
    nothingToExport_->setWordWrap(true);
    nothingToExport_->setTextFormat(Qt::PlainText);  // the project's name as typed, never markup
    nothingToExport_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nothingToExport_->hide();
    column->addWidget(nothingToExport_);
    nothingToExportSwitch_ = onlyVisible;
    writesMeshes_ = writesMeshes;
    contents_ = control_.engine().exportContents();
    connect(onlyVisible, &QCheckBox::toggled, this, &ExportForm::updateExportButton);
    return nothingToExport_;
}

// Two independent reasons can disable Export: nothing to write, which also shows the note, and the
// form's own refusesExport(), which shows nothing here. Either is enough. With a body to write but
// refusesExport() true, the note is hidden and the button is still disabled.
void ExportForm::updateExportButton() {
    bool nothing = false;
    if (nothingToExport_) {
        const auto refusal = zp::nothingToExport(contents_, nothingToExportSwitch_->isChecked(), writesMeshes_);
        nothing = refusal.has_value();
        // request() is called only for its extension, and its step is dropped unrun. It is asked
        // again on each refusal because a form's extension can change with its options.
        if (refusal) nothingToExport_->setText(control_.exportRefusalText(*refusal, request().extension));
        nothingToExport_->setVisible(nothing);
    }
    // The button is null until finish() has made the footer, so a call before that updates the
    // note alone.
    if (export_) export_->setEnabled(!nothing && !refusesExport());
}

// The switch is made without a parent because optionRow() puts it under the row, which then owns
// it. It is checked before the forms connect to it, so the starting state sends them no signal;
// they read it directly.
QCheckBox* ExportForm::onlyVisibleSwitch(QVBoxLayout* column) {
    auto* onlyVisible = new QCheckBox;
    onlyVisible->setObjectName(QStringLiteral("onlyVisibleEntities"));
    onlyVisible->setChecked(true);
    column->addWidget(optionRow(localized("Only visibile bodies"), onlyVisible, this));
    return onlyVisible;
}

// Builds the note and fills it once, then again at each toggle. Unlike the nothing-to-export note,
// it asks the engine for the names each time, with the switch's current state, so the list follows
// the switch.
QLabel* ExportForm::meshesLeftOutNote(QVBoxLayout* column, QCheckBox* onlyVisible, QString const& formatName) {
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("meshesLeftOut"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);  // names as typed, never markup
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(note);
    auto refresh = [this, note, onlyVisible, formatName] {
        QStringList names;
        for (std::string const& name : control_.engine().meshNames(onlyVisible->isChecked()))
            names << QString::fromStdString(name);
        // Both values go in through one arg() call, which replaces the markers in a single pass.
        // With chained calls, a body named "%2" could be mistaken for a marker.
        note->setText(localized("Meshes are not written to %1 files. Left out: %2")
                          .arg(formatName, names.join(QStringLiteral(", "))));
        note->setVisible(!names.isEmpty());
    };
    // The note is the connection's context, so the connection ends when the note is destroyed.
    connect(onlyVisible, &QCheckBox::toggled, note, refresh);
    refresh();
    return note;
}

QComboBox* ExportForm::fileFormatPicker(QVBoxLayout* column) {
    auto* format = new QComboBox;
    format->setObjectName(QStringLiteral("fileFormat"));
    // The items are added in enum order, so an item's index equals the raw value: 0 for ascii, 1
    // for binary. The comparisons with currentIndex() in the forms rely on this, so a reordered
    // list would swap the encodings.
    for (auto f : {FileFormatOption::ascii, FileFormatOption::binary}) format->addItem(localized(fileFormatText(f)));
    format->setCurrentIndex(int(FileFormatOption::binary));
    column->addWidget(optionRow(localized("Export Format"), format, this));
    return format;
}

MorvelView::MorvelView(ZephanControl& control, QWidget* parent) : ExportForm(control, ExportType::morvel, parent) {
    setObjectName(QStringLiteral("MorvelView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(30);
    column->addStretch(1);
    auto* text = new QLabel(localized("Share your designs in native Morvel format"), this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    finish(column);
}

// The closure captures the control's address and not the form, because the step runs after the
// dialog has closed. The control must therefore outlive the step.
ExportRequest MorvelView::request() const {
    ZephanControl* control = &control_;
    return {title(), QStringLiteral("mvl"), [control](QString const& path) { return control->exportNativeProject(path); }};
}

StepView::StepView(ZephanControl& control, QWidget* parent) : ExportForm(control, ExportType::step, parent) {
    setObjectName(QStringLiteral("StepView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(30);
    onlyVisibleEntities_ = onlyVisibleSwitch(column);
    meshesLeftOutNote(column, onlyVisibleEntities_, QStringLiteral("STEP"));
    // False says this format writes no meshes, so a project holding only meshes can count as
    // nothing to export.
    nothingToExportNote(column, onlyVisibleEntities_, false);
    finish(column);
}

ExportRequest StepView::request() const {
    ZephanControl* control = &control_;
    // The switch is read here into a plain value that the closure copies. Reading the checkbox
    // inside the closure would touch a widget that may be gone by then.
    const zp::ExportOptions::Step options{onlyVisibleEntities_->isChecked()};
    return {title(), QStringLiteral("step"),
            [control, options](QString const& path) { return control->exportStep(path, options); }};
}

ParasolidExportView::ParasolidExportView(ZephanControl& control, bool containsFacetGeometry, QWidget* parent)
    : ExportForm(control, ExportType::parasolid, parent), containsFacetGeometry_(containsFacetGeometry) {
    setObjectName(QStringLiteral("ParasolidExportView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    fileFormat_ = fileFormatPicker(column);
    onlyVisibleEntities_ = onlyVisibleSwitch(column);
    meshesLeftOutNote(column, onlyVisibleEntities_, QStringLiteral("Parasolid"));
    nothingToExportNote(column, onlyVisibleEntities_, false);
    facetWarning_ = new QLabel(
        localized("This model contains facet geometry, and the Parasolid text format is not supported."), this);
    facetWarning_->setObjectName(QStringLiteral("facetWarning"));
    facetWarning_->setWordWrap(true);
    facetWarning_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(facetWarning_);
    finish(column);
    // Connected after the picker has its starting index, so no signal arrives for the initial
    // state. The direct call that follows sets it instead, and with binary preselected the warning
    // begins hidden.
    connect(fileFormat_, &QComboBox::currentIndexChanged, this, &ParasolidExportView::refuseTextForFacets);
    refuseTextForFacets();
}

// With facet geometry present, index 0 (text) is refused and index 1 (binary) is allowed. Without
// facets, both pass. finish() reaches this during construction, so the picker and the flag must be
// set before it.
bool ParasolidExportView::refusesExport() const {
    return containsFacetGeometry_ && fileFormat_->currentIndex() == int(FileFormatOption::ascii);
}

void ParasolidExportView::refuseTextForFacets() {
    facetWarning_->setVisible(refusesExport());
    // The note names the file, whose extension follows the encoding.
    updateExportButton();
}

ExportRequest ParasolidExportView::request() const {
    ZephanControl* control = &control_;
    // One flag decides both the encoding option and the extension, so they can't disagree: index 1
    // gives binary and "x_b", index 0 gives text and "x_t".
    const bool binary = fileFormat_->currentIndex() == int(FileFormatOption::binary);
    const zp::ExportOptions::Parasolid options{onlyVisibleEntities_->isChecked(), binary};
    return {title(), binary ? QStringLiteral("x_b") : QStringLiteral("x_t"),
            [control, options](QString const& path) { return control->exportParasolid(path, options); }};
}
