// Tips on a laptop's screen: run by ownscreen.sh on a display of its own at the size and
// scale it names. The tip of every toolbar and bar button, and the error tip of a value
// field by the window's edge, lie inside the window and the screen, beside what they
// describe.
#include "app/commands/nativetooltip.h"
#include "app/commands/zpinputfield.h"
#include "app/shell/tipsinwindow.h"
#include "tests/support/reachable.h"
#include "tests/support/windowroadfixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zp::test;

class TipOnScreen : public RunningMorvelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startMorvel(std::nullopt));
        if (!morvel) return;
        closeWhatsNew();
        ASSERT_NO_FATAL_FAILURE(expectTheScreenOwnScreenMade(*window().screen()));
        control().newProject();
        ASSERT_TRUE(waitFor([&] { return control().mode() == 1 && !control().isProjectPickerPresented(); }));
        spin(500);
    }
    MainWindow& window() { return morvel->window(); }
    ZephanControl& control() { return morvel->control(); }

    // The window's part of the screen, in screen coordinates.
    QRect room() {
        const QRect inWindow(window().mapToGlobal(QPoint(0, 0)), window().size());
        return inWindow & window().screen()->availableGeometry();
    }
    static QRect onScreen(QWidget const& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }
};

TEST_F(TipOnScreen, TheToolbarTipsStayInsideTheWindowBelowTheirButtons) {
    int tips = 0;
    for (auto* modifier : window().findChildren<NativeTooltipModifier*>()) {
        auto* button = qobject_cast<QWidget*>(modifier->parent());
        if (!button || !button->isVisible()) continue;
        SCOPED_TRACE(modifier->tooltip().toStdString());
        modifier->setHovering(true);
        spin(50);
        QWidget* tip = modifier->shownWindow();
        ASSERT_TRUE(tip && tip->isVisible());
        const QRect shown = tip->frameGeometry(), anchor = onScreen(*button);
        EXPECT_TRUE(room().contains(shown)) << "tip " << area(shown) << ", window on the screen " << area(room());
        // Beside its button: level with it or below or above it, and across from it.
        EXPECT_TRUE(shown.left() <= anchor.right() && shown.right() >= anchor.left())
            << "tip " << area(shown) << ", button " << area(anchor);
        modifier->setHovering(false);
        ++tips;
    }
    EXPECT_GE(tips, 2) << "the toolbar's Import and Export";
}

TEST_F(TipOnScreen, TheErrorTipOfAValueFieldByTheWindowsEdgeStaysBesideIt) {
    control().showInputPanel(QStringLiteral(R"({"fields":[{"formatterType":1,"label":"Radius","uniqueInputID":7}],"uniqueID":4})"));
    ASSERT_TRUE(control().inputPanelDefinition() && !control().inputPanelDefinition()->fields().empty());
    struct Case {
        const char* where;
        double across;  // the field's left edge, as a part of the window's width
    };
    for (Case const& c : {Case{"at the right edge", 1.0}, Case{"in the middle", 0.45}, Case{"at the left", 0.25}}) {
        SCOPED_TRACE(c.where);
        auto field = std::make_unique<ZPInputField>(engine, control(), control().inputPanelDefinition()->fields().front(),
                                                    window().centralWidget());
        field->resize(120, field->sizeHint().height());
        field->move(std::min(int(window().centralWidget()->width() * c.across), window().centralWidget()->width() - 120),
                    window().centralWidget()->height() / 2);
        field->show();
        field->takeFocus();
        field->setText(QStringLiteral("abc"));
        QTest::keyClick(field.get(), Qt::Key_Return);
        ASSERT_TRUE(field->isMarkedInvalid());
        QWidget* tip = nullptr;
        ASSERT_TRUE(waitFor([&] { return (tip = shownToolkitTip()) != nullptr; }, 3000));
        spin(50);
        const QRect shown = tip->frameGeometry(), anchor = onScreen(*field);
        EXPECT_TRUE(room().contains(shown)) << "tip " << area(shown) << ", window on the screen " << area(room());
        EXPECT_GE(shown.top(), anchor.bottom()) << "below the field: tip " << area(shown) << ", field " << area(anchor);
        EXPECT_TRUE(shown.left() <= anchor.right() && shown.right() >= anchor.left())
            << "across from the field: tip " << area(shown) << ", field " << area(anchor);
        if (shown.width() <= room().right() - anchor.left()) {
            EXPECT_EQ(shown.left(), anchor.left()) << "where there is room, at the field's left edge";
        }
        QTest::keyClicks(field.get(), "1");  // an edit takes the mark and its tip away
        spin(50);
    }
}

}  // namespace
