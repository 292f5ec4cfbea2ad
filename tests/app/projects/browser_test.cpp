// The project browser in the window over the real engine and store (3D view
// stubbed): the welcome panel and the sample, tiles that select then open, the
// open alert for a vanished folder, inline rename, Move to Bin with its
// confirmation, and New Project. Screenshots go to MORVEL_TEST_SHOTS when set.
#include "app/projects/exportforms.h"
#include "app/projects/exportmodal.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/welcomeview.h"
#include "app/services/appfeed.h"
#include "app/shell/assets.h"
#include "app/shell/exchangepresenter.h"
#include "app/shell/mainwindow.h"
#include "app/shell/startup.h"
#include "bridge/engineforwarder.h"
#include "tests/app/projects/storefixture.h"
#include "tests/support/debuglog.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/projectholder.h"
#include "tests/support/withoutreadoverride.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <cstring>

namespace {

// Exercises the project picker as a user would, in a main window whose engine works on a store
// folder on disk. Projects are mostly put into the store first and show() then builds the window,
// so a test that needs an outdated list changes the store after show(). The tests act through
// tiles, menus and buttons, then check the browser's state, the error message held by control, and
// the files themselves. Opening a project ends some event turns later, so its result is awaited
// with waitUntil, which returns whether the condition came to hold.
bool waitUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Members are built top down and destroyed bottom up: control takes engine, and window, which is
// built on engine, control and scheme, is declared last. The base fixture supplies the store
// folder and the helpers that add projects, read files and find the Trash.
class BrowserTest : public morvel::test::StoreFixture {
protected:
    // The base set-up has to run first, because the places are derived from store. The locale is
    // fixed to en_US, as the tests compare English texts.
    void SetUp() override {
        StoreFixture::SetUp();
        StartupPlaces places;
        places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
        // store is the folder that holds the projects; start-up is given the folder above it.
        places.projectsRoot = QFileInfo(store).path();
        places.localeName = "en_US";
        startApplication(engine, places);
        // Pinned so that colours and pictures do not follow the desktop's scheme.
        scheme.setOverride(ColorScheme::Light);
    }
    // The window is destroyed first, since its widgets were built on engine and control; the
    // bridge is reset once none of them is left to use it.
    void TearDown() override {
        window.reset();
        engine.resetBridge();
    }
    // The window's own size when none is given.
    void show(std::optional<QSize> size = QSize(1000, 760)) {
        MainViewContainer::Parts parts;
        // A plain widget takes the place of the 3D view, so these tests need no rendering.
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        parts.makeBrowser = [this](QWidget* parent) {
            ProjectPickerBrowser::Places places;
            places.colorOf = [this](std::string_view name) { return Assets::color(name, scheme.scheme()); };
            places.sampleArchive = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR "/sample-beta1.zip");
            return new ProjectPickerBrowser(engine, control, std::move(places), parent);
        };
        window = std::make_unique<MainWindow>(engine, control, scheme, std::move(parts));
        if (size) window->resize(*size);
        window->show();
        QApplication::processEvents();
    }
    // Asked of the container at each call, because opening a project removes the browser and
    // closing it brings a new one; a pointer kept by a test would go stale. Null while no browser
    // is shown.
    ProjectPickerBrowser* browser() const {
        return qobject_cast<ProjectPickerBrowser*>(window->container()->browser());
    }
    // Null when there is no browser, when the welcome panel stands in place of the grid, or when
    // no tile has this id. Look a tile up again after anything that may reload the list.
    ProjectTile* tile(QString const& id) const {
        return browser() && browser()->grid() ? browser()->grid()->tile(id) : nullptr;
    }
    // The engine returns the path of the new folder; its last part is the id by which tiles and
    // state know the project.
    QString newProject(std::string const& name) {
        return QFileInfo(QString::fromStdString(engine.createNewProject(name))).fileName();
    }
    // Makes the tile's menu and triggers the entry with exactly this text, while the menu is still
    // alive. A missing entry is recorded as a failure but does not stop the calling test.
    void menuEntry(ProjectTile* tile, QString const& text) {
        std::unique_ptr<QMenu> menu(tile->makeContextMenu(nullptr));
        for (QAction* action : menu->actions())
            if (action->text() == text) return action->trigger();
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    }
    void shot(QString const& name) {
        // Returns before processing events when no folder is set, so a test that needs an event
        // turn must make its own and not count on the picture.
        if (qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) return;
        QApplication::processEvents();
        window->grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name + ".png");
    }

    EngineForwarder engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<MainWindow> window;
};

TEST_F(BrowserTest, AnEmptyStoreWelcomesAndTheSampleBringsTheGrid) {
    show();
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->objectName(), "ProjectPicker");
    EXPECT_EQ(browser()->accessibleName(), "ProjectPicker");
    // The welcome panel and the grid exclude each other: an empty store has the first, and adding
    // the sample swaps them.
    ASSERT_TRUE(browser()->welcome());
    EXPECT_FALSE(browser()->grid());
    EXPECT_TRUE(browser()->findChild<QWidget*>("TutorialsStrip")->isVisible());
    shot("browser-welcome");

    browser()->welcome()->addSampleButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(browser()->grid());
    ASSERT_TRUE(tile("sample-beta1"));
    EXPECT_TRUE(tile("sample-beta1")->isVisible());
    shot("browser-sample");
}

TEST_F(BrowserTest, AtTheDefaultWindowSizeAddSampleIsInSightAndWorks) {
    // A feed with news makes the strip as tall as it gets.
    DownloadedAppfeedItem news;
    news.id = "n1";
    news.title = "News";
    news.summary = "Something new";
    news.url = QUrl("https://news.test/1");
    // Applied before the window is built, so the strip already has its news at the first layout.
    control.appfeedManager().apply({news});
    show(std::nullopt);
    // The first window: 1280 x 800 where the screen holds it, its frame inside the screen.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    // The frame is what the window system adds around the window. It is taken off the screen's
    // size because size() leaves it out.
    const QSize frame = window->frameGeometry().size() - window->size();
    // boundedTo takes the smaller value in each dimension: an available area of 1024 x 768 with no
    // frame would give 1024 x 768, a larger screen 1280 x 800.
    EXPECT_EQ(window->size(), QSize(1280, 800).boundedTo(screen.size() - frame));
    ASSERT_TRUE(browser()->welcome());
    QPushButton* add = browser()->welcome()->addSampleButton();
    // Climbs from the button to the scroll area's viewport, known by the object name Qt gives it.
    // Mapped into that viewport, a button scrolled out of sight would lie outside its rectangle,
    // though isVisible() would still be true for it.
    QWidget* viewport = add->parentWidget();
    while (viewport && viewport->objectName() != "qt_scrollarea_viewport") viewport = viewport->parentWidget();
    ASSERT_TRUE(viewport);
    const QRect seen(add->mapTo(viewport, QPoint(0, 0)), add->size());
    EXPECT_TRUE(viewport->rect().contains(seen)) << "button at " << seen.y() << ".." << seen.bottom()
                                                 << " in a viewport " << viewport->height() << " high";
    shot("browser-welcome-default-size");

    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return tile("sample-beta1") && tile("sample-beta1")->isVisible(); }));
}

TEST_F(BrowserTest, NewProjectOpensUntitledAndLeavesTheBrowser) {
    show();
    browser()->newProjectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !control.isProjectPickerPresented(); }));
    EXPECT_EQ(control.currentProjectName(), "Untitled");
    EXPECT_TRUE(QFileInfo::exists(control.currentProject().path + "/database"));
    // The container drops the browser when a project is shown, so the pointer is null and the
    // widget not merely hidden.
    EXPECT_EQ(window->container()->browser(), nullptr);
    EXPECT_TRUE(window->container()->mainView()->isVisible());
    EXPECT_FALSE(control.longOperationRunning());
}

TEST_F(BrowserTest, TheFirstClickSelectsTheSecondOpensAndBackBringsAFreshBrowser) {
    const QString a = newProject("Alpha"), b = newProject("Beta");
    setAge(store + "/" + a + "/property.json", 0);
    show();
    ASSERT_TRUE(tile(b));
    QTest::mouseClick(tile(b), Qt::LeftButton, {}, QPoint(100, 75));
    EXPECT_EQ(browser()->state().selectedProjectID(), b);
    EXPECT_TRUE(control.isProjectPickerPresented());
    shot("browser-selected");
    QTest::mouseClick(tile(b), Qt::LeftButton, {}, QPoint(100, 75));
    ASSERT_TRUE(waitUntil([&] { return !control.isProjectPickerPresented(); }));
    EXPECT_EQ(control.currentProject().id, b);
    EXPECT_EQ(control.currentProjectName(), "Beta");

    control.closeCurrentProject();
    QApplication::processEvents();
    ASSERT_TRUE(browser());
    // The selection belongs to the browser that was removed, so the new one starts without it
    // although Beta was selected before.
    EXPECT_EQ(browser()->state().selectedProjectID(), std::nullopt);
    EXPECT_FALSE(browser()->state().operationInProgress());
    EXPECT_EQ(browser()->projects().projects().size(), 2u);
}

TEST_F(BrowserTest, AFolderDeletedAfterTheListLoadedGivesTheAlertAndNoSpinner) {
    const QString id = newProject("Vanishing");
    show();
    ASSERT_TRUE(tile(id));
    // Removed without the program's knowledge; the tile remains, since the list has not been read
    // again.
    QDir(store + "/" + id).removeRecursively();
    // The first tap selects and the second opens, as with mouse clicks.
    tile(id)->tap();
    tile(id)->tap();
    ASSERT_TRUE(waitUntil([&] { return control.filesErrorMessage().has_value(); }));
    EXPECT_EQ(*control.filesErrorMessage(), (ErrorMessage{"Open Project", "Impossible open the project"}));
    // A failed opening has to end the operation as well, or the browser would go on showing it as
    // running.
    EXPECT_FALSE(browser()->state().operationInProgress());
    EXPECT_TRUE(control.isProjectPickerPresented());
    ASSERT_TRUE(window->filesErrorAlert());
    EXPECT_TRUE(window->filesErrorAlert()->isVisible());
}

// Another program (another session, another machine) has the project open: its tile
// says so, offers no copy, rename or Bin, and opening it names it in the alert. One
// taken by another program after the list was read is marked once its opening fails.
TEST_F(BrowserTest, AProjectAnotherProgramHasOpenIsMarkedAndOpeningItSaysSo) {
    const QString held = newProject("Held");
    const QString later = newProject("Taken later");
    const std::string root = QFileInfo(store).path().toStdString();
    // The holder's answer is checked before the window is built, so the list is read with this
    // project already taken.
    zp::test::ProjectHolder holder(MORVEL_PROJECT_HOLDER, root, (store + "/" + held).toStdString());
    ASSERT_EQ(holder.answer(), "open");
    show();
    ASSERT_TRUE(tile(held) && tile(later));
    EXPECT_TRUE(tile(held)->project().inUse);
    EXPECT_FALSE(tile(later)->project().inUse);
    EXPECT_TRUE(tile(held)->toolTip().contains("Open in another session or on another computer"))
        << tile(held)->toolTip().toStdString();
    std::unique_ptr<QMenu> menu(tile(held)->makeContextMenu(nullptr));
    QStringList offered;
    // Separators and disabled entries are left out, so the list holds what a user could choose.
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) offered << action->text();
    EXPECT_EQ(offered, (QStringList{"Open", "Export"}));
    shot("browser-in-use");

    tile(held)->tap();
    tile(held)->tap();
    ASSERT_TRUE(waitUntil([&] { return control.filesErrorMessage().has_value(); }));
    EXPECT_EQ(control.filesErrorMessage()->description,
              "\u201cHeld\u201d is open in Morvel in another session or on another computer. Close it there to "
              "open it here.");
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_FALSE(browser()->state().operationInProgress());
    // Cleared so that the next wait ends on a new message and not on this one.
    control.setFilesErrorMessage(std::nullopt);

    // Taken after show(), so the tile still counts as free and the attempt to open it is what
    // finds out.
    zp::test::ProjectHolder taker(MORVEL_PROJECT_HOLDER, root, (store + "/" + later).toStdString());
    ASSERT_EQ(taker.answer(), "open");
    tile(later)->tap();
    tile(later)->tap();
    ASSERT_TRUE(waitUntil([&] { return control.filesErrorMessage().has_value(); }));
    // The failed opening changes the list, so the tile is looked up again and not taken from
    // before.
    ASSERT_TRUE(tile(later));
    EXPECT_TRUE(tile(later)->project().inUse);
}

// A project folder the program may not read keeps its tile, which says so and offers only
// Open; opening it says why it does not open, and once it may be read again opening it
// lists it with its name.
TEST_F(BrowserTest, AProjectFolderThatMayNotBeReadHasATileThatSaysSo) {
    const QString id = newProject("Locked");
    const QString folder = store + "/" + id;
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions()));
    // Gives the rights back however the test ends, also when an assertion returns early; otherwise
    // the folder would stay locked for whatever clears the store.
    struct Restore {
        QString folder;
        QFileDevice::Permissions rights;
        ~Restore() { QFile::setPermissions(folder, rights); }
    } restore{folder, rights};
    // Folder permissions do not stop a process that may override them, as root may. Declared after
    // restore, so it ends before the rights are put back.
    zp::test::WithoutReadOverride asAnyUser;
    show();
    ASSERT_TRUE(tile(id));
    EXPECT_TRUE(tile(id)->project().unreadable);
    const QString why = "Morvel may not read the project folder " + folder + ".";
    // The tooltip is rich text, so the path is escaped before it goes into the span.
    EXPECT_EQ(tile(id)->toolTip(), "<span>" + why.toHtmlEscaped() + "</span>");
    std::unique_ptr<QMenu> menu(tile(id)->makeContextMenu(nullptr));
    QStringList offered;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) offered << action->text();
    EXPECT_EQ(offered, (QStringList{"Open"}));
    shot("browser-unreadable");

    tile(id)->tap();
    tile(id)->tap();
    ASSERT_TRUE(waitUntil([&] { return control.filesErrorMessage().has_value(); }));
    EXPECT_EQ(control.filesErrorMessage(), (ErrorMessage{"Open Project", why}));
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_FALSE(browser()->state().operationInProgress());
    control.setFilesErrorMessage(std::nullopt);

    ASSERT_TRUE(QFile::setPermissions(folder, rights));
    tile(id)->tap();
    QApplication::processEvents();
    EXPECT_FALSE(control.filesErrorMessage());
    ASSERT_TRUE(tile(id));
    EXPECT_FALSE(tile(id)->project().unreadable);
    EXPECT_EQ(tile(id)->project().name, "Locked");
    EXPECT_TRUE(control.isProjectPickerPresented()) << "the tap that lists it again does not open it";
}

TEST_F(BrowserTest, ReturnInTheRenameFieldRewritesThePropertyFileAndReloads) {
    const QString id = newProject("Before");
    show();
    ASSERT_TRUE(tile(id));
    menuEntry(tile(id), "Rename");
    QLineEdit* field = tile(id)->renameField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Before");
    field->selectAll();
    QTest::keyClicks(field, "After <i>x</i>");
    shot("browser-rename");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    // The file keeps the name as typed, markup included. Escaping belongs to the tooltip, which is
    // rich text.
    EXPECT_EQ(read(store + "/" + id + "/property.json"), "{\"name\":\"After <i>x</i>\"}\n");
    EXPECT_EQ(browser()->projects().find(id)->name, "After <i>x</i>");
    EXPECT_EQ(tile(id)->toolTip(), "<span>After &lt;i&gt;x&lt;/i&gt;</span>");

    // A pasted name longer than a project's is cut where it is typed, as it is stored.
    menuEntry(tile(id), "Rename");
    QLineEdit* again = tile(id)->renameField();
    again->selectAll();
    // Inserts 1000 characters at once, as a paste does. The limit counts characters and not bytes:
    // 255 of them stay, which take 510 bytes in UTF-8.
    again->insert(QString(1000, u'ß'));
    EXPECT_EQ(again->text(), QString(255, u'ß'));
    QTest::keyClick(again, Qt::Key_Return);
    EXPECT_EQ(read(store + "/" + id + "/property.json"), "{\"name\":\"" + QString(255, u'ß').toUtf8() + "\"}\n");
    EXPECT_EQ(browser()->projects().find(id)->name, QString(255, u'ß'));
}

// A blank name would leave the tile without a label: it is refused and the old name kept,
// as Escape keeps it; the field closes either way.
TEST_F(BrowserTest, ABlankNameOrEscapeInTheRenameFieldKeepsTheOldName) {
    const QString id = newProject("Before");
    show();
    struct Case {
        const char* typed;
        Qt::Key key;
    };
    // U+3000 is the ideographic space: it looks blank though it is no ASCII space, so it must be
    // refused like the ordinary ones. Escape is tried with a usable name, to show that the key and
    // not the text decides.
    for (Case const& c : {Case{"", Qt::Key_Return}, Case{"   ", Qt::Key_Return}, Case{"\u3000", Qt::Key_Return},
                          Case{"Half typed", Qt::Key_Escape}}) {
        SCOPED_TRACE(c.typed);
        menuEntry(tile(id), "Rename");
        QLineEdit* field = tile(id)->renameField();
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), "Before") << "the field opens on the name in force";
        // insert replaces the selection, so the empty string of the first case clears the field.
        field->selectAll();
        field->insert(QString::fromUtf8(c.typed));
        QTest::keyClick(field, c.key);
        EXPECT_FALSE(field->isVisible());
        EXPECT_FALSE(browser()->state().editingNameId());
        EXPECT_EQ(read(store + "/" + id + "/property.json"), "{\"name\":\"Before\"}\n");
        EXPECT_EQ(browser()->projects().find(id)->name, "Before");
    }
}

// A name's bidirectional controls would reorder what is drawn after them ("Part" and an
// override make "lts.exe" read backwards), and its controls draw as boxes: a tile draws
// the name as if they were not there, and its rename field opens on that name.
TEST_F(BrowserTest, ATileDrawsANameWithoutItsBidirectionalControls) {
    const QString plain = "Partlts.exe";
    // The first name has a right-to-left override, the second a right-to-left mark and an isolate
    // with its end, the third the control characters ESC, BEL and NEL. Without them all three read
    // Partlts.exe.
    const QString controlled[] = {QString("Part") + QChar(0x202E) + "lts.exe",
                                  QString("Part") + QChar(0x200F) + QChar(0x2067) + "lts" + QChar(0x2069) + ".exe",
                                  QString("Part") + QChar(0x1b) + QChar(0x07) + QChar(0x0085) + "lts.exe"};
    const QString ids[] = {"bbbbbbbbbbbbbbbb", "cccccccccccccccc", "dddddddddddddddd"};
    // The plain project and the three below get the same last argument, 60, so their tiles differ
    // in nothing but the name when the pictures are compared.
    addProject("aaaaaaaaaaaaaaaa", plain, 60);
    for (int i = 0; i < 3; ++i)
        addFolder(ids[i], QJsonDocument(QJsonObject{{"name", controlled[i]}}).toJson(QJsonDocument::Compact), 60);
    show();
    ASSERT_TRUE(tile("aaaaaaaaaaaaaaaa"));
    const QImage expected = tile("aaaaaaaaaaaaaaaa")->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        const QString id = ids[i];
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(tile(id));
        EXPECT_EQ(tile(id)->project().name, controlled[i]) << "the name itself stays";
        // Equality with the plain name's picture, pixel by pixel, shows that the characters draw
        // nothing, leave no gap and reorder nothing.
        EXPECT_TRUE(tile(id)->grab().toImage() == expected);
        EXPECT_EQ(tile(id)->toolTip(), "<span>" + plain + "</span>");
        menuEntry(tile(id), "Rename");
        ASSERT_TRUE(tile(id)->renameField());
        EXPECT_EQ(tile(id)->renameField()->text(), plain);
        // Left with Escape, so the stored name keeps its characters and no field stays open for
        // the next round.
        QTest::keyClick(tile(id)->renameField(), Qt::Key_Escape);
    }
}

TEST_F(BrowserTest, ARenameStaysOpenWhenAnotherTileIsSelectedAndAClickOnTheSelectedOneAbandonsIt) {
    const QString a = newProject("Alpha"), b = newProject("Beta");
    show();
    menuEntry(tile(a), "Rename");
    QTest::keyClicks(tile(a)->renameField(), " typed");
    // The first tap on Beta moves the selection and leaves the field on Alpha alone; the second,
    // on the tile now selected, is the one that closes it.
    tile(b)->tap();
    EXPECT_EQ(browser()->state().selectedProjectID(), b);
    EXPECT_TRUE(tile(a)->renameField()->isVisible());
    tile(b)->tap();
    EXPECT_FALSE(tile(a)->renameField()->isVisible());
    EXPECT_TRUE(control.isProjectPickerPresented()) << "the click closed the rename, it did not open";
    EXPECT_EQ(read(store + "/" + a + "/property.json"), "{\"name\":\"Alpha\"}\n");
}

TEST_F(BrowserTest, MoveToBinAsksThenTrashesAndTheWelcomePanelReturns) {
    const QString id = newProject("Only one");
    show();
    ASSERT_TRUE(tile(id));
    menuEntry(tile(id), "Move to Bin");
    // The menu entry just asks. Nothing is moved until the question's confirm button is pressed.
    QMessageBox* confirmation = browser()->deleteConfirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->informativeText(), "Only one - Will be moved to trash.");
    shot("browser-move-to-bin");
    confirmation->findChild<QPushButton*>("cancelDelete")->click();
    QApplication::processEvents();
    // Cancelling leaves no tile selected, so the next click on this one selects it again and does
    // not open it.
    EXPECT_EQ(browser()->state().selectedProjectID(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(store + "/" + id));

    menuEntry(tile(id), "Move to Bin");
    zp::test::CapturedDiagnostics diagnostics("app");
    browser()->deleteConfirmation()->findChild<QPushButton*>("confirmDelete")->click();
    const std::string printed = diagnostics.text();
    EXPECT_NE(printed.find("Successfully moved folder to trash: " + (store + "/" + id).toStdString()),
              std::string::npos)
        << printed;
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(store + "/" + id));
    // In the Trash the project is one archive file, named after the project and not after its
    // folder.
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/files/Only one.mvl"));
    EXPECT_TRUE(browser()->welcome());
    EXPECT_FALSE(browser()->grid());
}

// A project another session opens after the list was read: its menu, made then, offers
// no copy, rename or Bin and the tile says "In use" at once; a Bin asked for or confirmed
// before that program took it is refused with the reason, and the project stays.
TEST_F(BrowserTest, AProjectTakenByAnotherProgramAfterTheListWasReadIsNotBinnedAndTheUserIsTold) {
    const QString taken = newProject("Taken"), confirmed = newProject("Confirmed"), asked = newProject("Asked");
    show();
    const std::string root = QFileInfo(store).path().toStdString();
    // Held by a pointer so that a project can be taken at a chosen moment in the test and stay
    // taken until its end.
    auto holder = [&](QString const& id) {
        return std::make_unique<zp::test::ProjectHolder>(MORVEL_PROJECT_HOLDER, root, (store + "/" + id).toStdString());
    };
    auto heldText = [](const char* name) {
        return QString::fromUtf8("\u201c%1\u201d is open in Morvel in another session or on another computer. Close it "
                                 "there first.")
            .arg(name);
    };
    // Looks at both ends: the project still has its property file, and the Trash did not even get
    // its files folder.
    auto stays = [&](QString const& id) {
        EXPECT_TRUE(QFileInfo::exists(store + "/" + id + "/property.json")) << id.toStdString();
        EXPECT_FALSE(QFileInfo::exists(trashFolder() + "/files")) << "nothing went to the Trash";
    };

    const auto takenHolder = holder(taken);
    ASSERT_EQ(takenHolder->answer(), "open");
    ASSERT_TRUE(tile(taken));
    ASSERT_FALSE(tile(taken)->project().inUse) << "the list was read before";
    // Making the menu looks at the project anew, which is why it offers less than the list read
    // earlier would allow.
    std::unique_ptr<QMenu> menu(tile(taken)->makeContextMenu(nullptr));
    QStringList offered;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) offered << action->text();
    EXPECT_EQ(offered, (QStringList{"Open", "Export"}));
    // Looked up again, since making the menu may have changed the list.
    ASSERT_TRUE(tile(taken));
    EXPECT_TRUE(tile(taken)->project().inUse) << "the tile says so when the menu opens";

    // Confirmed after the other program took it.
    menuEntry(tile(confirmed), "Move to Bin");
    ASSERT_TRUE(browser()->deleteConfirmation());
    // Taken while the question is open, so a check made before asking cannot have seen it.
    // Confirming has to check again.
    const auto confirmedHolder = holder(confirmed);
    ASSERT_EQ(confirmedHolder->answer(), "open");
    browser()->deleteConfirmation()->findChild<QPushButton*>("confirmDelete")->click();
    QApplication::processEvents();
    EXPECT_EQ(control.filesErrorMessage(), (ErrorMessage{"Move to Bin", heldText("Confirmed")}));
    stays(confirmed);
    control.setFilesErrorMessage(std::nullopt);

    // Asked for from a menu made before the other program took it: nothing to confirm.
    std::unique_ptr<QMenu> early(tile(asked)->makeContextMenu(nullptr));
    const auto askedHolder = holder(asked);
    ASSERT_EQ(askedHolder->answer(), "open");
    // The entry was made while the project was free, so the refusal must come when it is
    // triggered.
    for (QAction* action : early->actions())
        if (action->text() == "Move to Bin") action->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(browser()->deleteConfirmation());
    EXPECT_EQ(control.filesErrorMessage(), (ErrorMessage{"Move to Bin", heldText("Asked")}));
    stays(asked);
    ASSERT_TRUE(tile(asked));
    EXPECT_TRUE(tile(asked)->project().inUse);
}

// A store that takes nothing new: Duplicate, Rename and Move to Bin each tell the user
// what failed and why, and leave the library as it was.
TEST_F(BrowserTest, FolderOperationsTheStoreRefusesSayWhy) {
    const QString id = newProject("Kept");
    // Gives the copy and the archive something to write, so that they run into the file size limit
    // set below.
    write(store + "/" + id + "/database", QByteArray(4096, 'd'));
    show();
    const QString staging = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/staging";
    // Taken from strerror so that the expected text follows the system's wording. The error is
    // ENOTDIR because a plain file will stand where the staging folder should be.
    const QString notAFolder = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    // What the system says of a write past the limit, as it says "No space left on device" on a full disk.
    const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString folder = store + "/" + id;
    struct Row {
        const char* fault;
        const char* entry;
        QString description;
    };
    const Row rows[] = {
        {"a full disk", "Duplicate", QString::fromUtf8("\u201cKept\u201d could not be duplicated: ") + full},
        {"a full disk", "Rename",
         QString::fromUtf8("\u201cKept\u201d could not be renamed: the folder %1 cannot be written: %2").arg(folder, full)},
        {"a full disk", "Move to Bin",
         QString::fromUtf8("\u201cKept\u201d could not be moved to the Bin: its archive could not be written")},
        {"no folder can be made aside", "Duplicate",
         QString::fromUtf8("\u201cKept\u201d could not be duplicated: the folder %1 cannot be written: %2")
             .arg(staging, notAFolder)},
        {"no folder can be made aside", "Move to Bin",
         QString::fromUtf8("\u201cKept\u201d could not be moved to the Bin: the folder %1 cannot be written: %2")
             .arg(staging, notAFolder)},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.fault) + ", " + row.entry);
        control.setFilesErrorMessage(std::nullopt);
        // Inside the loop full is this flag and no longer the system's text of the same name
        // above.
        const bool full = std::string(row.fault) == "a full disk";
        // Where the copy or the archive is made first, a file: no folder can be made there.
        if (!full) {
            // A staging folder left by an earlier row would keep the file from being written at
            // this path.
            QDir(staging).removeRecursively();
            write(staging, "in the way");
        }
        {
            // The limit ends with this block, before the checks below read the store. It is set
            // just for the rows with a full disk.
            std::optional<zp::test::FileSizeLimit> limit;
            if (full) limit.emplace(8);
            menuEntry(tile(id), row.entry);
            // The menu entry merely opens the field; Return is what attempts to write the new
            // name.
            if (std::string(row.entry) == "Rename") {
                QTest::keyClicks(tile(id)->renameField(), " renamed");
                QTest::keyClick(tile(id)->renameField(), Qt::Key_Return);
            }
            // Move to Bin asks first, so its question has to be confirmed before the archive is
            // attempted.
            if (auto* confirmation = browser()->deleteConfirmation())
                confirmation->findChild<QPushButton*>("confirmDelete")->click();
            QApplication::processEvents();
        }
        // Removes the file put in the way. In the other rows nothing was put there, and a folder
        // at this path is not removed by this call.
        QFile::remove(staging);
        ASSERT_TRUE(control.filesErrorMessage());
        EXPECT_EQ(control.filesErrorMessage()->title, row.entry);
        const QString description = control.filesErrorMessage()->description;
        if (row.description.endsWith(QStringLiteral(": ")))
            EXPECT_TRUE(description.startsWith(row.description) && description.size() > row.description.size())
                << description.toStdString();
        else
            EXPECT_EQ(description.toStdString(), row.description.toStdString());
        // Hidden entries are listed as well, so a half-made copy left under a name with a leading
        // dot would show.
        EXPECT_EQ(QDir(store).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{id});
        EXPECT_EQ(read(store + "/" + id + "/property.json"), "{\"name\":\"Kept\"}\n");
        EXPECT_FALSE(QFileInfo::exists(trashFolder() + "/files/Kept.mvl"));
    }
}

TEST_F(BrowserTest, ThumbnailsAreDecodedOnceNotAtEveryPaint) {
    const QString id = newProject("Pictured");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(store + "/" + id + "/thumbnail.png");
    show();
    ASSERT_TRUE(tile(id));
    for (int i = 0; i < 3; ++i) tile(id)->repaint();
    // The three repaints, besides the painting done by show(), share one decoded picture.
    EXPECT_EQ(browser()->state().thumbnails.decodes(), 1);
    const QImage drawn = tile(id)->grab().toImage();
    // The picture has a single colour, so a point inside it shows that colour however the picture
    // was scaled or cropped.
    EXPECT_EQ(drawn.pixelColor(100, 75), QColor(Qt::darkCyan));
    // A rewritten picture is read again.
    picture.fill(Qt::darkRed);
    picture.save(store + "/" + id + "/thumbnail.png");
    // Sets the file's time explicitly, because two saves in quick succession may carry the same
    // one and the change could then go unnoticed.
    setAge(store + "/" + id + "/thumbnail.png", -5);
    tile(id)->repaint();
    EXPECT_EQ(browser()->state().thumbnails.decodes(), 2);
}

TEST_F(BrowserTest, ExportInATilesMenuOpensTheProjectBehindTheBrowserWithTheDialogOverIt) {
    const QString id = newProject("Shared");
    show();
    ASSERT_TRUE(tile(id));
    menuEntry(tile(id), "Export");
    EXPECT_EQ(browser()->state().selectedProjectID(), id);
    // The dialog comes after the project has opened, so it is awaited; the project is current by
    // the time it is presented.
    ASSERT_TRUE(waitUntil([&] { return control.isPresentingExporting(); }));
    EXPECT_EQ(control.currentProject().id, id);
    EXPECT_TRUE(control.isProjectPickerPresented()) << "the browser stays";
    EXPECT_FALSE(browser()->state().operationInProgress());
    ExportModal* modal = window->exchange()->exportModal();
    ASSERT_TRUE(modal);
    EXPECT_TRUE(modal->isVisible());
    shot("browser-export");
    QTest::mouseClick(modal->form()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(control.isPresentingExporting());
    ASSERT_TRUE(browser());
    EXPECT_FALSE(browser()->state().operationInProgress());
    // Held open behind the browser by this very program, it is not another's.
    browser()->projects().reload();
    ASSERT_TRUE(tile(id));
    EXPECT_FALSE(tile(id)->project().inUse);
}

TEST_F(BrowserTest, TheImportButtonAsksForAFileOfAnImportableKind) {
    show();
    QStringList filters;
    // Takes the place of the system's file dialog: it notes the filters offered and answers with
    // no file, as a cancelled dialog does, so nothing blocks and no import starts.
    window->exchange()->setOpenPanel([&](QWidget*, QStringList const& offered, PanelAnswer answer) {
        filters = offered;
        answer(std::nullopt);
    });
    ASSERT_TRUE(browser()->importButton());
    EXPECT_EQ(browser()->importButton()->toolTip(), "Import Ctrl+Alt+I");
    browser()->importButton()->click();
    QApplication::processEvents();
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters[1], "Morvel Project (*.mvl)") << "the archive comes first in the browser";
    EXPECT_FALSE(control.isPresentingImporting());
    EXPECT_TRUE(control.isProjectPickerPresented());
}

}  // namespace

TEST_F(BrowserTest, AWheelNotchOverATileScrollsThePlatformsLinesOfAboutAThirdOfARow) {
    for (int i = 0; i < 24; ++i) newProject("Part " + std::to_string(i));
    show();
    ASSERT_TRUE(browser()->grid());
    ProjectTile* over = browser()->grid()->findChild<ProjectTile*>();
    ASSERT_TRUE(over);
    auto* area = browser()->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    // The grid must have more than two rows left to scroll, or a step could be cut short at the
    // end of the bar. The 24 projects above provide the height.
    ASSERT_GT(bar->maximum(), 2 * (ProjectTile::kHeight + ProjectsGrid::kTileBottomPadding));
    const int row = ProjectTile::kHeight + ProjectsGrid::kTileBottomPadding;
    // Two settings are tried so that a fixed step fails: with 3 lines the bar must move three
    // single steps, with 1 line just one.
    for (int lines : {3, 1}) {
        QApplication::setWheelScrollLines(lines);
        bar->setValue(0);
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        // The window system passes a notch over a tile on to the scroll area's viewport, as a
        // sent event is not: it goes there directly.
        QWidget* viewport = area->viewport();
        const QPointF inViewport = over->mapTo(viewport, at);
        // The angle is in eighths of a degree, so 120 is one notch of 15 degrees; the negative
        // sign scrolls down.
        QWheelEvent notch(inViewport, viewport->mapToGlobal(inViewport), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &notch);
        // The platform's lines make the step; three lines are about a third of a row.
        EXPECT_EQ(bar->value(), lines * bar->singleStep()) << lines << " lines";
        // Three single steps must come within a twenty-fourth of a row of a third of a row. For a
        // row of 240 pixels that is 80, give or take 10.
        EXPECT_NEAR(3 * bar->singleStep(), row / 3.0, row / 24.0) << lines << " lines";
    }
    // The setting belongs to the whole application, so Qt's usual 3 is put back for tests that run
    // afterwards.
    QApplication::setWheelScrollLines(3);
}
