// The dialog that asks in which unit an STL file is read, since the format holds
// none. It opens on millimetre and turns to the engine's guess once that has read
// the file, a slice per turn of the main queue; Import has the controller read the file
// on its worker thread as one undoable step and closes when that is done.
#pragma once

#include "engine/parasolid/stlio.h"
#include "engine/units.h"

#include <QDialog>

class SegmentedPicker;
class QPushButton;
class ZephanControl;

class InputMeshModal : public QDialog {
    Q_OBJECT
public:
    InputMeshModal(ZephanControl& control, QString importFileURL, QWidget* parent = nullptr);

    zp::UnitLength currentUnit() const;
    bool disableUI() const { return disableUI_; }
    SegmentedPicker* unitPicker() const { return picker_; }
    // Whether the file is still being read for the guess.
    bool guessing() const { return bool(guess_); }
    // What one turn of the main queue reads of the file for the guess.
    static constexpr std::size_t kGuessSliceBytes = 1 << 20;
    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }

    // While the file is read the dialog stays: the file must outlive the read.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startImport();
    void guessOn();

    ZephanControl& control_;
    QString importFileURL_;
    bool disableUI_ = false;
    bool guessed_ = false;
    std::unique_ptr<zp::stlio::UnitGuess> guess_;
    SegmentedPicker* picker_;
    QPushButton* cancel_;
    QPushButton* import_;
};
