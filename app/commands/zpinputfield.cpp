// Typing, committing and leaving a value field.
#include "app/commands/zpinputfield.h"

#include "app/shell/tipsinwindow.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QKeyEvent>
#include <QToolTip>

ZPInputField::ZPInputField(EngineCalls& engine, ZephanControl& control,
                           std::shared_ptr<InputPanel::Field> inputTextField, QWidget* parent)
    : QLineEdit(parent), engine_(engine), control_(control), inputTextField_(std::move(inputTextField)) {
    setObjectName(QStringLiteral("ZPInputField"));
    // The text is taken once, when the field is made; later values of the field do not
    // overwrite what the user is typing.
    if (inputTextField_) setText(inputTextField_->rawStringValue());
    connect(this, &QLineEdit::textEdited, this, [this] {
        typedHere_ = edited_ = true;
        markInvalid(false);
    });
    connect(&control_, &ZephanControl::keyPressed, this, &ZPInputField::takeForwardedKey);
    connect(&control_, &ZephanControl::typedValueWanted, this, &ZPInputField::onCommand);
}

void ZPInputField::takeFocus() {
    setFocus(Qt::OtherFocusReason);
    if (inputTextField_ && inputTextField_->selection()) {
        const InputPanel::TextRange range = *inputTextField_->selection();
        setSelection(int(range.location), int(range.length));
    } else {
        selectAll();
    }
}

bool ZPInputField::event(QEvent* event) {
    // Tab and Shift-Tab move between the panel's fields, not along the window's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
                onPrevField();
                return true;
            }
            if (key->key() == Qt::Key_Tab) {
                onNextField();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void ZPInputField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: onTextChange(); return;
    case Qt::Key_Escape: onCancel(); return;
    default: QLineEdit::keyPressEvent(event);
    }
}

std::optional<double> ZPInputField::typedValue() const {
    if (!inputTextField_) return std::nullopt;
    const auto type = zp::FormatterType(inputTextField_->formatterType());
    const std::string typed = text().toStdString();
    if (!engine_.isValidValue(type, typed)) return std::nullopt;
    return engine_.parseValue(type, typed);
}

void ZPInputField::onTextChange() {
    // Invalid text stays as typed and marked, with the keypad open and the focus here.
    const auto value = typedValue();
    if (!value) return markInvalid(true);
    if (*value < 0 && !inputTextField_->negativeAllowed())
        return markInvalid(true, QString::fromStdString(Localization::localized("Negative values are not allowed")));
    engine_.setValueToUniqueInput(inputTextField_->uniqueInputID(), *value);
    control_.setShowKeyPadInputId(std::nullopt);
    emit focusToView();
}

// Only a value the user typed: sending the shown one back would pin it as typed.
void ZPInputField::sendEditedValue() {
    if (!edited_) return;
    if (const auto value = typedValue()) engine_.setValueToUniqueInput(inputTextField_->uniqueInputID(), *value);
}

void ZPInputField::markInvalid(bool invalid, QString const& reason) {
    if (!invalid || !inputTextField_) {
        if (isMarkedInvalid()) QToolTip::hideText();
        return markInvalidValue(*this, false);
    }
    const QString why =
        reason.isEmpty() ? refusedValueReason(zp::FormatterType(inputTextField_->formatterType())) : reason;
    markInvalidValue(*this, true, why);
    // Said at once, where the user is typing, not only when the pointer rests on the field.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    // Below the field, inside the window: the toolkit would flip a tip too wide for the
    // room on the field's right to the screen's left edge.
    placeToolkitTip(*this, mapToGlobal(QPoint(0, height() + 2)));
}

// A command is leaving the tool or changing it: what was typed is taken, and the keypad
// closes, as Return would.
void ZPInputField::onCommand() {
    if (!isVisible()) return;  // closed, waiting to be deleted
    sendEditedValue();
    control_.setShowKeyPadInputId(std::nullopt);
    emit focusToView();
}

void ZPInputField::onCancel() {
    control_.setShowKeyPadInputId(std::nullopt);
    emit focusToView();
}

// The view has the keyboard for a moment; the next field's keypad takes it back when it opens.
void ZPInputField::onNextField() {
    sendEditedValue();
    emit focusToView();
    control_.focusNextInput();
}

void ZPInputField::onPrevField() {
    sendEditedValue();
    emit focusToView();
    control_.focusPreviousInput();
}

void ZPInputField::takeForwardedKey(const KeyEquivalent& key) {
    if (!isVisible()) return;  // closed, waiting to be deleted
    switch (key.special) {
    // Keys the 3D view hands on while this field's keypad is open do what they do here.
    case KeyEquivalent::Special::returnKey: onTextChange(); return;
    case KeyEquivalent::Special::escape: onCancel(); return;
    case KeyEquivalent::Special::tab: onNextField(); return;
    case KeyEquivalent::Special::deleteBackward: backspace(); return;
    case KeyEquivalent::Special::none: break;
    }
    if (key.character.isNull()) return;
    // The key replaces the text; should keys typed here have come first, it goes before
    // them, as the key that opened the keypad does.
    setText(typedHere_ ? QString(key.character) + text() : QString(key.character));
    edited_ = true;
    markInvalid(false);
    setCursorPosition(int(text().size()));
}
