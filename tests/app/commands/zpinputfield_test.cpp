/*
 * Drives a value field with key events and checks what reaches the engine, using a real controller
 * over an engine that records its calls as text. A test opens the keypad for one input of the
 * panel, types or forwards keys, and then reads the recorded calls together with the controller's
 * keypad id. Accepted text is evaluated, converted to metres or radians and sent, and the keypad
 * closes; refused text stays with a mark and a reason. The recording runs across a whole test, so
 * it is cleared wherever earlier calls would blur the count.
 */
#include "app/commands/zpinputfield.h"
#include "tests/app/commands/valueentryfixture.h"

#include <QKeyEvent>
#include <QSignalSpy>

using namespace valueentry::test;
using Special = KeyEquivalent::Special;

namespace {

class ZPInputFieldTest : public ValueEntryFixture {
protected:
    // The controller is told which keypad is open before the field is built from that input's
    // definition, so the id has to exist in the current panel. The caller owns the field; as a
    // local it is destroyed before the fixture's window, which is its parent.
    std::unique_ptr<ZPInputField> open(int64_t id) {
        control->setShowKeyPadInputId(id);
        auto field = std::make_unique<ZPInputField>(engine, *control, control->inputPanelDefinition()->field(id), &window);
        field->show();
        field->takeFocus();
        return field;
    }
};

}  // namespace

TEST_F(ZPInputFieldTest, OpensWithTheFormattedValueWhollySelected) {
    // The value is in metres: 0.0125 shows as 12.50 mm, with two decimals. It is set before
    // opening, since the field takes its text when it opens.
    control->setValueToUniqueInput(kLength, 0.0125);
    const auto field = open(kLength);
    EXPECT_EQ(field->text(), "12.50 mm");
    EXPECT_EQ(field->selectedText(), "12.50 mm");
    EXPECT_TRUE(field->hasFocus());
    // Typing replaces the selection.
    QTest::keyClicks(field.get(), "3");
    EXPECT_EQ(field->text(), "3");
}

TEST_F(ZPInputFieldTest, ReturnSendsValidValuesInModelUnitsAndClosesTheKeypad) {
    struct Case {
        const char* typed;
        int64_t id;
        zp::UnitLength unit;
        std::optional<double> sent;  // none: nothing is sent and the keypad stays open
    };
    // A bare number is read in the current unit: "10+5" in centimetres is 15 cm, so 0.15 is sent.
    // A unit that was typed wins over the current one: "2 ft" gives 0.6096 although the unit is
    // the metre. Angles go out in radians, 45° as π/4, and scales unchanged. A unit of the wrong
    // kind, or one the field doesn't take such as km, is refused like text that can't be
    // evaluated.
    const Case cases[] = {
        {"12,5", kLength, zp::UnitLength::Millimeter, 0.0125},
        {"1 in", kLength, zp::UnitLength::Millimeter, 0.0254},
        {"1\"", kLength, zp::UnitLength::Millimeter, 0.0254},
        {"10+5", kLength, zp::UnitLength::Centimeter, 0.15},
        {"2 ft", kLength, zp::UnitLength::Meter, 0.6096},
        {"45\u00B0", kAngle, zp::UnitLength::Millimeter, 0.7853981633974483},
        {"2", kScale, zp::UnitLength::Millimeter, 2},
        {"45 mm", kAngle, zp::UnitLength::Millimeter, std::nullopt},
        {"2 cm", kScale, zp::UnitLength::Millimeter, std::nullopt},
        {"5 km", kLength, zp::UnitLength::Millimeter, std::nullopt},
        {"abc", kLength, zp::UnitLength::Millimeter, std::nullopt},
        {"1//2", kLength, zp::UnitLength::Millimeter, std::nullopt},
        {"", kLength, zp::UnitLength::Millimeter, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setLengthUnit(c.unit);
        const auto field = open(c.id);
        QSignalSpy back(field.get(), &ZPInputField::focusToView);
        // Cleared after the field has opened, so that only calls caused by Return are counted.
        engine.clear();
        field->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field.get(), Qt::Key_Return);
        if (c.sent) {
            ASSERT_EQ(engine.calls.size(), 1u);
            // A recorded call reads "name id value", separated by spaces.
            const auto call = QString::fromStdString(engine.calls[0]).split(' ');
            EXPECT_EQ(call[0], "setValueToUniqueInput");
            EXPECT_EQ(call[1].toLongLong(), c.id);
            EXPECT_NEAR(call[2].toDouble(), *c.sent, 1e-12);
            EXPECT_FALSE(control->showKeyPadInputId());
            EXPECT_EQ(back.count(), 1);
            EXPECT_FALSE(field->isMarkedInvalid());
        } else {
            // A refusal leaves everything as it was, text, focus and open keypad, so the user can
            // correct the entry in place.
            EXPECT_TRUE(engine.calls.empty());
            EXPECT_EQ(control->showKeyPadInputId(), c.id);
            EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(field->hasFocus());
            EXPECT_EQ(back.count(), 0);
            // Marked, so Return is not silent; the next edit takes the mark away.
            EXPECT_TRUE(field->isMarkedInvalid());
            QTest::keyClicks(field.get(), "1");
            EXPECT_FALSE(field->isMarkedInvalid());
        }
    }
}

// As a Japanese keyboard types them (full-width) and a German one (comma decimals); a
// text still refused says why in the field's tooltip.
TEST_F(ZPInputFieldTest, FullWidthFormsAreTheirASCIIValuesAndARefusalSaysWhy) {
    struct Case {
        const char* typed;
        int64_t id;
        std::optional<double> sent;  // none: refused
    };
    // Full-width digits, comma, full stop, minus and unit letters are read as their ASCII forms
    // before the usual rules apply. "１２，５" is therefore 12.5 mm and gives 0.0125, while "１０ｋｍ" is
    // refused just as "5 km" is.
    const Case cases[] = {
        {"１０", kLength, 0.01},
        {"１２，５", kLength, 0.0125},
        {"１２．５ｍｍ", kLength, 0.0125},
        {"－２", kLength, -0.002},
        {"12,5", kLength, 0.0125},
        {"４５°", kAngle, 0.7853981633974483},
        {"２", kScale, 2},
        {"１０ｋｍ", kLength, std::nullopt},
        {"４５ｍｍ", kAngle, std::nullopt},
        {"２ｃｍ", kScale, std::nullopt},
    };
    setLengthUnit(zp::UnitLength::Millimeter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto field = open(c.id);
        engine.clear();
        field->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field.get(), Qt::Key_Return);
        if (c.sent) {
            ASSERT_EQ(engine.calls.size(), 1u);
            EXPECT_NEAR(QString::fromStdString(engine.calls[0]).split(' ')[2].toDouble(), *c.sent, 1e-12);
            EXPECT_TRUE(field->toolTip().isEmpty());
        } else {
            EXPECT_TRUE(engine.calls.empty());
            EXPECT_TRUE(field->isMarkedInvalid());
            // The reason depends on the kind of field, so it is looked up with the field's own
            // formatter type.
            EXPECT_EQ(field->toolTip(), refusedValueReason(zp::FormatterType(field->inputTextField()->formatterType())));
            EXPECT_FALSE(field->toolTip().isEmpty());
            QTest::keyClicks(field.get(), "1");
            EXPECT_TRUE(field->toolTip().isEmpty()) << "the reason goes with the mark";
        }
    }
    // A full-width digit typed in the view opens the focused field's keypad as an ASCII one does.
    control->setShowKeyPadInputId(std::nullopt);
    // The input has the panel's focus but no keypad is open, the state in which a digit typed in
    // the view opens one.
    control->setFocusToUniqueInput(kLength);
    // The key code is 0 and only the text carries the digit, so the conversion has to work from
    // the text.
    QKeyEvent digit(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("７"));
    const KeyEquivalent key = KeyEquivalent::fromKeyEvent(digit);
    EXPECT_TRUE(key.isDigit());
    EXPECT_EQ(key.character, u'7');
    EXPECT_TRUE(control->handleKeyPress(key));
    EXPECT_EQ(control->showKeyPadInputId(), kLength);
}

// A size without a sign: the field keeps a value below zero, says why and sends nothing;
// a field that takes signs sends the same text.
TEST_F(ZPInputFieldTest, AFieldWithoutASignRefusesAMinusAndSaysSo) {
    // Replaces the fixture's panel. Input 7 leaves out "negativeAllowed" and accepts signs, so the
    // setting has to be turned off explicitly.
    control->showInputPanel(R"({"fields":[{"formatterType":1,"label":"Size","uniqueInputID":5,)"
                            R"("negativeAllowed":false},{"formatterType":1,"label":"Distance","uniqueInputID":7}],)"
                            R"("uniqueID":6})");
    setLengthUnit(zp::UnitLength::Millimeter);
    struct Case {
        int64_t id;
        const char* typed;
        std::optional<double> sent;  // none: refused
    };
    // The rule looks at the result and not at the minus character: "(1-3)" evaluates to -2 and is
    // refused. Zero is the lowest value the unsigned field sends.
    const Case cases[] = {
        {5, "-2", std::nullopt}, {5, "(1-3)", std::nullopt}, {5, "2", 0.002}, {5, "0", 0.0}, {7, "-2", -0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in field " + std::to_string(c.id));
        const auto field = open(c.id);
        engine.clear();
        field->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(field.get(), Qt::Key_Return);
        if (c.sent) {
            ASSERT_EQ(engine.calls.size(), 1u);
            EXPECT_NEAR(QString::fromStdString(engine.calls[0]).split(' ')[2].toDouble(), *c.sent, 1e-12);
            EXPECT_FALSE(control->showKeyPadInputId());
        } else {
            EXPECT_TRUE(engine.calls.empty());
            EXPECT_EQ(control->showKeyPadInputId(), c.id) << "the keypad stays open";
            EXPECT_TRUE(field->isMarkedInvalid());
            EXPECT_EQ(field->toolTip(), QStringLiteral("Negative values are not allowed"));
        }
    }
}

TEST_F(ZPInputFieldTest, EscapeClosesWithoutSendingAndTabsMoveAlongThePanel) {
    control->setFocusToUniqueInput(kLength);
    auto field = open(kLength);
    QSignalSpy back(field.get(), &ZPInputField::focusToView);
    QTest::keyClick(field.get(), Qt::Key_Tab);
    EXPECT_EQ(control->showKeyPadInputId(), kAngle);
    EXPECT_EQ(control->focusedInputTextfield(), kAngle);
    // The same widget, built for the length, gets every key here. Backtab leads from the angle
    // back to the length, so the step is taken from the controller's current input; counted from
    // the widget's own input it would have wrapped to the scale.
    QTest::keyClick(field.get(), Qt::Key_Backtab);
    EXPECT_EQ(control->showKeyPadInputId(), kLength);
    QTest::keyClick(field.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(control->showKeyPadInputId(), kScale);  // wraps to the last field
    QTest::keyClick(field.get(), Qt::Key_Escape);
    EXPECT_FALSE(control->showKeyPadInputId());
    // Three moves and the Escape, each of which hands the focus back to the view once.
    EXPECT_EQ(back.count(), 4);
    // Tab sends typed text, but nothing was typed here, so the moves leave no call either.
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(ZPInputFieldTest, TabSendsWhatWasTypedBeforeMoving) {
    control->setFocusToUniqueInput(kLength);
    auto field = open(kLength);
    QTest::keyClicks(field.get(), "60");
    QTest::keyClick(field.get(), Qt::Key_Tab);
    // 60 mm is 0.06 m; the recorder writes doubles with 17 significant digits, hence the long
    // form.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 0.059999999999999998"});
    EXPECT_EQ(control->showKeyPadInputId(), kAngle);
    // Invalid text is dropped, and the field moves all the same.
    field = open(kAngle);
    engine.clear();
    QTest::keyClicks(field.get(), "4 mm");
    QTest::keyClick(field.get(), Qt::Key_Backtab);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(control->showKeyPadInputId(), kLength);
}

TEST_F(ZPInputFieldTest, ForwardedKeysReplaceTheTextAndKeepWhatWasTypedAfterThem) {
    auto field = open(kLength);
    // A key forwarded by the controller replaces whatever the field held that wasn't typed into
    // it, including an earlier forwarded key, which is why "2" follows "1" below and not "12".
    control->keyPressed(KeyEquivalent::of(u'1'));
    EXPECT_EQ(field->text(), "1");
    EXPECT_EQ(field->cursorPosition(), 1);
    // With no selection left, the next key typed into the field is added after the digit and
    // doesn't overwrite it.
    EXPECT_FALSE(field->hasSelectedText());
    control->keyPressed(KeyEquivalent::of(u'2'));
    EXPECT_EQ(field->text(), "2");

    // A fast typist's next digit reached the field before the one that opened it.
    field = open(kLength);
    QTest::keyClicks(field.get(), "0");
    // The 0 was typed into the field itself, so the late 1 goes in front of it: "10", not "1" or
    // "01".
    control->keyPressed(KeyEquivalent::of(u'1'));
    EXPECT_EQ(field->text(), "10");
    // A forwarded Return acts like one typed in the field: 10 mm is sent as 0.01 and the keypad
    // closes.
    control->keyPressed(KeyEquivalent::of(Special::returnKey));
    EXPECT_EQ(engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 0.01"});
    EXPECT_FALSE(control->showKeyPadInputId());
}

TEST_F(ZPInputFieldTest, ANewValueOfTheFieldLeavesTheTypedTextInPlace) {
    auto field = open(kLength);
    QTest::keyClicks(field.get(), "42");
    // A value can change under an open field in two ways, a new value for the input and a whole
    // new panel that contains it. Neither may overwrite what the user is typing.
    control->setValueToUniqueInput(kLength, 0.5);
    control->showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7}],"uniqueID":5})");
    EXPECT_EQ(field->text(), "42");
}
