/*
 * Asks for the unit of an STL file and hands the file and that unit to the controller's background
 * import. The picker starts on its first entry, the first show event lets the engine's guess move
 * it, and the import takes whatever is selected when the button is pressed. The flag disableUI_
 * spans the import: while it is set, a second start and a reject are ignored, and the completion
 * callback clears it before closing the dialog.
 */
#include "app/projects/inputmeshmodal.h"

#include "app/projects/segmentedpicker.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "app/projects/dialogfooter.h"
#include "engine/localization.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Localization::textKey;

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// The picker's entries in order, millimetre first: entry i is unit code i + 1.
constexpr const char* kUnitKeys[] = {textKey("mm"), textKey("cm"), textKey("m"), textKey("in"), textKey("ft")};

}  // namespace

InputMeshModal::InputMeshModal(ZephanControl& control, QString importFileURL, QWidget* parent)
    : QDialog(parent), control_(control), importFileURL_(std::move(importFileURL)) {
    setObjectName(QStringLiteral("InputMeshModal"));
    setWindowTitle(localized("Import STL"));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(15);
    auto* title = new QLabel(localized("Import STL"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    column->addWidget(title);
    auto* explanation = new QLabel(localized("The STL file format does not include information about the unit of "
                                             "measurement. Please specify the unit for the model to be imported."),
                                   this);
    QFont small = explanation->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    explanation->setFont(small);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(explanation);
    QStringList units;
    for (const char* key : kUnitKeys) units << localized(key);
    picker_ = new SegmentedPicker(units, 0, this);
    picker_->setObjectName(QStringLiteral("unit"));
    column->addWidget(picker_);
    const DialogFooter footer = addDialogFooter(*column, *this, localized("Import"));
    cancel_ = footer.cancel;
    cancel_->setObjectName(QStringLiteral("cancelImport"));
    import_ = footer.action;
    import_->setObjectName(QStringLiteral("import"));
    connect(cancel_, &QPushButton::clicked, this, &InputMeshModal::reject);
    connect(import_, &QPushButton::clicked, this, &InputMeshModal::startImport);
}

// Index 3, inch, gives code 4. Reordering kUnitKeys alone would therefore import the model at the
// wrong scale.
zp::UnitLength InputMeshModal::currentUnit() const { return zp::UnitLength(picker_->currentIndex() + 1); }

void InputMeshModal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show asks for a guess, so a later one cannot overwrite a unit the user has
    // picked.
    if (guessed_) return;
    guessed_ = true;
    const zp::UnitLength guess = control_.engine().guessUnitFromStlFile(importFileURL_.toStdString());
    const int index = int(guess) - 1;
    // A guess outside the list leaves the picker alone: code 0 gives index -1 and is ignored, code
    // 5 gives 4 and selects foot.
    if (index >= 0 && index < picker_->count()) picker_->setCurrentIndex(index);
}

void InputMeshModal::startImport() {
    if (disableUI_) return;
    disableUI_ = true;
    picker_->setEnabled(false);
    // The dialog may be destroyed before the import ends; the QPointer is null then, where a
    // captured this would dangle.
    QPointer<InputMeshModal> self(this);
    // The engine reports an unreadable file in the window's message area; the dialog
    // closes after every attempt.
    control_.importMeshInBackground(importFileURL_, currentUnit(), [self] {
        if (!self) return;
        self->disableUI_ = false;
        self->accept();
    });
}

void InputMeshModal::reject() {
    // QDialog sends Escape and the closing of the window here too, so this one test covers them as
    // well as the Cancel button.
    if (disableUI_) return;
    QDialog::reject();
}
