// Steps the modelling walks through the window share: a row of one of the window
// toolbar's menus, and a rectangle drawn in the sketch with its sides typed.
#pragma once

#include "app/toolbar/dropdownmenu.h"
#include "tests/support/windowroad.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zp::test {

inline ::testing::AssertionResult chooseFromMenu(QWidget& window, QString const& menuName, ZPCommandKey key) {
    auto* menu = window.findChild<zpDropDownMenuCommand*>(menuName);
    if (!menu) return ::testing::AssertionFailure() << "no menu " << menuName.toStdString();
    menu->click();
    if (!waitFor([&] { return menu->popover() && menu->popover()->isVisible(); }))
        return ::testing::AssertionFailure() << "the menu " << menuName.toStdString() << " did not open";
    auto* row = menu->popover()->findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
    if (!row) return ::testing::AssertionFailure() << "no row " << ZPCommand::command(key).tooltip.toStdString();
    row->click();
    spin(200);
    return ::testing::AssertionSuccess();
}

// From corner to opposite in the open sketch, its sides typed as `width` Tab `height`.
inline ::testing::AssertionResult drawTypedRectangle(ZephanControl& control, QWidget& window, QWidget* view,
                                                     QPoint corner, QPoint opposite, QString const& width,
                                                     QString const& height) {
    if (!clickCommandButton(window, ZPCommandKey::SketchRectangle))
        return ::testing::AssertionFailure() << "no rectangle button";
    if (!waitFor([&] { return control.subMode() == 4; }))
        return ::testing::AssertionFailure() << "the rectangle tool did not start";
    clickAt(view, corner);
    if (!moveUntil(view, opposite, [&] { return control.inputPanelDefinition()->fields().size() == 2; }))
        return ::testing::AssertionFailure() << "the rectangle's fields did not show";
    ZPInputField* field = typeInView(view, window, width);
    if (!field) return ::testing::AssertionFailure() << "typing in the view opened no value field";
    QTest::keyClick(field, Qt::Key_Tab);
    if (!waitFor([&] { return (field = openValueField(window)) != nullptr; }))
        return ::testing::AssertionFailure() << "Tab opened no second field";
    QTest::keyClicks(field, height);
    // The last size's Return draws it: a click now would start the next rectangle.
    QTest::keyClick(field, Qt::Key_Return);
    if (!waitFor([] { return documentCounts().curves == 4u; }))
        return ::testing::AssertionFailure() << "the rectangle was not drawn";
    return ::testing::AssertionSuccess();
}

}  // namespace zp::test
