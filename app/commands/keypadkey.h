// The fifteen keys of the full numeric keypad: what each stands for, what its
// button shows, its colour and its place in the grid (row 1 is the display).
#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <optional>

enum class KeypadKey {
    zero, one, two, three, four, five, six, seven, eight, nine,
    plusminus, allclear, deleteKey, decimalSeparator, returnKey,
};

struct KeypadKeyInfo {
    KeypadKey key;
    const char16_t* rawValue;
    const char16_t* labelText;   // none: the key shows a symbol
    const char* symbolName;      // none: the key shows text
    const char* colorName;
    int row;
    int column;
    int xSize;  // in 60-point units
};

// In declaration order, the order in which typed characters are matched.
const std::array<KeypadKeyInfo, 15>& keypadKeys();
const KeypadKeyInfo& keypadKeyInfo(KeypadKey key);

// The button text, or none for a key that shows a symbol.
std::optional<QString> labelText(KeypadKey key);
// The symbol's name, or none for a key that shows text.
std::optional<QString> symbolName(KeypadKey key);
QString rawValue(KeypadKey key);
// The first key whose raw value is the character.
std::optional<KeypadKey> keypadKeyForCharacter(QChar character);
bool isDigitKey(KeypadKey key);
