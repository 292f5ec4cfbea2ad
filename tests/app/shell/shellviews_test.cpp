// The window's views on a stub 3D view: overlay places, messages, the back button,
// the title, the busy layer, the theme per scheme and the error alert.
#include "app/commands/appcommands.h"
#include "app/projects/project.h"
#include "app/shell/assets.h"
#include "app/shell/enginesettings.h"
#include "app/shell/longoperationmodal.h"
#include "app/shell/mainwindow.h"
#include "app/shell/morvelapp.h"
#include "app/shell/topmessages.h"
#include "app/toolbar/dropdownmenu.h"
#include "app/toolbar/optiontoggle.h"
#include "app/toolbar/toolbarcontrols.h"
#include "app/view3d/gizmo.h"
#include "app/view3d/viewparameters.h"
#include "tests/support/debuglog.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using zp::test::RecordingEngineCalls;

// Runs the event loop in slices of at most 10 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so one that comes true in the last slice still counts.
// It is asked many times and should change nothing. A condition that is never true turns this into
// a plain pause, as with 50 or 300 ms below.
bool waitUntil(std::function<bool()> done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The order of the members matters: the state and the window hold on to what is declared above
// them, and members are destroyed in reverse, so the window goes while the engine, state and
// scheme still live. The lambdas below capture the address of this object, so it must stay where
// it was built.
struct Shell {
    RecordingEngineCalls engine;
    ZephanControl state{engine};
    ColorSchemeWatcher scheme;
    std::vector<std::string> log;  // engine calls and screenshots in one order
    std::vector<ColorScheme> gizmoLoads;
    QStringList imported;
    std::unique_ptr<MainWindow> window;

    explicit Shell(std::optional<ColorScheme> forced = ColorScheme::Light) {
        // Set before the window exists, so the first theme it sends is the one the test asked for
        // and not the desktop's.
        scheme.setOverride(forced);
        MainViewContainer::Parts parts;
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        parts.loadGizmo = [this](ColorScheme s) { gizmoLoads.push_back(s); };
        parts.importFile = [this](QString const& path, std::function<void()> done) {
            imported << path;
            // The callback may be empty, and calling an empty std::function throws.
            if (done) done();
        };
        window = std::make_unique<MainWindow>(engine, state, scheme, std::move(parts));
        // Connected without a receiver object, so the slot runs directly inside the emit: the file
        // is there when the code asking for the screenshot goes on.
        QObject::connect(&state, &ZephanControl::saveScreenshotRequested, [this](QString const& path) {
            log.push_back("screenshot " + path.toStdString());
            // What the 3D view does inside the send: write the file at once.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("png");
            // Written into the engine's own list, so that a test can compare its place with the
            // engine calls around it, such as closeProject. The log above takes the path instead.
            engine.calls.push_back("screenshot written");
        });
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    MainViewContainer& container() { return *window->container(); }
    // Opens nothing in the engine: the two state changes alone make the window swap the browser
    // for the project. The name goes first, so it is already in force when the project's view
    // appears.
    void openProject(QString name = "Bracket") {
        state.setCurrentProjectName(name);
        state.setIsProjectPickerPresented(false);
        QApplication::processEvents();
    }
    // Valid only after openProject: while the browser shows, mainView() is null and this would
    // dereference it.
    ContentView& content() { return *container().mainView()->content(); }
};

TEST(ShellViews, StartsInTheBrowserAndSendsTheThemeOnce) {
    Shell shell;
    EXPECT_TRUE(shell.container().browser()->isVisible());
    EXPECT_EQ(shell.container().mainView(), nullptr);
    // One configuration and one gizmo load: building the window must not send the theme a second
    // time.
    EXPECT_EQ(shell.engine.callsStartingWith("setConfiguration").size(), 1u);
    EXPECT_EQ(shell.gizmoLoads, std::vector<ColorScheme>{ColorScheme::Light});
    EXPECT_EQ(shell.window->windowTitle(), "Morvel");
}

TEST(ShellViews, ASchemeChangeResendsTheThemeAndRecoloursTheGizmo) {
    Shell shell;
    shell.engine.clear();
    shell.scheme.setOverride(ColorScheme::Dark);
    // The whole list is compared, not just a prefix, so a scheme change that sent anything besides
    // the configuration would fail here.
    EXPECT_EQ(shell.engine.calls, std::vector<std::string>{"setConfiguration"});
    EXPECT_EQ(shell.gizmoLoads.back(), ColorScheme::Dark);
    const auto sent = shell.engine.currentConfiguration;
    const auto expected = makeEngineSettings(ColorScheme::Dark, 1);  // en_US without a stored setting: inches
    EXPECT_EQ(sent.units.length, zp::UnitLength::Inch);
    EXPECT_EQ(sent.bodySelectedColor.x, expected.bodySelectedColor.x);
    shell.scheme.setOverride(ColorScheme::Dark);  // no change, nothing sent
    EXPECT_EQ(shell.engine.calls.size(), 1u);
}

TEST(ShellViews, OpeningShowsTheProjectWithItsTitle) {
    Shell shell;
    shell.openProject("Bracket");
    ASSERT_NE(shell.container().mainView(), nullptr);
    EXPECT_EQ(shell.container().browser(), nullptr) << "the browser goes; a fresh one comes back";
    EXPECT_EQ(shell.container().mainView()->title()->text(), "Bracket");
    // The stub is made without a name, so the name found here was given to it by the window's own
    // code.
    EXPECT_EQ(shell.content().view3d()->objectName(), "MainView");
}

TEST(ShellViews, BackButtonWritesTheThumbnailBeforeClosingAndOnlyOnce) {
    Shell shell;
    QTemporaryDir folder;
    shell.engine.thumbnail = folder.filePath("thumbnail.png").toStdString();
    shell.openProject();
    // Drops the calls made while opening, so the exact list below holds what the click caused.
    shell.engine.clear();
    QToolButton* back = shell.container().mainView()->backButton();
    back->click();
    // Checked straight after the click with no turn of the event loop between: both the picture
    // and the close happen inside the click, the picture first, while the project is still open.
    EXPECT_EQ(shell.engine.calls, (std::vector<std::string>{"screenshot written", "closeProject"}));
    EXPECT_TRUE(shell.state.isProjectPickerPresented());
    EXPECT_TRUE(QFile::exists(folder.filePath("thumbnail.png")));
    // Called directly, past the button. The count stays at two, so the repeat makes neither a
    // second picture nor a second closeProject.
    MainView::closeProject(shell.engine, shell.state);  // a second close does nothing
    EXPECT_EQ(shell.engine.calls.size(), 2u);
    QApplication::processEvents();
    EXPECT_TRUE(shell.container().browser()->isVisible());
}

TEST(ShellViews, AThumbnailPathThatIsNotUtf8IsSkippedButTheProjectCloses) {
    Shell shell;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so this path has no faithful form as a
    // QString.
    shell.engine.thumbnail = "/tmp/\xff\xfe/thumbnail.png";
    shell.openProject();
    shell.engine.clear();
    zp::test::CapturedDiagnostics diagnostics("bridge");
    MainView::closeProject(shell.engine, shell.state);
    EXPECT_NE(diagnostics.text().find("Thumbnail skipped"), std::string::npos);
    // No "screenshot written" comes before the close, so the picture was not even asked for, and
    // the bad path did not keep the project open.
    EXPECT_EQ(shell.engine.calls, std::vector<std::string>{"closeProject"});
}

TEST(ShellViews, TitleRenamesOnReturnOnly) {
    Shell shell;
    shell.openProject("Bracket");
    ToolbarTitle* title = shell.container().mainView()->title();
    title->setFocus();
    title->setText("Bracket v2");
    QTest::keyClick(title, Qt::Key_Return);
    // Return both tells the engine and changes the name in the state, and then hands the keyboard
    // back to the 3D view.
    EXPECT_EQ(shell.engine.callsStartingWith("renameCurrentProject"),
              std::vector<std::string>{"renameCurrentProject Bracket v2"});
    EXPECT_EQ(shell.state.currentProjectName(), "Bracket v2");
    EXPECT_TRUE(shell.content().view3d()->hasFocus());
    // Text left in the title when the focus goes elsewhere is no rename: the count of calls stays
    // at the one from Return.
    title->setText("Typed only");
    title->clearFocus();
    EXPECT_EQ(shell.engine.callsStartingWith("renameCurrentProject").size(), 1u);
}

// A name from an archive may hold controls, which draw as boxes, and an override, which
// turns the rest around: the title shows the name without them, as a tile does.
TEST(ShellViews, TheTitleShowsANameWithoutItsControls) {
    Shell shell;
    // U+0007, U+001B and U+0085 are controls and U+202E is the right-to-left override; those four
    // go. The "[31m" after the escape character is ordinary text and stays, which gives "Bell[31m
    // redgpj.exe".
    shell.openProject(QString("Bell") + QChar(0x07) + QChar(0x1b) + "[31m red" + QChar(0x0085) + QChar(0x202e) +
                      "gpj.exe");
    EXPECT_EQ(shell.container().mainView()->title()->text(), "Bell[31m redgpj.exe");
}

// A blank name is refused and Escape gives the edit up: either way the name in force
// shows again and the keyboard goes back to the view, so the next key is no letter of it.
TEST(ShellViews, TitleKeepsItsNameOnABlankReturnOrEscape) {
    struct Case {
        const char* typed;
        Qt::Key key;
    };
    // Return is tried on an empty text and on one of blanks and a tab, Escape on an empty text and
    // on a usable one. The last shows that Escape drops even a name Return would have taken.
    for (Case const& c : {Case{"", Qt::Key_Return}, Case{"  \t ", Qt::Key_Return}, Case{"", Qt::Key_Escape},
                          Case{"Half typed", Qt::Key_Escape}}) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\" then " + (c.key == Qt::Key_Return ? "Return" : "Escape"));
        // A new window for each case, so the name, the focus and the recorded calls of one cannot
        // make the next one pass.
        Shell shell;
        shell.openProject("Bracket");
        ToolbarTitle* title = shell.container().mainView()->title();
        title->setFocus();
        title->setText(c.typed);
        QTest::keyClick(title, c.key);
        EXPECT_TRUE(shell.engine.callsStartingWith("renameCurrentProject").empty());
        EXPECT_EQ(shell.state.currentProjectName(), "Bracket");
        EXPECT_EQ(title->text(), "Bracket");
        EXPECT_TRUE(shell.content().view3d()->hasFocus());
    }
}

// However the open project was renamed in the title, an export proposes the new name.
TEST(ShellViews, ARenameInTheTitleNamesTheExportedFiles) {
    Shell shell;
    // The project record carries the old name "Untitled" from here on unless the rename reaches
    // what the exports read. That is what the two exports below find out.
    shell.state.setCurrentProject(Project{"/p/P1", "Untitled", "P1", std::nullopt, {}});
    shell.openProject("Untitled");
    ToolbarTitle* title = shell.container().mainView()->title();
    title->setFocus();
    title->setText("Bracket");
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_EQ(shell.state.currentProjectName(), "Bracket");
    const auto step = shell.state.exportStep("/tmp/any.step", zp::ExportOptions::Step{});
    ASSERT_TRUE(step);
    // The proposed name comes from the project and not from the path passed in, which would have
    // given "any".
    EXPECT_EQ(step->defaultFileName, "Bracket");
    const auto stl = shell.state.exportStl("/tmp/any.stl", zp::ExportOptions::STL{});
    ASSERT_TRUE(stl);
    EXPECT_EQ(stl->defaultFileName, "Bracket");
}

TEST(ShellViews, OverlaysFollowTheOrientation) {
    Shell shell;
    shell.openProject();
    ContentView& content = shell.content();
    struct Case {
        int setting;
        bool sideAtLeft;
    };
    // 0 puts the side controls on the left and 1 on the right. 7 is no known setting and falls
    // back to the left.
    for (Case c : {Case{0, true}, Case{1, false}, Case{7, true}}) {
        // The setting is stored outside the window, which reads it again when refreshOrientation
        // is called. It would outlast this test too, hence the remove at the end.
        QSettings().setValue("interfaceOrientation", c.setting);
        content.refreshOrientation();
        const QRect side = content.sideControls()->geometry();
        const QRect info = content.infoBarSlot()->geometry();
        if (c.sideAtLeft) {
            EXPECT_EQ(side.left(), ContentView::kEdgeMargin);
            // QRect::right() and bottom() name the last pixel inside the rectangle, so 1 is added
            // to get the edge. A bar ending at pixel 979 has its edge at 980, which leaves 20 of a
            // width of 1000.
            EXPECT_EQ(info.right() + 1, content.width() - ContentView::kEdgeMargin);
        } else {
            EXPECT_EQ(side.right() + 1, content.width() - ContentView::kEdgeMargin);
            EXPECT_EQ(info.left(), ContentView::kEdgeMargin);
        }
        // One pixel of play, since halving an odd height or an odd column rounds.
        EXPECT_NEAR(side.center().y(), content.height() / 2, 1);
        EXPECT_EQ(info.bottom() + 1, content.height() - ContentView::kEdgeMargin);
    }
    QSettings().remove("interfaceOrientation");
}

TEST(ShellViews, TheAreaTheSideControlsAndTheInfoBarLeaveReachesTheEngineAndTheView) {
    Shell shell;
    shell.openProject();
    ContentView& content = shell.content();
    QSignalSpy areas(&content, &ContentView::safeAreaChanged);
    // The text of the latest insets sent, or an empty string when none were, which matches no
    // expected text and so fails the comparison instead of reading past the list.
    auto lastInsets = [&] {
        const auto sent = shell.engine.callsStartingWith("setViewPortSafeInsets");
        return sent.empty() ? std::string() : sent.back();
    };
    // Builds the text the recording engine is expected to hold, in the order left, top, right,
    // bottom. The numbers pass through float and std::to_string, so 60 reads "60.000000"; the
    // comparison is of text, so the format must match exactly.
    auto insets = [](int left, int top, int right, int bottom) {
        return "setViewPortSafeInsets " + std::to_string(float(left)) + " " + std::to_string(float(top)) + " " +
               std::to_string(float(right)) + " " + std::to_string(float(bottom));
    };
    ViewParameters parameters(shell.engine);
    const Gizmo gizmo(parameters, nullptr);
    // The project opens with the left orientation: each turn below moves the column.
    for (int setting : {1, 0}) {
        SCOPED_TRACE(setting == 0 ? "column on the left" : "column on the right");
        // Forgets the areas of the turn before, so the last one read below was sent by this turn.
        areas.clear();
        QSettings().setValue("interfaceOrientation", setting);
        content.refreshOrientation();
        const QRect side = content.sideControls()->geometry();
        const QRect info = content.infoBarSlot()->geometry();
        const QRect view = content.view3d()->rect();
        const QRect free = content.safeArea();
        // Empty rectangles would make the overlap checks below pass without showing anything.
        ASSERT_FALSE(side.isEmpty());
        ASSERT_FALSE(info.isEmpty());
        EXPECT_FALSE(free.intersects(side));
        EXPECT_FALSE(free.intersects(info));
        EXPECT_EQ(free.top(), view.top());
        // The free area gives up the whole strip the info bar stands in, not just the bar's own
        // width, and ends on the pixel row above it.
        EXPECT_EQ(free.bottom(), info.top() - 1);
        if (setting == 0) {
            EXPECT_EQ(free.left(), side.right() + 1);
            EXPECT_EQ(free.right(), view.right());
        } else {
            EXPECT_EQ(free.left(), 0);
            EXPECT_EQ(free.right(), side.left() - 1);
        }
        // Both right edges are last pixels, so their difference is the width left out. With a view
        // 1000 wide and a column starting at 940, the free area ends at 939 and the right inset is
        // 999 - 939 = 60.
        EXPECT_EQ(lastInsets(), insets(free.left(), 0, view.right() - free.right(), view.bottom() - free.bottom()));
        ASSERT_FALSE(areas.isEmpty());
        EXPECT_EQ(areas.last().at(0).toRect(), free);
        // The gizmo, placed in the view from the same free area, stays clear of both.
        const ViewRect safe{float(free.left()), float(view.height() - free.bottom() - 1), float(free.width()),
                            float(free.height())};
        // Only the horizontal place depends on the free area; the top is a fixed offset. The area
        // handed over counts its y from the bottom of the view: with a height of 700 and a last
        // free row of 639, y is 700 - 639 - 1 = 60.
        const QRect square(int(gizmo.leftEdge(float(view.width()), safe)), int(Gizmo::topOffset),
                           int(Gizmo::squareSize), int(Gizmo::squareSize));
        EXPECT_TRUE(view.contains(square));
        EXPECT_FALSE(square.intersects(side));
        EXPECT_FALSE(square.intersects(info));
    }

    // A resized window changes the free area: it goes out at once.
    areas.clear();
    shell.window->resize(1200, 900);
    ASSERT_TRUE(waitUntil([&] { return !areas.isEmpty(); }));
    EXPECT_EQ(content.safeArea().bottom(), content.infoBarSlot()->geometry().top() - 1);
    const QRect view = content.view3d()->rect();
    // The loop ended with the column on the left, so here the left and bottom insets are the ones
    // that count and the right one is zero.
    EXPECT_EQ(lastInsets(), insets(content.sideControls()->geometry().right() + 1, 0, 0,
                                   view.bottom() - content.safeArea().bottom()));

    // Nothing moved: nothing is sent again.
    shell.engine.clear();
    // The same setting read again leads to the same area, and an unchanged area must not reach the
    // engine a second time.
    content.refreshOrientation();
    EXPECT_FALSE(shell.engine.called("setViewPortSafeInsets"));
    QSettings().remove("interfaceOrientation");
}

TEST(ShellViews, TheMessageBannerKeepsValueLabelsOutOfItsPlace) {
    Shell shell;
    shell.openProject();
    ContentView& content = shell.content();
    QSignalSpy areas(&content, &ContentView::labelKeepOutChanged);
    shell.state.setUIMessage(QStringLiteral("select contours to extrude"), QStringLiteral("Extrude"));
    // The place is worked out after the message is set, not within the call, so the test lets the
    // event loop run until it is there.
    ASSERT_TRUE(waitUntil([&] { return content.labelKeepOut().has_value(); }));
    const QRect banner = content.messages()->geometry();
    const QRect kept = *content.labelKeepOut();
    EXPECT_TRUE(kept.contains(banner)) << "the whole banner";
    EXPECT_GT(kept.bottom(), banner.bottom()) << "and a margin below it";
    ASSERT_FALSE(areas.isEmpty());
    // The signal carries the same optional rectangle the getter returns, so a listener need not
    // ask again.
    EXPECT_EQ(areas.last().at(0).value<std::optional<QRect>>(), kept);

    shell.state.setUIMessage(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !content.labelKeepOut().has_value(); })) << "no banner, nothing kept out";
}

TEST(ShellViews, ToolButtonsKeepTheirPlacesWhenOptionsComeAndGo) {
    Shell shell;
    shell.openProject();
    // Tall enough for the sketch's column and its options below it.
    shell.window->resize(1000, 900);
    ContentView& content = shell.content();
    // Buttons are found by their object name, which is the command's tooltip. The place is mapped
    // to the content, so a shift of the whole column shows as well as a shift within it. A missing
    // or hidden button gives no place.
    auto placeOf = [&](ZPCommandKey key) -> std::optional<QRect> {
        auto* button = content.sideControls()->findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
        if (!button || !button->isVisible()) return std::nullopt;
        return QRect(button->mapTo(&content, QPoint(0, 0)), button->size());
    };
    struct Case {
        int mode;
        int subMode;
        ZPCommandKey button;
    };
    for (Case c : {Case{2, 17, ZPCommandKey::ExtrudeSubtract}, Case{1, 9, ZPCommandKey::SketchTranslate}}) {
        SCOPED_TRACE(c.mode);
        shell.state.setMode(c.mode);
        shell.state.setSubMode(c.subMode);
        // Starts without options, so the place taken as "before" is that of the bare tool.
        shell.state.showOptionsIcons({});
        ASSERT_TRUE(waitUntil([&] { return placeOf(c.button).has_value(); }));
        // Gives the layout time to settle. The button can be visible before it has reached its
        // final place, and a place read too early would differ later for no fault of the options.
        waitUntil([] { return false; }, 50);
        const QRect before = *placeOf(c.button);
        // A region picked, a sub-mode with options: options join below the tool's buttons.
        shell.state.showOptionsIcons({std::make_shared<OptionIconsToogle>("Symmetric", "booliean-extrude-symetric", 3),
                                      std::make_shared<OptionIconsToogle>("Copy", "copy-element", 4)});
        // Without this the comparison could run before the options arrive and pass on a column
        // that has not changed yet.
        ASSERT_TRUE(waitUntil([&] { return content.sideControls()->findChild<zpOptionToogleItem*>() != nullptr; }));
        waitUntil([] { return false; }, 50);
        EXPECT_EQ(placeOf(c.button), before);
        // Keeping the buttons in place must not be bought by letting the longer column run off the
        // bottom of the window.
        EXPECT_LE(content.sideControls()->geometry().bottom(), content.height() - ContentView::kEdgeMargin);
    }
}

TEST(ShellViews, TopMessagesShowTheErrorAloneElseBothTexts) {
    Shell shell;
    shell.openProject();
    TopMessages* messages = shell.content().messages();
    shell.state.setUiMessage("Pick a face");
    shell.state.setUiTitle("Extrude");
    // Set last and on top of both texts: the error hides them but does not clear them, as closing
    // it shows below.
    shell.state.setUiErrorMessage("Modelling operation impossible");
    EXPECT_EQ(messages->form(), TopMessages::Form::Error);
    EXPECT_EQ(messages->text(), "Modelling operation impossible");
    EXPECT_EQ(messages->geometry().top(), ContentView::kMessagesTop);
    EXPECT_EQ(messages->height(), 44);
    messages->findChild<QToolButton*>("closeError")->click();
    EXPECT_FALSE(shell.state.uiErrorMessage());
    EXPECT_EQ(messages->form(), TopMessages::Form::Message);
    EXPECT_EQ(messages->text(), "Extrude :Pick a face");
    // The title "Extrude" is still set, but a title without a message shows no banner.
    shell.state.setUiMessage(std::nullopt);
    EXPECT_EQ(messages->form(), TopMessages::Form::None);
    EXPECT_FALSE(messages->isVisible());
}

TEST(ShellViews, ToolbarsSwitchTools) {
    Shell shell;
    shell.openProject();
    shell.state.setMode(0);
    shell.state.setSubMode(14);
    shell.engine.clear();
    ContentView& content = shell.content();
    auto* toolbar = shell.container().mainView()->findChild<ToolbarControls*>();
    ASSERT_NE(toolbar, nullptr);
    // Finds a command's button below a holder by its object name, the command's tooltip. It gives
    // null when the holder has none, as before the side controls are rebuilt for a new mode.
    auto named = [](QWidget* holder, ZPCommandKey key) {
        return holder->findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
    };
    named(toolbar, ZPCommandKey::Sketch)->click();
    shell.state.setMode(1);  // as the engine reports it
    // The side controls get the sketch's buttons after the mode changes, so the rectangle's button
    // has to be waited for before it is clicked.
    waitUntil([&] { return named(content.sideControls(), ZPCommandKey::SketchRectangle) != nullptr; });
    named(content.sideControls(), ZPCommandKey::SketchRectangle)->click();
    shell.state.setSubMode(4);
    named(content.sideControls(), ZPCommandKey::Confirm)->click();
    // The side controls' new width also moves the free area; that is told apart.
    std::erase_if(shell.engine.calls, [](std::string const& call) { return call.starts_with("setViewPortSafeInsets"); });
    // The recording engine changes no state itself, which is why the modes are set by hand between
    // the clicks. Sketch sends mode 1 with sub-mode 14, the rectangle sends its sub-mode 4 alone,
    // and Confirm goes back to mode 0 and sub-mode 14.
    EXPECT_EQ(shell.engine.calls, (std::vector<std::string>{"setInputModeAndSubMode 1 14", "setSubMode 4",
                                                            "setInputModeAndSubMode 0 14"}));
    shell.engine.clear();
    // The key is to reach a menu entry as a shortcut, which Qt matches only for the active window.
    QApplication::setActiveWindow(shell.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
    content.view3d()->setFocus();
    QTest::keyClick(content.view3d(), Qt::Key_E);
    waitUntil([&] { return !shell.engine.calls.empty(); });  // the menu bar's Extrude entry
    EXPECT_EQ(shell.engine.calls, std::vector<std::string>{"setInputModeAndSubMode 2 17"});
    shell.state.setMode(2);
    shell.state.setSubMode(17);
    EXPECT_TRUE(toolbar->menus().front()->style().selected()) << "the Modelling menu shows the extrusion";
    EXPECT_FALSE(static_cast<StyledButton*>(named(toolbar, ZPCommandKey::Sketch))->style().selected());
}

TEST(ShellViews, MenuBarClosesTheOpenProjectAndFollowsTheBrowser) {
    Shell shell;
    AppCommands* commands = shell.window->commands();
    ASSERT_NE(commands, nullptr);
    QStringList titles;
    // As they read: the mark of each title's mnemonic left out.
    for (QAction* a : shell.window->menuBar()->actions()) titles << QString(a->text()).remove(QLatin1Char('&'));
    EXPECT_EQ(titles,
              (QStringList{"Morvel", "File", "Edit", "View", "Sketch", "Modelling", "Transform", "Help"}));
    CommandEntry* close = commands->entry(ZPCommandKey::CloseProject);
    // With the browser showing there is no project to close, so the entry is off until one opens,
    // and off again at the end.
    EXPECT_FALSE(close->isEnabled());
    shell.openProject();
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(shell.container().mainView()->isVisible());
    shell.engine.clear();
    QApplication::setActiveWindow(shell.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
    shell.content().view3d()->setFocus();
    QTest::keyClick(shell.content().view3d(), Qt::Key_W, Qt::ControlModifier);
    // This test sets no thumbnail path, so the path is the one the recording engine starts with.
    EXPECT_EQ(shell.log, std::vector<std::string>{"screenshot /tmp/project/thumbnail.png"});
    // The shortcut leads to the same order as the back button: picture first, then the close.
    EXPECT_EQ(shell.engine.calls, (std::vector<std::string>{"screenshot written", "closeProject"}));
    QApplication::processEvents();
    EXPECT_TRUE(shell.container().browser()->isVisible());
    EXPECT_FALSE(close->isEnabled());
}

TEST(ShellViews, TheKeypadComesAndGoesWithTheControllersFieldOverEverything) {
    Shell shell;
    shell.openProject();
    // Without this the lengths would be in inches, and the typed numbers would give other values.
    shell.engine.currentConfiguration.units.length = zp::UnitLength::Millimeter;
    ContentView& content = shell.content();
    shell.state.showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7}],"uniqueID":6})");
    struct Case {
        const char* typed;
        Qt::Key key;
        std::vector<std::string> calls;
    };
    // The engine takes metres, so 12.5 mm goes out as 0.0125; the closing 1 is the rounding of a
    // binary double written out in full. Escape sends nothing at all.
    const Case cases[] = {{"12.5", Qt::Key_Return, {"setValueToUniqueInput 7 0.012500000000000001"}},
                          {"3", Qt::Key_Escape, {}}};
    for (auto const& c : cases) {
        shell.engine.clear();
        EXPECT_EQ(content.valueField(), nullptr);
        shell.state.setShowKeyPadInputId(7);
        InputKeypadContainer* keypad = content.valueField();
        ASSERT_NE(keypad, nullptr);
        // The container covers the whole content, though what is seen of it is smaller, and its
        // field is the topmost widget in the middle.
        EXPECT_EQ(keypad->geometry(), content.rect());
        EXPECT_EQ(content.childAt(content.rect().center()), keypad->inputField());
        ASSERT_TRUE(keypad->inputField()->hasFocus());
        QTest::keyClicks(keypad->inputField(), c.typed);
        QTest::keyClick(keypad->inputField(), c.key);
        EXPECT_EQ(shell.engine.calls, c.calls) << c.typed;
        EXPECT_FALSE(shell.state.showKeyPadInputId());
        // Read before the events below are processed, while the container closed by the key can
        // still be looked at.
        EXPECT_FALSE(keypad->isVisible());
        EXPECT_EQ(content.valueField(), nullptr);
        EXPECT_TRUE(content.view3d()->hasFocus());
        QApplication::processEvents();
    }
    // Invalid text keeps the keypad and its field.
    shell.state.setShowKeyPadInputId(7);
    QTest::keyClicks(content.valueField()->inputField(), "abc");
    QTest::keyClick(content.valueField()->inputField(), Qt::Key_Return);
    // Text that is no number sends no value and does not close the field, so the user can correct
    // it in place.
    EXPECT_EQ(shell.state.showKeyPadInputId(), 7);
    EXPECT_TRUE(content.valueField()->inputField()->hasFocus());
}

// A project whose tool shows one focused distance field (input 7), in millimetres.
void showFocusedDistanceField(Shell& shell) {
    shell.openProject();
    shell.engine.currentConfiguration.units.length = zp::UnitLength::Millimeter;
    shell.state.showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7}],"uniqueID":6})");
    // Lets the panel's fields come into being before one of them is given the focus.
    QApplication::processEvents();
    shell.state.setFocusToUniqueInput(7);
    // Last, so the tests that follow can compare the whole list of calls with the one value they
    // type.
    shell.engine.clear();
}

TEST(ShellViews, ADigitTypedInTheViewOpensTheFieldAndIsItsFirstCharacter) {
    Shell shell;
    showFocusedDistanceField(shell);
    ContentView& content = shell.content();
    // What the 3D view's key handling does with a digit.
    EXPECT_TRUE(shell.state.handleKeyPress(KeyEquivalent::of(u'1')));
    // Checked with no turn of the event loop: the field opens inside the key's handling, so keys
    // already waiting behind it find it there.
    ASSERT_NE(content.valueField(), nullptr);
    ZPInputField* field = content.valueField()->inputField();
    // A fast typist's next digit reaches the focused field before the opening one.
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "0");
    // The 0 is typed into the field while the opening 1 may still be on its way, so the text is
    // waited for. "01" would mean the opening digit was put behind the later one.
    ASSERT_TRUE(waitUntil([&] { return field->text() == "10"; }));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(shell.engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 0.01"});
}

TEST(ShellViews, AMinusTypedInTheViewStaysTheSignOfTheValue) {
    Shell shell;
    showFocusedDistanceField(shell);
    ContentView& content = shell.content();
    // -10 typed in the view: the minus opens the field, the digits follow it there.
    EXPECT_TRUE(shell.state.handleKeyPress(KeyEquivalent::of(u'-')));
    ASSERT_NE(content.valueField(), nullptr);
    ZPInputField* field = content.valueField()->inputField();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "10");
    // The sign must end up in front of digits typed after it opened the field. The value sent then
    // is -10 mm, or -0.01 in metres.
    ASSERT_TRUE(waitUntil([&] { return field->text() == "-10"; })) << field->text().toStdString();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(shell.engine.calls, std::vector<std::string>{"setValueToUniqueInput 7 -0.01"});
}

TEST(ShellViews, TheFullKeypadLaysItsKeysOutInsideItsFrame) {
    for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
        Shell shell(scheme);
        shell.openProject();
        shell.engine.currentConfiguration.units.length = zp::UnitLength::Millimeter;
        ContentView& content = shell.content();
        shell.state.showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7}],"uniqueID":6})");
        // Given in metres, as the engine does, and shown in the field's unit: 0.0125 reads "12.5"
        // below.
        shell.state.setValueToUniqueInput(7, 0.0125);
        // Built by hand rather than by the window, with the flag that gives it the full keypad. It
        // stands on the stack with the content as its parent, so it must be destroyed before the
        // shell, as its later declaration makes sure.
        InputKeypadContainer full(shell.engine, shell.state, 7,
                                  [&](std::string_view name) { return Assets::color(name, scheme); }, true, {}, &content);
        full.setGeometry(content.rect());
        full.show();
        InputKeypad* keypad = full.keypad();
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->size(), QSize(275, 350));
        EXPECT_LE((keypad->geometry().center() - content.rect().center()).manhattanLength(), 1);
        // Every key whole and apart from the others, below the display.
        QRegion taken(keypad->findChild<QLabel*>("keypadValue")->geometry());
        // The taken region starts with the display and grows by each key once that key is checked,
        // so each key is compared with the display and with all keys before it, which covers each
        // pair.
        for (const KeypadKeyInfo& info : keypadKeys()) {
            const QRect key = keypad->button(info.key)->geometry();
            EXPECT_TRUE(keypad->rect().contains(key)) << info.row << "," << info.column;
            EXPECT_GE(key.height(), 44);
            EXPECT_FALSE(taken.intersects(key)) << info.row << "," << info.column;
            taken += key;
        }
        // The value and its unit whole, side by side.
        auto* value = keypad->findChild<QLabel*>("keypadValue");
        auto* unit = keypad->findChild<QLabel*>("keypadUnit");
        EXPECT_EQ(value->text(), "12.5");
        // A label at least as large as its size hint draws its text uncut.
        EXPECT_GE(value->width(), value->sizeHint().width());
        EXPECT_GE(value->height(), value->sizeHint().height());
        EXPECT_GE(unit->width(), unit->sizeHint().width());
        EXPECT_LE(value->geometry().right(), unit->geometry().left());
        if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
            content.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") +
                                (scheme == ColorScheme::Dark ? "/keypad-full-dark.png" : "/keypad-full-light.png"));
    }
}

TEST(ShellViews, BusyLayerTakesClicksAndKeys) {
    Shell shell;
    shell.openProject();
    shell.engine.clear();
    shell.state.setLongOperationRunning(true);
    QWidget* busy = shell.container().busyLayer();
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->geometry(), shell.container().rect());
    shell.container().mainView()->backButton()->click();  // disabled: nothing happens
    QApplication::setActiveWindow(shell.window.get());
    QTest::keyClick(shell.window.get(), Qt::Key_E);
    // Long enough for a shortcut or a delayed call to arrive, so the empty list below does not
    // merely mean that it was read too soon.
    waitUntil([] { return false; }, 300);
    auto* sketch = shell.container().mainView()->findChild<QAbstractButton*>(
        ZPCommand::command(ZPCommandKey::Appearance).tooltip);  // a toggle of one call
    // The click is sent to the button itself and not to whatever lies on top, so the layer's
    // covering it is not enough: the button has to refuse.
    QTest::mouseClick(sketch, Qt::LeftButton);
    EXPECT_TRUE(shell.engine.calls.empty());
    EXPECT_FALSE(shell.state.isProjectPickerPresented());
    shell.state.setLongOperationRunning(false);
    EXPECT_FALSE(busy->isVisible());
    // The same button makes its one call once the operation is over, which shows that the silence
    // before was due to the busy state and not to a dead button.
    sketch->click();
    EXPECT_EQ(shell.engine.calls.size(), 1u);
}

TEST(ShellViews, FilesErrorAlertShowsUntilItsButtonClearsIt) {
    Shell shell;
    shell.state.setFilesErrorMessage(ErrorMessage{"Import", "Impossible to import the file"});
    QMessageBox* alert = shell.window->filesErrorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), "Import");
    EXPECT_EQ(alert->informativeText(), "Impossible to import the file");
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), "Cancel");
    alert->buttons()[0]->click();
    QApplication::processEvents();
    // The button clears the message in the state and does not just hide the box.
    EXPECT_FALSE(shell.state.filesErrorMessage());
}

TEST(ShellViews, DroppedFilesGoToTheImport) {
    Shell shell;
    QTemporaryDir folder;
    const QString part = folder.filePath("part.stl");
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough since the import is a stub that notes the path.
    QFile(part).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(part)});
    // A drag is accepted or refused when it enters, so the drop is sent after an accepted enter,
    // as a real drag would do it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shell.container(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shell.container(), &drop);
    ASSERT_TRUE(waitUntil([&] { return shell.imported.size() == 1; }));
    EXPECT_TRUE(shell.imported[0].endsWith("/part.stl"));
    // The import is given a file of the same name in another place, not the path that was dropped.
    EXPECT_NE(shell.imported[0], part);
}

TEST(ShellViews, TheLongOperationSheetStaysAboveAProjectOpenedBeneathIt) {
    Shell shell;
    shell.state.setLongOperationModal(LongOperationModal{"Open Project", std::nullopt});
    LongOperationModalView* sheet = shell.window->longOperationSheet();
    ASSERT_TRUE(sheet->isVisible());
    shell.openProject();
    // childAt gives the deepest widget on top at that point, so the sheet itself or anything
    // inside it will do. Qt puts a new child above its older siblings, so the project's view would
    // cover the sheet unless the sheet is kept in front.
    QWidget* top = shell.container().childAt(shell.container().rect().center());
    EXPECT_TRUE(top == sheet || sheet->isAncestorOf(top));
    EXPECT_EQ(sheet->geometry(), shell.container().rect());
    shell.window->resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(sheet->geometry(), shell.container().rect());
}

TEST(ShellViews, AboutNamesTheBuild) {
    EXPECT_TRUE(MainWindow::aboutCredits().endsWith(QString(" ") + QChar(0x2748)));
    // The ending checked above is two characters long, so anything longer has text before it.
    EXPECT_GT(MainWindow::aboutCredits().size(), 2);
}

TEST(ShellViews, AboutGivesTheVersionAsTheReleaseNotesDo) {
    // The version belongs to the whole process, so it is put back at the end for the tests that
    // run after this one.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    Shell shell;
    QString shown;
    // About waits for its answer: it is read and closed from the event loop.
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = about->text();
            about->accept();
        }
    });
    shell.window->aboutAction()->trigger();
    QTemporaryDir folder;
    QFile notes(folder.filePath("notes.md"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The mark $version is what releaseNotesMarkdown fills in, so the notes' line and the first
    // line of About come from the same version.
    notes.write("Morvel $version");
    notes.close();
    const QString notesVersion = releaseNotesMarkdown(notes.fileName(), MorvelApp::bundleVersion());
    EXPECT_TRUE(notesVersion.startsWith("Morvel 0.1-")) << notesVersion.toStdString();
    // The same version first; the build's commit for a developer after it.
    EXPECT_EQ(shown.section('\n', 0, 0), notesVersion);
    // After the first line About shows the credits and nothing else.
    EXPECT_EQ(shown.section('\n', 1), MainWindow::aboutCredits());
    QCoreApplication::setApplicationVersion(before);
}

}  // namespace
