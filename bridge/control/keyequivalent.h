// A key press as the controller routes it: one of the four keys the tools know
// (escape, delete, return, tab), or the character the key typed.
#pragma once

#include <QChar>
#include <QMetaType>

class QKeyEvent;

struct KeyEquivalent {
    enum class Special { none, escape, deleteBackward, returnKey, tab };
    Special special = Special::none;
    QChar character;

    static KeyEquivalent of(Special s) { return {s, QChar()}; }
    static KeyEquivalent of(QChar c) { return {Special::none, c}; }
    // Backspace and Delete both count as delete; Enter counts as return.
    static KeyEquivalent fromKeyEvent(const QKeyEvent& event);

    bool isDigit() const { return special == Special::none && character >= u'0' && character <= u'9'; }
    bool operator==(const KeyEquivalent&) const = default;
};

Q_DECLARE_METATYPE(KeyEquivalent)
