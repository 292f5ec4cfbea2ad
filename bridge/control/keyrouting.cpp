// Who gets a key pressed in the 3D view: the open keypad, the keypad of the
// focused value field, or the active tool; and focus moves between value fields.
#include "bridge/control/zephancontrol.h"

#include "bridge/enginecalls.h"

namespace {

std::optional<zp::InputKey> toolKey(const KeyEquivalent& key) {
    switch (key.special) {
    case KeyEquivalent::Special::escape: return zp::InputKey::Escape;
    case KeyEquivalent::Special::deleteBackward: return zp::InputKey::Delete;
    case KeyEquivalent::Special::returnKey: return zp::InputKey::Return;
    case KeyEquivalent::Special::tab: return zp::InputKey::Tab;
    case KeyEquivalent::Special::none: break;
    }
    return std::nullopt;
}

bool hasFocusedField(const std::optional<int64_t>& focused) { return focused && *focused != 0; }

// A digit, or what else a value can begin with: a sign, a decimal point (or the comma
// read as one) or an opening bracket. Each opens the focused field's keypad.
bool startsValue(const KeyEquivalent& key) {
    if (key.isDigit()) return true;
    for (char16_t c : {u'-', u'+', u'.', u',', u'('})
        if (key == KeyEquivalent::of(c)) return true;
    return false;
}

}  // namespace

bool ZephanControl::showsField(const std::optional<int64_t>& id) const {
    return hasFocusedField(id) && inputPanelDefinition_ && inputPanelDefinition_->field(*id);
}

bool ZephanControl::wouldHandleKeyPress(const KeyEquivalent& key) const {
    if (showKeyPadInputId_) return true;
    if (startsValue(key) && showsField(focusedInputTextfield_)) return true;
    return toolKey(key).has_value();
}

bool ZephanControl::handleKeyPress(const KeyEquivalent& key) {
    if (showKeyPadInputId_) {
        emit keyPressed(key);
        // Escape closes the keypad even when no field heard it.
        if (key.special == KeyEquivalent::Special::escape && showKeyPadInputId_) setShowKeyPadInputId(std::nullopt);
        return true;
    }
    if (startsValue(key) && showsField(focusedInputTextfield_)) {
        // The field is made as the keypad opens, and hears the digit before any key typed
        // after it: those reach the field itself once it has the keyboard.
        setShowKeyPadInputId(focusedInputTextfield_);
        emit keyPressed(key);
        return true;
    }
    const auto code = toolKey(key);
    if (!code) return false;
    engine_->keyPress(*code, subMode_);
    return true;
}

void ZephanControl::focusNextInput() { moveFocus(+1); }
void ZephanControl::focusPreviousInput() { moveFocus(-1); }

void ZephanControl::moveFocus(int step) {
    // From the field being edited: the value it just sent may have moved the engine's focus.
    const std::optional<int64_t> from = showKeyPadInputId_ ? showKeyPadInputId_ : focusedInputTextfield_;
    setShowKeyPadInputId(std::nullopt);
    if (!from) return;
    const InputPanel::Fields& fields = inputPanelDefinition_->fields();
    const qsizetype count = fields.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (fields[i]->uniqueInputID() != *from) continue;
        const int64_t next = fields[(i + step + count) % count]->uniqueInputID();
        focusedInputTextfield_ = next;
        setShowKeyPadInputId(next);
        return;
    }
}
