// Return and Enter on the button the keyboard is on, in a plain window and in a dialog
// whose buttons are no default, and never on what is not a button or is a choice.
#include "app/projects/dialogfooter.h"
#include "app/shell/returnpressesbutton.h"
#include "tests/support/activation.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

constexpr Press kPresses[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};

TEST(ReturnPressesButton, ReturnAndEnterPressTheFocusedButtonOfAPlainWindow) {
    ReturnPressesButton presses;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Add sample project"));
    auto* tool = new QToolButton;
    tool->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit;
    for (QWidget* widget : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool), static_cast<QWidget*>(field)})
        column->addWidget(widget);
    window.show();
    ASSERT_TRUE(zp::test::activateUntilActive(&window));
    QSignalSpy pushed(push, &QPushButton::clicked), tooled(tool, &QToolButton::clicked);

    for (Press press : kPresses) {
        push->setFocus();
        QTest::keyClick(push, press.key, press.modifiers);
        tool->setFocus();
        QTest::keyClick(tool, press.key, press.modifiers);
    }
    EXPECT_EQ(pushed.count(), 2);
    EXPECT_EQ(tooled.count(), 2);

    // With a modifier, held down, or in a text field beside them, the key presses nothing.
    push->setFocus();
    QTest::keyClick(push, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyPress(push, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(push, &repeat);
    QTest::keyRelease(push, Qt::Key_Return, Qt::NoModifier);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pushed.count(), 3) << "only the first press of a held key";
    EXPECT_EQ(tooled.count(), 2);
}

TEST(ReturnPressesButton, InADialogReturnPressesTheFocusedFooterButtonElseTheDefaultAction) {
    ReturnPressesButton presses;
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(&dialog);
    auto* choice = new QCheckBox(QStringLiteral("Binary"), &dialog);
    column->addWidget(field);
    column->addWidget(choice);
    const DialogFooter footer = addDialogFooter(*column, dialog, QStringLiteral("Export"));
    dialog.show();
    ASSERT_TRUE(zp::test::activateUntilActive(&dialog));
    QSignalSpy exported(footer.action, &QPushButton::clicked), cancelled(footer.cancel, &QPushButton::clicked);

    footer.action->setFocus();
    QTest::keyClick(footer.action, Qt::Key_Return);
    EXPECT_EQ(exported.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    footer.cancel->setFocus();
    QTest::keyClick(footer.cancel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(exported.count(), 1);

    // A field or a choice leaves Return to the dialog, which presses the action drawn as its default.
    EXPECT_TRUE(footer.action->isDefault());
    EXPECT_FALSE(footer.cancel->isDefault());
    for (QWidget* other : {static_cast<QWidget*>(field), static_cast<QWidget*>(choice)}) {
        dialog.show();
        ASSERT_TRUE(zp::test::activateUntilActive(&dialog));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Return);
        EXPECT_EQ(exported.count(), other == field ? 2 : 3) << other->metaObject()->className();
    }
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(choice->isChecked());
    // Cancel under the keyboard does not take the default's place.
    footer.cancel->setFocus();
    EXPECT_TRUE(footer.action->isDefault());
}

}  // namespace
