// The info bar on the recording engine: which buttons it shows, their texts and
// images, the view menu's rows, and the unit menu's record sent to the engine.
#include "app/commands/gridsizeview.h"
#include "app/commands/infoview.h"
#include "app/commands/nativetooltip.h"
#include "app/shell/assets.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using zp::test::RecordingEngineCalls;

// The window is declared after the engine, control and scheme, so it and its child bar go first
// when a test ends.
struct Bar {
    RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    QWidget window;
    InfoView* bar;

    Bar() {
        // The scheme is fixed to light so that image colours can be compared with the light asset
        // colours, whatever the desktop uses.
        scheme.setOverride(ColorScheme::Light);
        bar = new InfoView(control, scheme, &window);
        window.resize(400, 200);
        window.move(0, 400);  // room above the bar for its menus
        bar->move(100, 120);
        window.show();
        QApplication::processEvents();
        // Making and showing the bar may already call the engine. Dropping those calls lets a test
        // compare the whole call list with what its own clicks caused.
        engine.clear();
    }
    // Gives the object names of the visible buttons in the order of the list below, which the
    // expected lists must follow. isVisible() also needs the window to be shown, which the
    // constructor sees to.
    std::vector<QString> shownButtons() const {
        std::vector<QString> names;
        for (QToolButton* b : {bar->viewNormalButton(), bar->viewMenuButton(), bar->unitButton(),
                               bar->tutorialsButton()})
            if (b->isVisible()) names.push_back(b->objectName());
        return names;
    }
};

// Chooses a row of an open menu as a person does: a click on it.
void chooseRow(QMenu* menu, QString const& text) {
    // The menu has to be open, since the click goes to the row's rectangle in the menu's own
    // coordinates. The text must match exactly; if no row has it, nothing is clicked and the
    // caller's next expectation fails. The loop runs over a copy of the action list, so the menu
    // may close during the click.
    for (QAction* a : menu->actions())
        if (a->text() == text) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

// The colour of an image at a point of its 20-point grid.
QColor imageColour(QToolButton* button, QPoint at) {
    // A device pixel ratio of 1.0 makes one point one pixel, so the grid point can be used as a
    // pixel position. The pixmap is asked for in the normal mode even for a disabled button, so a
    // grey found here is in the image itself and not Qt's disabled look.
    return button->icon().pixmap(QSize(20, 20), 1.0).toImage().pixelColor(at);
}

TEST(InfoView, TheViewNormalButtonComesFirstOnlyWhileASketchIsEdited) {
    Bar b;
    struct Case {
        zp::ZephanId sketch;
        std::vector<QString> buttons;
    };
    const std::vector<QString> three{"viewMenu", "units", "tutorials"};
    const std::vector<QString> four{"viewNormalToSketch", "viewMenu", "units", "tutorials"};
    // The first number of the id decides: {0, 5, 9} counts as no sketch although its other numbers
    // are set. The order of the cases makes the button appear, vanish, stay away and appear again
    // on one bar.
    const Case cases[] = {{{7, 3, 0}, four}, {{0, 0, 0}, three}, {{0, 5, 9}, three}, {{7, 4, 0}, four}};
    for (auto const& c : cases) {
        b.control.setActiveSketch(c.sketch);
        QApplication::processEvents();
        EXPECT_EQ(b.shownButtons(), c.buttons) << int(c.sketch.type) << " " << c.sketch.elementId;
        // The bar is exactly as wide as its visible buttons, three or four times kButtonWidth, so
        // it has to shrink when the sketch is left.
        EXPECT_EQ(b.bar->width(), int(c.buttons.size()) * InfoView::kButtonWidth);
        EXPECT_EQ(b.bar->height(), InfoView::kHeight);
    }
}

TEST(InfoView, ButtonsCarryTheirCommandTexts) {
    Bar b;
    // The tooltip joins the command's text and its shortcut with a space; the next check covers a
    // command that has no shortcut.
    EXPECT_EQ(b.bar->viewNormalTooltip()->tooltip(), "View Normal To Sketch Ctrl+S");
    EXPECT_EQ(b.bar->tutorialsTooltip()->tooltip(), "Tutorials") << "no shortcut, no trailing space";
    EXPECT_EQ(b.bar->tutorialsButton()->accessibleDescription(), "Tutorials");
    // Tooltip and accessible description are separate texts and can differ, as "Change View" and
    // "Set view" do for this button.
    EXPECT_EQ(b.bar->viewMenuTooltip()->tooltip(), "Change View");
    EXPECT_EQ(b.bar->viewMenuButton()->accessibleDescription(), "Set view");
    EXPECT_EQ(b.bar->unitTooltip()->tooltip(), "Units");
    EXPECT_EQ(b.bar->gridSizeView()->accessibleDescription(), "Grid size");
    EXPECT_FALSE(b.bar->viewNormalButton()->icon().isNull());
    EXPECT_FALSE(b.bar->viewMenuButton()->icon().isNull());
}

TEST(InfoView, TheViewNormalButtonTurnsTheViewToTheSketch) {
    Bar b;
    b.control.setActiveSketch({7, 3, 0});
    // The button is hidden until a sketch is active, so the bar gets a turn of the event loop to
    // show and place it before the click.
    QApplication::processEvents();
    QTest::mouseClick(b.bar->viewNormalButton(), Qt::LeftButton);
    // Comparing the whole list also proves that setting the active sketch sent nothing to the
    // engine.
    EXPECT_EQ(b.engine.calls, std::vector<std::string>{"setViewNormalToSketch"});
}

TEST(InfoView, TutorialsAreGreyAndDisabledUntilOneIsOffered) {
    Bar b;
    QToolButton* tutorials = b.bar->tutorialsButton();
    const QPoint screenFill(4, 9);  // inside the screen of the video image, beside the play sign
    const QColor grey = Assets::color(AssetColor::mvlSystemGrey3, ColorScheme::Light);
    const QColor offered = Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor2, ColorScheme::Light);
    EXPECT_FALSE(tutorials->isEnabled());
    EXPECT_EQ(imageColour(tutorials, screenFill), grey);
    // A disabled button must swallow the click, so the control's presenting state stays off.
    QTest::mouseClick(tutorials, Qt::LeftButton);
    EXPECT_FALSE(b.control.isPresentingVideoTutorials());

    b.control.setTutorialVideo(TutorialItemTip{TutorialfeedItem{"Extrude", "", QUrl("https://v/1"), "extrude", std::nullopt}});
    // No events are run after the change, so the button must be enabled and have its new image by
    // the time setTutorialVideo returns.
    EXPECT_TRUE(tutorials->isEnabled());
    EXPECT_EQ(imageColour(tutorials, screenFill), offered);
    QTest::mouseClick(tutorials, Qt::LeftButton);
    EXPECT_TRUE(b.control.isPresentingVideoTutorials());

    // Taking the tutorial away greys the button again even though the click above has just turned
    // the presentation on.
    b.control.setTutorialVideo(std::nullopt);
    EXPECT_FALSE(tutorials->isEnabled());
    EXPECT_EQ(imageColour(tutorials, screenFill), grey);
}

TEST(InfoView, TheViewMenuListsTheViewsAndClosesAfterARow) {
    Bar b;
    QStringList rows;
    // Each row becomes its text and shortcut, and a separator becomes "--", so a single comparison
    // covers texts, shortcuts, order and grouping. toString() gives the portable form, which reads
    // "Ctrl+1" on each platform.
    for (QAction* a : b.bar->viewMenu()->actions())
        rows << (a->isSeparator() ? QStringLiteral("--") : a->text() + " " + a->shortcut().toString());
    EXPECT_EQ(rows, (QStringList{"Default View Ctrl+1", "Rotate To Front View Ctrl+2", "Rotate To Back View Ctrl+3",
                                 "Rotate To Top View Ctrl+4", "Rotate To Bottom View Ctrl+5", "--",
                                 "Zoom To Fit Content Ctrl+7"}));

    // The button's tooltip shows; pressing hides it and opens the menu above the button.
    b.bar->viewMenuTooltip()->setHovering(true);
    QTest::mouseClick(b.bar->viewMenuButton(), Qt::LeftButton);
    EXPECT_FALSE(b.bar->viewMenuTooltip()->isHovering());
    EXPECT_EQ(b.bar->viewMenuTooltip()->shownWindow(), nullptr);
    EXPECT_TRUE(b.bar->showMenuPopover());
    ASSERT_TRUE(b.bar->viewMenu()->isVisible());
    // An open menu is a window of its own with its geometry in screen coordinates, so the button's
    // top left corner is mapped to the screen before the two are compared.
    EXPECT_LE(b.bar->viewMenu()->geometry().bottom(), b.bar->viewMenuButton()->mapToGlobal(QPoint(0, 0)).y());

    chooseRow(b.bar->viewMenu(), "Rotate To Top View");
    QApplication::processEvents();
    EXPECT_TRUE(b.engine.called("setProjectionViewModelMatrix")) << "the view turned";
    // The bar's own flag has to follow when the menu closes by a chosen row; were it left on, the
    // next press of the button would start from the wrong state.
    EXPECT_FALSE(b.bar->showMenuPopover());
    EXPECT_FALSE(b.bar->viewMenu()->isVisible());

    // Zoom to fit reaches the engine; pressing the button twice opens and closes the menu.
    QTest::mouseClick(b.bar->viewMenuButton(), Qt::LeftButton);
    chooseRow(b.bar->viewMenu(), "Zoom To Fit Content");
    EXPECT_EQ(b.engine.callsStartingWith("zoomToFit"), std::vector<std::string>{"zoomToFit"});
    // click() triggers the button directly, so the second call does not depend on how an open
    // popup treats a mouse press outside it.
    b.bar->viewMenuButton()->click();
    EXPECT_TRUE(b.bar->viewMenu()->isVisible());
    b.bar->viewMenuButton()->click();
    EXPECT_FALSE(b.bar->viewMenu()->isVisible());
    EXPECT_FALSE(b.bar->showMenuPopover());
}

TEST(InfoView, AChosenUnitIsSentInTheWholeRecordAndTheMenuStaysOpen) {
    Bar b;
    // These values go straight into the engine's record, without the control or the bar being
    // told. They cover an enum, an integer, a float, a colour and a double, so that a field lost
    // on the way back to the engine shows up below.
    b.engine.currentConfiguration.units = {zp::UnitLength::Millimeter, zp::UnitAngle::Radian};
    b.engine.currentConfiguration.gridMode = 1;
    b.engine.currentConfiguration.lineWidth = 2.5f;
    b.engine.currentConfiguration.bodySelectedColor = {0.1f, 0.2f, 0.3f, 1};
    b.engine.currentConfiguration.maxMeshChordalError = 0.002;
    b.bar->unitButton()->click();
    UnitMenu* menu = b.bar->unitMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(b.bar->showUnitPopover());
    QStringList titles;
    for (UnitMenuRow* row : menu->rows()) titles << row->text();
    EXPECT_EQ(titles, (QStringList{"Millimeter", "Centimeter", "Meter", "Inch", "Foot"}));
    EXPECT_TRUE(menu->row(zp::UnitLength::Millimeter)->isMarked());

    for (int round = 0; round < 2; ++round) {  // the same choice again sends the record again
        QTest::mouseClick(menu->row(zp::UnitLength::Inch), Qt::LeftButton);
        // Exactly one more record per click: one after the first round and two after the second,
        // although the unit is then already Inch.
        EXPECT_EQ(b.engine.callsStartingWith("setConfiguration").size(), std::size_t(round + 1));
        // The recording engine keeps the record it was last sent in the same place the bar reads
        // from. A record built afresh, and not from the one held, would lose the 2.5 and the 0.002
        // here.
        auto const& sent = b.engine.currentConfiguration;
        EXPECT_EQ(sent.units.length, zp::UnitLength::Inch);
        // Everything else as the engine held it, the angle unit included.
        EXPECT_EQ(sent.units.degree, zp::UnitAngle::Radian);
        EXPECT_EQ(sent.gridMode, 1);
        EXPECT_EQ(sent.lineWidth, 2.5f);
        // Exact comparison of floats is right here because the values are only copied, never
        // computed.
        EXPECT_EQ(sent.bodySelectedColor.y, 0.2f);
        EXPECT_EQ(sent.maxMeshChordalError, 0.002);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(menu->row(zp::UnitLength::Inch)->isMarked());
        EXPECT_FALSE(menu->row(zp::UnitLength::Millimeter)->isMarked());
        EXPECT_EQ(b.bar->currentUnit(), zp::UnitLength::Inch);
    }
    menu->hide();  // what a click elsewhere does
    // The flag follows the menu's own hiding, not just a press of the unit button.
    EXPECT_FALSE(b.bar->showUnitPopover());
}

TEST(InfoView, TheUnitMenuMarksTheUnitInForceWhenItOpens) {
    Bar b;
    EXPECT_EQ(b.bar->currentUnit(), zp::UnitLength::Millimeter);
    // An opened project brought its own unit after the bar was made.
    b.engine.currentConfiguration.units.length = zp::UnitLength::Centimeter;
    // The unit was changed in the engine's record alone, with no notice to the bar, so the mark
    // can be right only if the bar reads the record again on opening.
    b.bar->unitButton()->click();
    EXPECT_TRUE(b.bar->unitMenu()->row(zp::UnitLength::Centimeter)->isMarked());
    EXPECT_FALSE(b.bar->unitMenu()->row(zp::UnitLength::Millimeter)->isMarked());
    b.bar->unitButton()->click();
    EXPECT_FALSE(b.bar->unitMenu()->isVisible());
}

TEST(InfoView, TheGridLabelFollowsTheReportsAndShrinksLongSteps) {
    Bar b;
    b.engine.currentConfiguration.units.length = zp::UnitLength::Millimeter;
    // The reported step is shown as it comes, without conversion: 0.5 reads "0.5" under
    // millimetres, and 0.05 below reads "0.05" under inches. Only the unit label depends on the
    // configuration.
    b.control.gridSize(0.5);
    GridSizeView* label = b.bar->gridSizeView();
    EXPECT_EQ(label->stepLabel()->text(), "0.5");
    EXPECT_EQ(label->unitLabel()->text(), "mm");
    // 12 is the full size, which a short text keeps; the long texts below are measured against it.
    EXPECT_EQ(label->stepLabel()->fittedPixelSize(), 12);
    b.engine.currentConfiguration.units.length = zp::UnitLength::Inch;
    b.control.gridSize(0.05);
    EXPECT_EQ(label->stepLabel()->text(), "0.05");
    EXPECT_EQ(label->unitLabel()->text(), "in");

    struct Case {
        const char* text;
        bool shrinks;
    };
    for (Case c : {Case{"1000000", true}, Case{"123456789012.5", true}, Case{"10", false}}) {
        // Setting the text directly goes past the number formatting, so the length of the label is
        // under the test's control.
        b.control.setGridSizeText(c.text);
        const qreal size = label->stepLabel()->fittedPixelSize();
        EXPECT_EQ(size < 12, c.shrinks) << c.text;
        // Shrinking has a floor: even the 14 characters of "123456789012.5" may not go below 12
        // times kMinimumScale.
        EXPECT_GE(size, 12 * ShrinkingLabel::kMinimumScale) << c.text;
        // A smaller font must not change the label's height, or the step and the unit would no
        // longer take equal lines.
        EXPECT_EQ(label->stepLabel()->height(), label->unitLabel()->height()) << "one line each";
    }
}

}  // namespace
