// The text field in which the user types the value of one input-panel field. It
// opens with the field's formatted value selected; Return sends a valid typed value
// to the engine and closes the keypad, Escape closes it, Tab and Shift-Tab move to
// the next or previous field, sending first what was typed, so it is not lost.
// Keys the controller forwards replace the text.
#pragma once

#include "app/commands/inputpanel.h"
#include "app/commands/invalidvaluemark.h"
#include "bridge/control/keyequivalent.h"

#include <QLineEdit>

#include <memory>
#include <optional>

class EngineCalls;
class ZephanControl;

class ZPInputField : public QLineEdit {
    Q_OBJECT
public:
    ZPInputField(EngineCalls& engine, ZephanControl& control, std::shared_ptr<InputPanel::Field> inputTextField,
                 QWidget* parent = nullptr);

    const std::shared_ptr<InputPanel::Field>& inputTextField() const { return inputTextField_; }
    // Whether Return found the text to be no value of the field's kind.
    bool isMarkedInvalid() const { return isMarkedInvalidValue(*this); }
    // A new panel with the same field: the typed text stays as it is.
    void setInputTextField(std::shared_ptr<InputPanel::Field> field) { inputTextField_ = std::move(field); }

    // Takes the keyboard with the field's selection shown.
    void takeFocus();
    // Hands the engine what the user typed, when it is a value of the field's kind;
    // the field is being left some other way than by Return.
    void sendEditedValue();

signals:
    // The keyboard goes back to the 3D view.
    void focusToView();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextChange();
    void onCancel();
    void onCommand();
    void onNextField();
    void onPrevField();
    void takeForwardedKey(const KeyEquivalent& key);
    // The typed value, when the text is one of the field's kind.
    std::optional<double> typedValue() const;
    // Marks text that is no value of the field, and says why, until the user edits it.
    // The reason shown is the field kind's own unless one is given.
    void markInvalid(bool invalid, QString const& reason = QString());

    EngineCalls& engine_;
    ZephanControl& control_;
    std::shared_ptr<InputPanel::Field> inputTextField_;
    // Whether the user typed into the field since it opened.
    bool typedHere_ = false;
    // Whether the text is no longer the value the field opened with.
    bool edited_ = false;
};
