#include "tests/bridge/control/controlfixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>

using control::test::ControlFixture;
using Special = KeyEquivalent::Special;

namespace {

class KeyRoutingTest : public ControlFixture {};

}  // namespace

TEST_F(KeyRoutingTest, SpecialKeysReachTheToolWithTheSubMode) {
    control->setSubMode(17);
    struct Case {
        KeyEquivalent key;
        const char* call;
    };
    const Case cases[] = {
        {KeyEquivalent::of(Special::escape), "keyPress 0 17"},
        {KeyEquivalent::of(Special::deleteBackward), "keyPress 1 17"},
        {KeyEquivalent::of(Special::returnKey), "keyPress 2 17"},
        {KeyEquivalent::of(Special::tab), "keyPress 3 17"},
    };
    for (const Case& c : cases) {
        engine.clear();
        EXPECT_TRUE(control->wouldHandleKeyPress(c.key));
        EXPECT_TRUE(control->handleKeyPress(c.key));
        EXPECT_EQ(engine.calls, (std::vector<std::string>{c.call}));
    }
    // Letters and digits without a focused field are left to the window.
    engine.clear();
    for (QChar c : {u'e', u'S', u'5'}) {
        EXPECT_FALSE(control->wouldHandleKeyPress(KeyEquivalent::of(c)));
        EXPECT_FALSE(control->handleKeyPress(KeyEquivalent::of(c)));
    }
    control->setFocusToUniqueInput(0);
    EXPECT_FALSE(control->handleKeyPress(KeyEquivalent::of(u'5')));
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(control->showKeyPadInputId());
}

TEST_F(KeyRoutingTest, QtKeysMapToTheirEquivalents) {
    struct Case {
        int key;
        QString text;
        KeyEquivalent expected;
    };
    const Case cases[] = {
        {Qt::Key_Escape, "\x1b", KeyEquivalent::of(Special::escape)},
        {Qt::Key_Backspace, "\b", KeyEquivalent::of(Special::deleteBackward)},
        {Qt::Key_Delete, "\x7f", KeyEquivalent::of(Special::deleteBackward)},
        {Qt::Key_Return, "\r", KeyEquivalent::of(Special::returnKey)},
        {Qt::Key_Enter, "\r", KeyEquivalent::of(Special::returnKey)},
        {Qt::Key_Tab, "\t", KeyEquivalent::of(Special::tab)},
        {Qt::Key_7, "7", KeyEquivalent::of(u'7')},
        {Qt::Key_E, "e", KeyEquivalent::of(u'e')},
        {Qt::Key_Shift, "", KeyEquivalent::of(QChar())},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(KeyEquivalent::fromKeyEvent(event), c.expected) << c.key;
    }
}

TEST_F(KeyRoutingTest, AnOpenKeypadTakesEveryKeyAndTheEngineGetsNothing) {
    showPanel({7});
    control->showKeypad(7);
    QSignalSpy keys(control.get(), &ZephanControl::keyPressed);
    // Escape last: it closes the keypad.
    for (KeyEquivalent k : {KeyEquivalent::of(Special::returnKey), KeyEquivalent::of(u'x'), KeyEquivalent::of(u'3'),
                            KeyEquivalent::of(Special::escape)}) {
        EXPECT_TRUE(control->wouldHandleKeyPress(k));
        EXPECT_TRUE(control->handleKeyPress(k));
    }
    EXPECT_EQ(keys.count(), 4);
    EXPECT_EQ(keys.at(0).at(0).value<KeyEquivalent>(), KeyEquivalent::of(Special::returnKey));
    EXPECT_TRUE(engine.calls.empty());
}

// The field is made as the keypad opens: the digit reaches it at once, before keys
// typed after it, which go to the field itself.
TEST_F(KeyRoutingTest, ADigitOpensTheFocusedFieldsKeypadAndReachesItAtOnce) {
    showPanel({7, 8});
    control->setFocusToUniqueInput(8);
    QSignalSpy keys(control.get(), &ZephanControl::keyPressed);
    QSignalSpy keypad(control.get(), &ZephanControl::showKeyPadInputIdChanged);
    EXPECT_TRUE(control->wouldHandleKeyPress(KeyEquivalent::of(u'4')));
    EXPECT_EQ(keypad.count(), 0);  // asking changes nothing
    EXPECT_TRUE(control->handleKeyPress(KeyEquivalent::of(u'4')));
    EXPECT_EQ(control->showKeyPadInputId(), 8);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).value<KeyEquivalent>(), KeyEquivalent::of(u'4'));
    QCoreApplication::processEvents();
    EXPECT_EQ(keys.count(), 1);
    EXPECT_TRUE(engine.calls.empty());
}

// A keypad opens only for a field the panel shows, and goes when the panel stops
// showing it; Escape closes it even when no field hears the key.
TEST_F(KeyRoutingTest, NoKeypadOpensOrStaysWithoutItsField) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a digit with a focused field the panel no longer shows",
         [&] {
             showPanel({31, 32});
             control->setFocusToUniqueInput(31);
             showPanel({});
             EXPECT_FALSE(control->wouldHandleKeyPress(KeyEquivalent::of(u'4')));
             EXPECT_FALSE(control->handleKeyPress(KeyEquivalent::of(u'4')));
         }},
        {"the engine asking for the keypad of a field the panel does not show",
         [&] {
             showPanel({31});
             control->showKeypad(33);
         }},
        {"a new panel without the open keypad's field",
         [&] {
             showPanel({33});
             control->showKeypad(33);
             EXPECT_EQ(control->showKeyPadInputId(), 33);
             showPanel({});
         }},
        {"Escape with no field listening",
         [&] {
             showPanel({33});
             control->showKeypad(33);
             EXPECT_TRUE(control->handleKeyPress(KeyEquivalent::of(Special::escape)));
         }},
    };
    for (const Case& c : cases) {
        control->setShowKeyPadInputId(std::nullopt);
        c.act();
        EXPECT_FALSE(control->showKeyPadInputId()) << c.name;
    }
    EXPECT_TRUE(engine.calls.empty());
}

// A value typed in the view may start with its sign, a decimal point or a bracket: that
// key opens the keypad as a digit does and reaches the field first, so -25 stays -25; a
// letter or another sign still opens nothing.
TEST_F(KeyRoutingTest, WhatAValueStartsWithOpensTheFocusedFieldsKeypadAndKeepsItsPlaceBeforeTheDigits) {
    showPanel({7});
    struct Case {
        QChar key;
        bool opens;
    };
    for (const Case& c : {Case{u'-', true}, Case{u'+', true}, Case{u'.', true}, Case{u',', true}, Case{u'(', true},
                          Case{u'x', false}, Case{u')', false}, Case{u'*', false}}) {
        control->setShowKeyPadInputId(std::nullopt);
        control->setFocusToUniqueInput(7);
        QSignalSpy keys(control.get(), &ZephanControl::keyPressed);
        EXPECT_EQ(control->wouldHandleKeyPress(KeyEquivalent::of(c.key)), c.opens) << c.key.toLatin1();
        EXPECT_EQ(control->handleKeyPress(KeyEquivalent::of(c.key)), c.opens) << c.key.toLatin1();
        EXPECT_EQ(control->showKeyPadInputId(), c.opens ? std::optional<int64_t>(7) : std::nullopt)
            << c.key.toLatin1();
        QCoreApplication::processEvents();
        ASSERT_EQ(keys.count(), c.opens ? 1 : 0) << c.key.toLatin1();
        if (c.opens) {
            EXPECT_EQ(keys.at(0).at(0).value<KeyEquivalent>(), KeyEquivalent::of(c.key));
        }
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(KeyRoutingTest, FocusMovesWrapBothWaysAndOpenTheKeypad) {
    showPanel({1, 2, 3});
    control->setFocusToUniqueInput(3);
    control->focusNextInput();
    EXPECT_EQ(control->focusedInputTextfield(), 1);
    EXPECT_EQ(control->showKeyPadInputId(), 1);
    control->focusPreviousInput();
    EXPECT_EQ(control->focusedInputTextfield(), 3);
    control->focusPreviousInput();
    EXPECT_EQ(control->focusedInputTextfield(), 2);
    EXPECT_EQ(control->showKeyPadInputId(), 2);

    // Tab moves on from the field being edited, though the engine moved its focus
    // back to the first field when the typed value reached it.
    control->setFocusToUniqueInput(1);
    control->focusNextInput();
    EXPECT_EQ(control->showKeyPadInputId(), 3);
    control->setFocusToUniqueInput(1);
    control->focusNextInput();
    EXPECT_EQ(control->showKeyPadInputId(), 1) << "the last field wraps to the first";

    // A focused id outside the panel only closes the keypad.
    control->setShowKeyPadInputId(std::nullopt);
    control->setFocusToUniqueInput(42);
    control->focusNextInput();
    EXPECT_FALSE(control->showKeyPadInputId());
    EXPECT_EQ(control->focusedInputTextfield(), 42);
}
