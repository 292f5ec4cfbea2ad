/*
 * Checks how the on-screen keypad turns keys into a number and hands it to the engine. Keys come
 * in three ways, by a button, by handleKey or as typed keys through the controller, and they edit
 * one text in display units. Return converts that text to the model's metres or radians and sends
 * it, while Escape sends the value the keypad opened with; both clear the controller's keypad id.
 * A field's value has to be set in the controller before the keypad is shown, because showing
 * loads it. The default locale is shared by the whole process, so the tests that depend on it set
 * it themselves.
 */
#include "app/commands/inputkeypad.h"
#include "tests/app/commands/valueentryfixture.h"

#include <QLocale>

using namespace valueentry::test;
using Special = KeyEquivalent::Special;
using K = KeypadKey;

namespace {

class InputKeypadTest : public ValueEntryFixture {
protected:
    // A US locale makes the decimal separator in the expected texts a point, whatever the
    // machine's own settings are.
    InputKeypadTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The id goes to the controller first, as the later checks that the keypad closed look at that
    // id being cleared.
    std::unique_ptr<InputKeypad> open(int64_t id) {
        control->setShowKeyPadInputId(id);
        auto keypad = std::make_unique<InputKeypad>(
            engine, *control, id, [](std::string_view) { return QColor(Qt::gray); }, &window);
        keypad->resize(275, 350);
        keypad->show();  // loads the field
        return keypad;
    }

    void press(InputKeypad& keypad, std::initializer_list<K> keys) {
        for (K k : keys) keypad.handleKey(k);
    }
};

}  // namespace

TEST_F(InputKeypadTest, OpensOnTheFieldsValueInDisplayUnitsAndSendsOnReturn) {
    // 0.0125 m is 12.5 mm. This call brings a value to the field and is not one of the engine's
    // recorded calls, as the full list at the end shows.
    control->setValueToUniqueInput(kLength, 0.0125);
    const auto keypad = open(kLength);
    EXPECT_EQ(keypad->currentValueString(), "12.5");
    EXPECT_EQ(keypad->unitName(), "mm");
    EXPECT_EQ(keypad->originalValue(), 0.0125);
    EXPECT_FALSE(keypad->edited());
    keypad->button(K::seven)->click();
    // The first digit replaces the opened value: 7, not 12.57.
    EXPECT_EQ(keypad->currentValueString(), "7");
    EXPECT_TRUE(keypad->edited());
    keypad->button(K::returnKey)->click();
    // 7 mm goes out as 0.007 m, written with 17 significant digits. It is the only call, so
    // neither opening nor typing sends anything.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 0.0070000000000000001"});
    EXPECT_FALSE(control->showKeyPadInputId());
}

TEST_F(InputKeypadTest, KeysEditTheValueAsTheEngineAcceptsIt) {
    struct Case {
        const char* name;
        double opened;  // model value of the field
        std::vector<K> keys;
        const char* shown;
        bool edited;
    };
    // The opened value counts as empty for the first key, except that a separator continues it:
    // 0.012 opens as "12" and becomes "12.", while plusminus on "12.5" gives "-0". A refused key
    // is no edit, so a second separator leaves edited false. In the two-digit case the text runs
    // "1", "1.", "1.2", "1.23", the 4 is refused, and the sign makes it "-1.23". Deleting the 5 of
    // "-5" takes the minus with it.
    const Case cases[] = {
        {"separator continues the opened value", 0.012, {K::decimalSeparator}, "12.", true},
        {"then a digit", 0.012, {K::decimalSeparator, K::five}, "12.5", true},
        {"a second separator does nothing", 0.0125, {K::decimalSeparator}, "12.5", false},
        {"sign of an empty value", 0.0125, {K::plusminus}, "-0", true},
        {"a digit after minus zero", 0.0125, {K::plusminus, K::five}, "-5", true},
        {"sign back", 0.0125, {K::plusminus, K::five, K::plusminus}, "5", true},
        {"two fraction digits at most", 0.0125, {K::one, K::decimalSeparator, K::two, K::three, K::four, K::plusminus}, "-1.23", true},
        {"delete the last of -5", 0.0125, {K::plusminus, K::five, K::deleteKey}, "", true},
        {"delete on empty", 0.0125, {K::deleteKey, K::deleteKey}, "", true},
        {"first delete replaces the opened value", 0.0125, {K::deleteKey}, "", true},
        {"AC empties without editing", 0.0125, {K::allclear}, "", false},
        {"digits append", 0.0125, {K::one, K::zero, K::two}, "102", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->setValueToUniqueInput(kLength, c.opened);
        const auto keypad = open(kLength);
        for (K k : c.keys) keypad->handleKey(k);
        EXPECT_EQ(keypad->currentValueString(), c.shown);
        EXPECT_EQ(keypad->edited(), c.edited);
    }
    // Return with nothing valid sends nothing, and still closes.
    const auto keypad = open(kLength);
    // The field still holds the last case's 0.0125, so AC is needed to leave the keypad with no
    // valid number.
    press(*keypad, {K::allclear});
    engine.clear();
    keypad->handleKey(K::returnKey);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(control->showKeyPadInputId());
}

TEST_F(InputKeypadTest, TypedKeysArriveThroughTheController) {
    control->setValueToUniqueInput(kLength, 0.012);
    const auto keypad = open(kLength);
    // The comma is the separator's key even under the US locale, where the text then shows a
    // point.
    control->handleKeyPress(KeyEquivalent::of(u','));
    EXPECT_EQ(keypad->currentValueString(), "12.");
    // The point and the letter match no key and are dropped, so only the 5 is added to "12.".
    for (QChar c : {u'.', u'a', u'5'}) control->handleKeyPress(KeyEquivalent::of(c));
    EXPECT_EQ(keypad->currentValueString(), "12.5");
    // After an edit the minus changes the sign of the text that is there; it does not start from
    // "-0" as it would on a freshly opened value.
    control->handleKeyPress(KeyEquivalent::of(u'-'));
    EXPECT_EQ(keypad->currentValueString(), "-12.5");
    control->handleKeyPress(KeyEquivalent::of(Special::deleteBackward));
    EXPECT_EQ(keypad->currentValueString(), "-12.");
    EXPECT_TRUE(engine.calls.empty());
    // Escape gives the engine back the value the keypad opened with.
    control->handleKeyPress(KeyEquivalent::of(Special::escape));
    EXPECT_EQ(engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 0.012"});
    EXPECT_FALSE(control->showKeyPadInputId());
}

TEST_F(InputKeypadTest, AKeypadWithoutItsFieldStartsEmptyAndHearsNoKeys) {
    // No field of the panel has the id 42. The keypad falls back to the length type with no unit
    // name, and typed keys do not reach it.
    const auto keypad = open(42);
    EXPECT_EQ(keypad->currentValueString(), "");
    EXPECT_EQ(keypad->formatterType(), zp::FormatterType::Length);
    EXPECT_EQ(keypad->unitName(), "");
    control->handleKeyPress(KeyEquivalent::of(u'3'));
    EXPECT_EQ(keypad->currentValueString(), "");
    keypad->handleKey(K::three);
    keypad->handleKey(K::returnKey);
    // Direct keys still work and are converted as a length: 3 is sent as 0.003 to id 42.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"setValueToUniqueInput 42 0.0030000000000000001"});
}

TEST_F(InputKeypadTest, ScaleAndAngleFieldsShowTheirUnits) {
    // A quarter of pi in radians, shown as 45 degrees.
    control->setValueToUniqueInput(kAngle, 0.7853981633974483);
    auto keypad = open(kAngle);
    EXPECT_EQ(keypad->currentValueString(), "45");
    EXPECT_EQ(keypad->unitName(), QString::fromUtf8("\u00B0"));
    control->setValueToUniqueInput(kScale, 1.5);
    // The scale keypad is made and shown before the assignment destroys the angle keypad, so for a
    // moment both exist.
    keypad = open(kScale);
    EXPECT_EQ(keypad->currentValueString(), "1.5");
    EXPECT_EQ(keypad->unitName(), "x");
}

TEST(KeypadKeys, TableAndCharacterMatching) {
    EXPECT_EQ(keypadKeys().size(), 15u);
    EXPECT_EQ(keypadKeyForCharacter(u'7'), K::seven);
    EXPECT_EQ(keypadKeyForCharacter(u','), K::decimalSeparator);
    EXPECT_EQ(keypadKeyForCharacter(u'.'), std::nullopt);
    EXPECT_EQ(keypadKeyForCharacter(QChar(0x232B)), K::deleteKey);
    EXPECT_EQ(labelText(K::decimalSeparator), ",");
    EXPECT_EQ(labelText(K::returnKey), std::nullopt);
    EXPECT_EQ(symbolName(K::returnKey), "checkmark");
    EXPECT_EQ(keypadKeyInfo(K::zero).xSize, 2);
    // The table stands in the order of the enum, so a key's number is also its index. A new key
    // has to go to the same place in both.
    for (std::size_t i = 0; i < keypadKeys().size(); ++i) EXPECT_EQ(std::size_t(keypadKeys()[i].key), i);
}

TEST(KeypadNumbers, LocaleTextsWithoutGroupingReadBack) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(keypadNumberText(1234.5), "1234.5");  // grouped, the engine would refuse it
    // The sign of a negative zero has to survive, since "-0" is what the keypad shows when the
    // sign is pressed first.
    EXPECT_EQ(keypadNumberText(-0.0), "-0");
    EXPECT_EQ(keypadNumberText(2), "2");
    // Half-typed texts must read as numbers too: a trailing separator is ignored and an empty text
    // is 0.
    EXPECT_EQ(keypadNumber("12."), 12);
    EXPECT_EQ(keypadNumber(""), 0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(keypadNumberText(12.5), "12,5");
    EXPECT_EQ(keypadNumber("12,5"), 12.5);
    // Puts the US locale back for tests that run later in this process. The checks above are
    // EXPECTs, so a failing one still gets here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
