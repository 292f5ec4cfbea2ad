// The menu bar: its menus, entries, dividers and shortcuts; which entries the
// open project, the active tool and a long operation allow; shortcuts that fire
// only when allowed; and what choosing an entry asks of the engine.
#include "app/commands/appcommands.h"
#include "app/services/appfeed.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QColorDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using K = ZPCommandKey;
using Calls = std::vector<std::string>;

// "Title Shortcut" per entry, "---" per divider.
QStringList describe(QMenu* menu) {
    // The texts keep their ampersands, so the lists below also pin down the mnemonics.
    // PortableText spells the keys the same way on each platform and in each language.
    QStringList lines;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            lines << "---";
            continue;
        }
        const QString keys = a->shortcut().toString(QKeySequence::PortableText);
        lines << (keys.isEmpty() ? a->text() : a->text() + " " + keys);
    }
    return lines;
}

// The feed's getting-started video, as a feed with tutorials offers it.
DownloadedAppfeedItem gettingStartedVideo() {
    // The fixture applies this item before it builds the commands, because with an empty feed the
    // Getting Started entry is disabled and carries another title.
    DownloadedAppfeedItem video;
    video.id = "getting-started";
    video.title = "Getting started";
    video.tutorialurl = QUrl("https://video.test/start.mp4");
    video.mode = "default";
    return video;
}

// Builds the commands on a real ZephanControl over an engine that only records its calls as
// strings. What reaches the engine shows in engine.calls; the screenshot request, which is a
// signal of the control, shows in log.
class AppCommandsTest : public ::testing::Test {
protected:
    AppCommandsTest() {
        control.appfeedManager().apply({gettingStartedVideo()});
        auto* centre = new QWidget(&window);
        centre->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(centre);
        commands = new AppCommands(control, *window.menuBar(), window);
        QObject::connect(&control, &ZephanControl::saveScreenshotRequested,
                         [this](QString const& path) { log.push_back("screenshot " + path.toStdString()); });
        // Whatever the set-up asked of the engine must not count in a test's comparison.
        engine.clear();
    }
    // Brings the control into the state of an open project without opening one: the picker goes
    // away and the mode is set. The calls are cleared last, so tests see only what comes after.
    void openProject(int mode = 0) {
        control.setIsProjectPickerPresented(false);
        control.setMode(mode);
        engine.clear();
    }
    // Window shortcuts fire only in the active window, so tests that press keys call this first. A
    // failed assertion here leaves only this helper, not the test that called it.
    void showActive() {
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.centralWidget()->setFocus();
    }
    // The keys go to the central widget, as they would while the user works in the window, and not
    // to the menu bar.
    void press(QKeyCombination keys) { QTest::keyClick(window.centralWidget(), keys.key(), keys.keyboardModifiers()); }

    // The order of these members matters: control refers to engine, and the window's contents
    // refer to control. Destruction runs backwards, so the window goes first and the engine last.
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    QMainWindow window;
    AppCommands* commands = nullptr;
    Calls log;
};

TEST_F(AppCommandsTest, MenusListTheirCommandsInOrder) {
    QStringList titles;
    // Each title in the bar is the text of that menu's own action; the ampersand marks the letter
    // that opens it.
    for (QAction* a : window.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Sketch", "Mo&delling", "&Transform", "&Help"}));

    EXPECT_EQ(describe(commands->fileMenu()),
              (QStringList{"&New Project Ctrl+N", "---", "&Close Project Ctrl+W", "---", "&Import Ctrl+Alt+I",
                           "&Export Ctrl+Alt+E"}));
    EXPECT_EQ(describe(commands->editMenu()), (QStringList{"&Undo Ctrl+Z", "&Redo Ctrl+Shift+Z", "---", "&Appearance Ctrl+A"}));
    EXPECT_EQ(describe(commands->viewMenu()),
              (QStringList{"&Default View Ctrl+1", "Rotate To &Front View Ctrl+2", "Rotate To &Back View Ctrl+3",
                           "Rotate To &Top View Ctrl+4", "Rotate To B&ottom View Ctrl+5", "---",
                           "View &Normal To Sketch Ctrl+S", "---", "&Zoom To Fit Content Ctrl+7",
                           "Show &Colors Ctrl+Shift+C"}));
    EXPECT_EQ(describe(commands->sketchMenu()), (QStringList{"&Line", "&Arc", "&Circle", "&Rectangle", "&Ellipse",
                                                             "Curve &Fit Points", "Curve Control &Points"}));
    EXPECT_EQ(describe(commands->modellingMenu()),
              (QStringList{"Create &Sketch S", "---", "&Extrude E", "&Revolve Ctrl+R", "&Fillet F", "&Chamfer",
                           "&Hollow", "&Taper Face", "&Align", "S&plit Bodies", "&Delete Face", "Con&vert Mesh To Body"}));
    EXPECT_EQ(describe(commands->transformMenu()),
              (QStringList{"&Move M", "&Rotate R", "&Scale U", "M&irror", "Move &Face"}));
    // The Help menu ends with its divider, and keeps it.
    EXPECT_EQ(describe(commands->helpMenu()),
              (QStringList{"&Getting Started with Morvel", "&What's New In Morvel", "---", "Send &Feedback", "---"}));
    // By default QMenu hides a divider at the end of a menu, so the last one shows only with
    // collapsing switched off.
    EXPECT_FALSE(commands->helpMenu()->separatorsCollapsible());

    // Each entry is named for its command and identified by its title.
    CommandEntry* extrude = commands->entry(K::Extrude);
    // Stops the test here, because the lines below would go through a null pointer.
    ASSERT_NE(extrude, nullptr);
    EXPECT_EQ(extrude->objectName(), "Extrude");
    // The identifier is the title without its ampersand: the entry's text is "&Extrude".
    EXPECT_EQ(extrude->property("accessibilityIdentifier").toString(), "Extrude");
    EXPECT_FALSE(extrude->isIconVisibleInMenu());
    // Rows shown by the toolbars and bars only are in no menu.
    for (K key : {K::Confirm, K::SketchTrim, K::ExtrudeAuto, K::BodyBoolean, K::VideoTutorial, K::SketchExit,
                  K::SketchNormalSketch})
        EXPECT_EQ(commands->entry(key), nullptr) << commandKeyName(key).toStdString();
}

TEST_F(AppCommandsTest, EntriesNeedAnOpenProjectTheSketchToolOrNothing) {
    // Works only for keys that have a menu entry, since entry() returns null for the others, as
    // the test above shows.
    auto enabled = [&](K key) { return commands->entry(key)->isEnabled(); };
    const K needProject[] = {K::ViewDefault, K::ViewNormalToSketch, K::ViewZoomToFit, K::Extrude, K::Sketch,
                             K::TransformMove, K::MoveFace, K::Undo, K::Redo, K::Appearance, K::CloseProject,
                             K::Export};
    // These need no project, but that is not the whole rule: New Project and Import are still
    // switched off by a long operation, as checked further down.
    const K always[] = {K::NewProject, K::Import, K::GettingStarted, K::WhatIsNew, K::Feedback};

    // The browser is shown.
    for (K key : needProject) EXPECT_FALSE(enabled(key)) << commandKeyName(key).toStdString();
    for (K key : always) EXPECT_TRUE(enabled(key)) << commandKeyName(key).toStdString();
    // Show Colors has no command key in this test and is reached through its own accessor, so it
    // is checked apart from the two lists.
    EXPECT_TRUE(commands->showColorsAction()->isEnabled());
    EXPECT_FALSE(commands->modellingMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(commands->transformMenu()->menuAction()->isEnabled());
    // The sketch entries are in neither list, because an open project is not enough for them.
    EXPECT_FALSE(enabled(K::SketchSegment));

    openProject();
    for (K key : needProject) EXPECT_TRUE(enabled(key)) << commandKeyName(key).toStdString();
    EXPECT_TRUE(commands->modellingMenu()->menuAction()->isEnabled());
    // The Sketch menu only in the sketch tool.
    EXPECT_FALSE(commands->sketchMenu()->menuAction()->isEnabled());
    // The menu's title and its entries are separate actions with their own enabled state, so both
    // are checked.
    for (auto* e : commands->sketchMenu()->actions()) EXPECT_FALSE(e->isEnabled()) << e->text().toStdString();
    // Mode 1 is the sketch tool. The entries must follow the change at once, without the menu
    // being opened.
    control.setMode(1);
    EXPECT_TRUE(commands->sketchMenu()->menuAction()->isEnabled());
    for (auto* e : commands->sketchMenu()->actions()) EXPECT_TRUE(e->isEnabled()) << e->text().toStdString();
    // Another tool, here the one Extrude switches to, turns the sketch entries off again although
    // the project stays open.
    control.setMode(2);
    EXPECT_FALSE(enabled(K::SketchCircle));

    // While a long operation runs, only the Help entries and the colour panel stay.
    control.setMode(1);
    // The sketch tool was set just before, so SketchSegment would be enabled if it were not for
    // the long operation.
    control.setLongOperationRunning(true);
    for (K key : needProject) EXPECT_FALSE(enabled(key)) << commandKeyName(key).toStdString();
    for (K key : {K::NewProject, K::Import, K::SketchSegment}) EXPECT_FALSE(enabled(key));
    for (K key : {K::GettingStarted, K::WhatIsNew, K::Feedback}) EXPECT_TRUE(enabled(key));
    EXPECT_TRUE(commands->showColorsAction()->isEnabled());
    control.setLongOperationRunning(false);
    // The entries come back by themselves: neither the mode nor the project is set again after the
    // operation ends.
    EXPECT_TRUE(enabled(K::SketchSegment));
    EXPECT_TRUE(enabled(K::Export));
}

TEST_F(AppCommandsTest, ShortcutsFireOnlyWhileTheirEntryIsEnabled) {
    showActive();
    engine.newProjectPath = "";  // the new project fails at once: no opening starts
    // The browser is shown: nothing that needs a project happens.
    for (QKeyCombination keys : {Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::ALT | Qt::Key_E, QKeyCombination(Qt::Key_E),
                                 QKeyCombination(Qt::Key_M), Qt::CTRL | Qt::Key_1, Qt::CTRL | Qt::Key_Z})
        press(keys);
    EXPECT_TRUE(engine.calls.empty());
    // Export shows its sheet through the control, so an empty list of engine calls alone would not
    // prove that its shortcut stayed silent.
    EXPECT_FALSE(control.isPresentingExporting());
    EXPECT_TRUE(log.empty());
    // Import works from the browser too, unlike the shortcuts pressed above.
    press(Qt::CTRL | Qt::ALT | Qt::Key_I);
    EXPECT_TRUE(control.isPresentingImporting());
    press(Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(engine.calls, Calls{"createNewProject "});
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ASSERT_NE(commands->colorPanel(), nullptr);
    EXPECT_TRUE(commands->colorPanel()->isVisible());
    commands->colorPanel()->hide();

    openProject();
    // The colour panel is a window of its own and may have taken the activation and the focus,
    // without which the next shortcuts would not fire.
    QApplication::setActiveWindow(&window);
    window.centralWidget()->setFocus();
    // The same letter with and without Ctrl must stay apart: R alone chooses Rotate with mode 6,
    // Ctrl+R chooses Revolve with mode 4.
    const std::pair<QKeyCombination, Calls> cases[] = {
        {QKeyCombination(Qt::Key_E), {"setInputModeAndSubMode 2 17"}},
        {QKeyCombination(Qt::Key_R), {"setInputModeAndSubMode 6 23"}},
        {Qt::CTRL | Qt::Key_R, {"setInputModeAndSubMode 4 17"}},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {"redo"}},
        {Qt::CTRL | Qt::Key_7, {"zoomToFit"}},
        {Qt::CTRL | Qt::Key_S, {"setViewNormalToSketch"}},
    };
    for (auto const& [keys, calls] : cases) {
        // The whole list is compared, so the calls of the previous key must not remain in it.
        engine.clear();
        press(keys);
        EXPECT_EQ(engine.calls, calls) << QKeySequence(keys).toString().toStdString();
    }
    // The same keys did nothing while the browser was shown.
    press(Qt::CTRL | Qt::ALT | Qt::Key_E);
    EXPECT_TRUE(control.isPresentingExporting());
    engine.clear();
    press(Qt::CTRL | Qt::Key_W);
    // This also proves that the first Ctrl+W, pressed in the browser, asked for no screenshot. The
    // order of screenshot and closing is left to the next test.
    EXPECT_EQ(log, Calls{"screenshot /tmp/project/thumbnail.png"});
    EXPECT_EQ(engine.calls, Calls{"closeProject"});
    EXPECT_TRUE(control.isProjectPickerPresented());
}

TEST_F(AppCommandsTest, ChoosingAnEntrySwitchesDirectlyAndNeverBackOff) {
    struct Case {
        K key;
        int mode, subMode;  // current before choosing
        Calls calls;
    };
    // Each row gives the state before the choice and the exact calls after it. Extrude with mode 2
    // and sub-mode 17 already current sends the same call again instead of leaving the tool.
    // SketchCircle, chosen in mode 1, sends only its sub-mode 3.
    const Case cases[] = {
        // One call, also when the tool already runs.
        {K::Extrude, 0, 14, {"setInputModeAndSubMode 2 17"}},
        {K::Extrude, 2, 17, {"setInputModeAndSubMode 2 17"}},
        // A mode alone comes with the default sub-mode, also when current.
        {K::Hollow, 7, 14, {"setInputModeAndSubMode 7 14"}},
        {K::MoveFace, 0, 14, {"setInputModeAndSubMode 5 14"}},
        // A sub-mode alone, also when current.
        {K::SketchSegment, 1, 1, {"setSubMode 1"}},
        {K::SketchCircle, 1, 14, {"setSubMode 3"}},
        {K::TransformUniformScale, 0, 14, {"setInputModeAndSubMode 6 26"}},
        // Actions.
        {K::Undo, 2, 17, {"undo"}},
        {K::ViewZoomToFit, 0, 14, {"zoomToFit"}},
    };
    for (auto const& c : cases) {
        openProject(c.mode);
        // Set after openProject has cleared the calls, so the comparison would also show a call to
        // the engine made by this line.
        control.setSubMode(c.subMode);
        // Qt ignores a trigger on a disabled action, so each row starts in a mode that allows its
        // entry; the sketch rows therefore start in mode 1.
        commands->entry(c.key)->trigger();
        EXPECT_EQ(engine.calls, c.calls) << commandKeyName(c.key).toStdString();
    }
    // Close Project: the thumbnail, then the engine closes, then the browser.
    openProject();
    // Connected only after openProject, which changes the picker itself and would otherwise add a
    // line. The number of calls is taken when the signal arrives, so 1 means that the engine had
    // already been told to close.
    QObject::connect(&control, &ZephanControl::isProjectPickerPresentedChanged, [this] {
        log.push_back("browser after " + std::to_string(engine.calls.size()) + " engine calls");
    });
    commands->entry(K::CloseProject)->trigger();
    EXPECT_EQ(log, (Calls{"screenshot /tmp/project/thumbnail.png", "browser after 1 engine calls"}));
    EXPECT_EQ(engine.calls, Calls{"closeProject"});
}

TEST_F(AppCommandsTest, AnEntrysOwnActionReplacesTheRowsAction) {
    int ran = 0;
    // No project is open here, yet the trigger works: an entry made on its own starts enabled. It
    // lives on the stack with the window as parent, which is fine because it is destroyed first
    // and takes itself off the window.
    CommandEntry own(K::Undo, control, &window, [&] { ++ran; });
    own.trigger();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(engine.calls.empty());
    // A tool switch is never replaced.
    CommandEntry tool(K::Hollow, control, &window, [&] { ++ran; });
    tool.trigger();
    // The count stays at 1, so the function passed for Hollow was not run, and the row's own
    // switch went to the engine.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(engine.calls, Calls{"setInputModeAndSubMode 7 14"});
}

TEST_F(AppCommandsTest, ShowColorsBringsUpOneSharedPanel) {
    commands->showColorsAction()->trigger();
    QColorDialog* panel = commands->colorPanel();
    ASSERT_NE(panel, nullptr);
    // The main window is not shown in this test; a dialog is a window of its own and can be
    // visible without it.
    EXPECT_TRUE(panel->isVisible());
    // A modal panel would block the main window for as long as it is open.
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(panel->testOption(QColorDialog::DontUseNativeDialog));
    // Without OK and Cancel there is nothing to confirm, and the panel stays until it is closed.
    EXPECT_TRUE(panel->testOption(QColorDialog::NoButtons));
    // Hiding must not destroy the panel: the second trigger has to show the same object, and the
    // count at the end proves that no other was made under the window.
    panel->hide();
    commands->showColorsAction()->trigger();
    EXPECT_EQ(commands->colorPanel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window.findChildren<QColorDialog*>().size(), 1);
}

TEST_F(AppCommandsTest, WithoutAFeedGettingStartedSaysThereIsNoTutorial) {
    CommandEntry* gettingStarted = commands->entry(K::GettingStarted);
    // The feed empties after the commands were built, so the entry has to follow later changes and
    // not just the feed it started with.
    control.appfeedManager().apply({});
    EXPECT_FALSE(gettingStarted->isEnabled());
    EXPECT_EQ(gettingStarted->text(), "&Getting Started with Morvel (no tutorial available)");
    // Triggered in code although it is disabled, to show that no other way leads to the sheet
    // either.
    gettingStarted->trigger();
    EXPECT_FALSE(control.isPresentingVideoTutorials()) << "no empty video sheet";

    // The same entry recovers in place: both its state and its plain title return once the feed
    // has a tutorial again.
    control.appfeedManager().apply({gettingStartedVideo()});
    EXPECT_TRUE(gettingStarted->isEnabled());
    EXPECT_EQ(gettingStarted->text(), "&Getting Started with Morvel");
}

}  // namespace
