// The keypad's key table.
#include "app/commands/keypadkey.h"

namespace {

constexpr const char* kDigitGrey = "mvlSystemGrey5";
constexpr const char* kActionGrey = "mvlSystemGrey3";

// Entries must stand in the order of the enum, because keypadKeyInfo uses the enum value as the
// index: decimalSeparator is 13 and its entry here has index 13. The numbers at the end are row,
// column and width; zero is 2 wide from column 1 of row 5, so the separator beside it starts at
// column 3.
constexpr std::array<KeypadKeyInfo, 15> kKeys{{
    {KeypadKey::zero, u"0", u"0", nullptr, kDigitGrey, 5, 1, 2},
    {KeypadKey::one, u"1", u"1", nullptr, kDigitGrey, 4, 1, 1},
    {KeypadKey::two, u"2", u"2", nullptr, kDigitGrey, 4, 2, 1},
    {KeypadKey::three, u"3", u"3", nullptr, kDigitGrey, 4, 3, 1},
    {KeypadKey::four, u"4", u"4", nullptr, kDigitGrey, 3, 1, 1},
    {KeypadKey::five, u"5", u"5", nullptr, kDigitGrey, 3, 2, 1},
    {KeypadKey::six, u"6", u"6", nullptr, kDigitGrey, 3, 3, 1},
    {KeypadKey::seven, u"7", u"7", nullptr, kDigitGrey, 2, 1, 1},
    {KeypadKey::eight, u"8", u"8", nullptr, kDigitGrey, 2, 2, 1},
    {KeypadKey::nine, u"9", u"9", nullptr, kDigitGrey, 2, 3, 1},
    {KeypadKey::plusminus, u"+/-", nullptr, "plusminus", kActionGrey, 2, 4, 1},
    {KeypadKey::allclear, u"AC", u"AC", nullptr, kActionGrey, 3, 4, 1},
    {KeypadKey::deleteKey, u"\u232B", nullptr, "delete.left", kActionGrey, 4, 4, 1},
    // The button always shows a comma; the separator it types is the locale's.
    {KeypadKey::decimalSeparator, u",", u",", nullptr, kDigitGrey, 5, 3, 1},
    {KeypadKey::returnKey, u"\u21B5", nullptr, "checkmark", "AccentColor", 5, 4, 1},
}};

}  // namespace

const std::array<KeypadKeyInfo, 15>& keypadKeys() { return kKeys; }

// The index is not range-checked, so key must be one of the fifteen enumerators.
const KeypadKeyInfo& keypadKeyInfo(KeypadKey key) { return kKeys[std::size_t(key)]; }

std::optional<QString> labelText(KeypadKey key) {
    const auto* text = keypadKeyInfo(key).labelText;
    if (!text) return std::nullopt;
    return QString::fromUtf16(text);
}

std::optional<QString> symbolName(KeypadKey key) {
    const auto* name = keypadKeyInfo(key).symbolName;
    if (!name) return std::nullopt;
    return QString::fromLatin1(name);
}

QString rawValue(KeypadKey key) { return QString::fromUtf16(keypadKeyInfo(key).rawValue); }

// Compares whole raw values with one character, so "+/-" and "AC" can never match. A typed ","
// finds decimalSeparator, while "." finds nothing.
std::optional<KeypadKey> keypadKeyForCharacter(QChar character) {
    for (const KeypadKeyInfo& info : kKeys)
        if (rawValue(info.key) == QString(character)) return info.key;
    return std::nullopt;
}

// Relies on the ten digits coming first in the enum, with values 0 to 9.
bool isDigitKey(KeypadKey key) { return int(key) <= int(KeypadKey::nine); }
