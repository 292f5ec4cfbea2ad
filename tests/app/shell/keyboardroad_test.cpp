// The window by keys alone, on the real engine and GL view: a project opened from the
// browser's grid with arrows and Return, a tile's menu and rename from its keys, Return on
// the focused button, the menus reached with F10, Alt and their mnemonics, and a focus
// mark on every control that Tab reaches in the welcome view, the browser's grid, the
// export panel and the project's 3D view.
#include "app/projects/exportchoices.h"
#include "app/projects/exportforms.h"
#include "app/projects/exportmodal.h"
#include "app/projects/inputmeshmodal.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projectnamefield.h"
#include "app/projects/projecttile.h"
#include "app/projects/segmentedpicker.h"
#include "app/projects/welcomeview.h"
#include "app/shell/appsidebar.h"
#include "app/shell/exchangepresenter.h"
#include "app/toolbar/sidecontrolsbar.h"
#include "tests/support/windowroadfixture.h"

#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zp::test;

class KeyboardRoad : public RunningMorvelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startMorvel(QSize(1200, 800)));
        if (!morvel) return;
        closeWhatsNew();
        ASSERT_TRUE(activateUntilActive(&window()));
        spin(100);
    }
    MainWindow& window() { return morvel->window(); }
    ZephanControl& control() { return morvel->control(); }
    ProjectPickerBrowser* browser() { return qobject_cast<ProjectPickerBrowser*>(window().container()->browser()); }

    // A key where the keyboard is, as the display would hand it on.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // An open menu has the keyboard before any widget of the window.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = &window();
        QTest::keyClick(target, key, modifiers);
        spin(60);
    }

    // The sample project twice: two tiles to move between.
    void twoProjects() {
        ASSERT_TRUE(browser() && browser()->welcome());
        browser()->welcome()->addSampleButton()->click();
        ASSERT_TRUE(waitFor([&] { return browser()->grid() && browser()->grid()->tiles().size() == 1; }));
        ProjectTile* tile = browser()->grid()->tiles().front();
        std::unique_ptr<QMenu> menu(tile->makeContextMenu(&window()));
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Duplicate")) action->trigger();
        ASSERT_TRUE(waitFor([&] { return browser()->grid()->tiles().size() == 2; }));
        spin(200);
    }

    // A new project, with the export panel over it and the keyboard in the panel.
    void openExportPanel(ExportModal*& modal) {
        control().newProject();
        ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
        control().setIsPresentingExporting(true);
        ASSERT_TRUE(waitFor([&] { return (modal = window().findChild<ExportModal*>()) && modal->isVisible(); }));
        ASSERT_TRUE(activateUntilActive(modal));
    }

    // Tab until the keyboard is on what found answers for, at most a lap of stops.
    bool tabTo(std::function<bool(QWidget*)> const& found) {
        for (int stop = 0; stop < 40; ++stop) {
            if (found(QApplication::focusWidget())) return true;
            press(Qt::Key_Tab);
        }
        return found(QApplication::focusWidget());
    }

    // Every stop of one lap of Tab inside within shows that it has the keyboard: it looks
    // otherwise once the keyboard has left it.
    void expectFocusMarkOnEveryTabStop(QWidget& within, char const* where) {
        SCOPED_TRACE(where);
        std::vector<QWidget*> lap;
        // The first Tab shows the window that marks are wanted.
        press(Qt::Key_Tab);
        for (int stop = 0; stop < 60; ++stop) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && within.isAncestorOf(focused)) {
                if (!lap.empty() && focused == lap.front()) break;
                lap.push_back(focused);
                const QImage marked = focused->grab().toImage();
                press(Qt::Key_Tab);
                if (QApplication::focusWidget() == focused) continue;
                EXPECT_NE(focused->grab().toImage(), marked)
                    << describe(focused) << " looks the same with and without the keyboard";
            } else {
                press(Qt::Key_Tab);
            }
        }
        EXPECT_GT(lap.size(), 1u);
    }
};

TEST_F(KeyboardRoad, AProjectOpensFromTheBrowsersGridWithArrowsAndReturn) {
    ASSERT_NO_FATAL_FAILURE(twoProjects());
    ProjectsGrid* grid = browser()->grid();
    const auto tiles = grid->tiles();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == grid; })) << "Tab never reaches the grid";

    // Arrows move along the row and back, and stop at its ends.
    ProjectTile* first = tiles[0];
    ProjectTile* second = tiles[1];
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return grid->currentTile() == first; }));
    press(Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return grid->currentTile() == second; }));
    press(Qt::Key_Right);
    EXPECT_EQ(grid->currentTile(), second) << "the last tile stays the last";
    press(Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return grid->currentTile() == first; }));
    press(Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return grid->currentTile() == second; }));
    press(Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return grid->currentTile() == first; }));

    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !control().isProjectPickerPresented(); }, 20000)) << "Return opened nothing";
}

TEST_F(KeyboardRoad, ATilesMenuOpensWithTheMenuKeyOrShiftF10AndF2StartsItsRename) {
    ASSERT_NO_FATAL_FAILURE(twoProjects());
    ProjectsGrid* grid = browser()->grid();
    const auto tiles = grid->tiles();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == grid; })) << "Tab never reaches the grid";
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return grid->currentTile() == tiles[1]; }));

    // Either key opens the menu of the tile the keyboard is on, with its entries under the keyboard.
    for (QKeyCombination keys : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        press(keys.key(), keys.keyboardModifiers());
        ASSERT_TRUE(waitFor([&] { return openMenu() != nullptr; })) << "no menu opened";
        EXPECT_EQ(openMenu()->parentWidget(), tiles[1]);
        EXPECT_EQ(openMenu()->objectName(), QStringLiteral("tileMenu"));
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !openMenu(); }));
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
    // F2 opens the name for editing; Return keeps what was typed.
    press(Qt::Key_F2);
    ProjectNameField* field = tiles[1]->renameField();
    ASSERT_TRUE(waitFor([&] { return field && field->isVisible() && QApplication::focusWidget() == field; }))
        << "the keyboard is on " << describe(QApplication::focusWidget());
    QTest::keyClicks(field, QStringLiteral("Renamed by keys"));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return tiles[1]->project().name == QLatin1String("Renamed by keys"); }))
        << tiles[1]->project().name.toStdString();
}

TEST_F(KeyboardRoad, TheKeyboardStaysOnTheTileAfterItsRenameEndsWithReturnOrEscape) {
    ASSERT_NO_FATAL_FAILURE(twoProjects());
    ProjectsGrid* grid = browser()->grid();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == grid; })) << "Tab never reaches the grid";
    press(Qt::Key_Left);
    ProjectTile* tile = grid->tiles()[0];
    ASSERT_TRUE(waitFor([&] { return grid->currentTile() == tile; }));
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (Qt::Key ending : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(ending).toString().toStdString());
        press(Qt::Key_F2);
        ASSERT_TRUE(waitFor([&] { return tile->renameField() && QApplication::focusWidget() == tile->renameField(); }));
        press(Qt::Key_End);
        QTest::keyClicks(tile->renameField(), QStringLiteral(" again"));
        press(ending);
        ASSERT_TRUE(waitFor([&] { return tile->renameField()->isHidden(); }));
        spin(200);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keyboard is on " << describe(QApplication::focusWidget());
        EXPECT_EQ(grid->currentTile(), tile);
        // The tile's keys work on at once.
        press(Qt::Key_Menu);
        ASSERT_TRUE(waitFor([&] { return openMenu() != nullptr; })) << "the Menu key opened no menu";
        EXPECT_EQ(openMenu()->parentWidget(), tile);
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !openMenu(); }));
    }
    EXPECT_EQ(tile->project().name.count(QStringLiteral(" again")), 1) << tile->project().name.toStdString();
    // Return opens the renamed project, not what lies next in the window.
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !control().isProjectPickerPresented(); }, 20000)) << "Return opened nothing";
}

TEST_F(KeyboardRoad, ARightClickOnATileNotYetSelectedOpensItsMenuAtOnce) {
    ASSERT_NO_FATAL_FAILURE(twoProjects());
    ProjectsGrid* grid = browser()->grid();
    // The duplicate's copy is selected; the other tile is not.
    ProjectTile* tile = grid->tiles()[0] == grid->currentTile() ? grid->tiles()[1] : grid->tiles()[0];
    // As the display hands a click on: through the window, which makes the menu request.
    const QPoint at = tile->mapTo(&window(), QPoint(ProjectTile::kWidth / 2, ProjectTile::kThumbnailHeight / 2));
    QTest::mouseMove(window().windowHandle(), at);
    QTest::mouseClick(window().windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the right click opened no menu";
    EXPECT_EQ(menu->parentWidget(), tile);
    menu->close();
}

TEST_F(KeyboardRoad, ReturnPressesTheButtonTheKeyboardIsOn) {
    // The welcome view's "Add sample project".
    ASSERT_TRUE(browser() && browser()->welcome());
    QPushButton* addSample = browser()->welcome()->addSampleButton();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == addSample; })) << "Tab never reaches Add sample project";
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return browser()->grid() && browser()->grid()->tiles().size() == 1; }))
        << "Return added no sample project";

    // The export panel's Export, Enter on the keypad as well: the archive's, as the new
    // project holds no body for the other formats to write.
    ExportModal* modal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openExportPanel(modal));
    modal->chooseExport(ExportType::morvel);
    QPushButton* exportButton = modal->form()->exportButton();
    ASSERT_NE(exportButton, nullptr);
    QSignalSpy exported(exportButton, &QPushButton::clicked);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == exportButton; })) << "Tab never reaches Export";
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(exported.count(), 1) << "Enter did not press Export";
}

TEST_F(KeyboardRoad, ReturnPressesTheSheetsDefaultFromItsPickerWhoseArrowsChoose) {
    control().newProject();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("facet.stl"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                   "endloop\nendfacet\nendsolid t\n");
    }
    control().setImportMeshURL(ImportMesh{path, {}});
    InputMeshModal* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = window().exchange()->meshModal()) && sheet->isVisible(); }));
    ASSERT_TRUE(activateUntilActive(sheet));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()); }));
    SegmentedPicker* units = sheet->unitPicker();
    ASSERT_TRUE(sheet->importButton()->isDefault()) << "Import is drawn as the default";
    EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("cancelImport"))->isDefault());
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w && w->parentWidget() == units; }));
    EXPECT_EQ(QApplication::focusWidget(), units->button(units->currentIndex())) << "the ring is off the chosen unit";

    // The arrows choose, the ring goes with the choice, and the ends hold.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    ASSERT_EQ(units->currentIndex(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(sheet->currentUnit(), zp::UnitLength::Centimeter);
    EXPECT_EQ(QApplication::focusWidget(), units->button(1));
    press(Qt::Key_Left);
    EXPECT_EQ(sheet->currentUnit(), zp::UnitLength::Millimeter);
    EXPECT_EQ(QApplication::focusWidget(), units->button(0));

    QSignalSpy imported(sheet->importButton(), &QPushButton::clicked);
    press(Qt::Key_Return);
    EXPECT_EQ(imported.count(), 1) << "Return on the unit picker did not press Import";
    ASSERT_TRUE(waitFor([&] { return !window().exchange()->meshModal() && !control().importMeshURL(); }, 20000));

    // The export panel opens with the keyboard on the chosen format; the arrows choose another.
    ExportModal* modal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openExportPanel(modal));
    spin(200);
    auto* formats = modal->findChild<SegmentedPicker*>(QStringLiteral("exportType"));
    ASSERT_NE(formats, nullptr);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == formats->button(formats->currentIndex()); }))
        << "the keyboard is on " << describe(QApplication::focusWidget());
    formats->button(formats->currentIndex())->setFocus(Qt::TabFocusReason);
    // A new project holds nothing but itself: the archive is the one format with something to
    // write, so the arrows go there, through another format if need be.
    const int archive = int(ExportType::morvel);
    if (formats->currentIndex() == archive) press(Qt::Key_Right);
    ASSERT_NE(formats->currentIndex(), archive);
    EXPECT_EQ(QApplication::focusWidget(), formats->button(formats->currentIndex()));
    while (formats->currentIndex() > archive) press(Qt::Key_Left);
    ASSERT_EQ(formats->currentIndex(), archive);
    EXPECT_EQ(QApplication::focusWidget(), formats->button(archive));
    ASSERT_TRUE(waitFor([&] { return modal->form() && modal->form()->isVisible(); }));
    auto* exportButton = modal->form()->findChild<QPushButton*>(QStringLiteral("export"));
    ASSERT_NE(exportButton, nullptr);
    EXPECT_TRUE(exportButton->isDefault());
    QSignalSpy exported(exportButton, &QPushButton::clicked);
    press(Qt::Key_Return);
    EXPECT_EQ(exported.count(), 1) << "Return on the format picker did not press Export";
}

TEST_F(KeyboardRoad, TheElementListIsOneTabStopWhoseKeysShowRenameOpenItsMenuAndDelete) {
    // The sample project, whose list has rows to move between.
    ASSERT_TRUE(browser() && browser()->welcome());
    browser()->welcome()->addSampleButton()->click();
    ASSERT_TRUE(waitFor([&] { return browser()->grid() && browser()->grid()->tiles().size() == 1; }));
    ProjectTile* tile = browser()->grid()->tiles().front();
    tile->tap();
    tile->tap();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented(); }, 20000));
    auto* list = window().findChild<AppSideBar*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->items().size() >= 2; }, 20000)) << list->items().size();
    spin(300);
    ASSERT_TRUE(activateUntilActive(&window()));

    // One stop between the project's name and the view (which keeps Tab for its tools), however many rows.
    auto* name = window().findChild<ProjectNameField*>();
    auto* view = window().findChild<QOpenGLWidget*>();
    name->setFocus(Qt::TabFocusReason);
    int stops = 0;
    for (int stop = 0; stop < 12 && QApplication::focusWidget() != view; ++stop) {
        press(Qt::Key_Tab);
        if (QApplication::focusWidget() && (QApplication::focusWidget() == list ||
                                            list->isAncestorOf(QApplication::focusWidget())))
            ++stops;
    }
    EXPECT_EQ(stops, 1) << "Tab stops in the list " << stops << " times";
    name->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list) << "the keyboard is on " << describe(QApplication::focusWidget());
    const QImage ringed = list->viewport()->grab().toImage();

    // The arrows move the ring along the rows, and stop at the ends.
    auto rowOfKeyboard = [&] { return list->currentIndex().row(); };
    press(Qt::Key_Up);
    EXPECT_EQ(rowOfKeyboard(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(rowOfKeyboard(), 1);
    EXPECT_NE(list->viewport()->grab().toImage(), ringed) << "the ring did not move";
    press(Qt::Key_Up);
    ASSERT_EQ(rowOfKeyboard(), 0);
    const QString identifier = list->keyboardItem()->identifier();
    auto current = [&] { return list->item(identifier); };

    // Space hides the row's element and shows it again.
    const int shown = current()->visibilityMode();
    press(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return current() && current()->visibilityMode() != shown; })) << "Space hid nothing";
    press(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return current() && current()->visibilityMode() == shown; }));

    // F2 renames in place; Return keeps the name and gives the keyboard back to the list.
    press(Qt::Key_F2);
    ASSERT_TRUE(waitFor([&] { return list->renameField() && QApplication::focusWidget() == list->renameField(); }))
        << "the keyboard is on " << describe(QApplication::focusWidget());
    list->renameField()->selectAll();
    QTest::keyClicks(list->renameField(), QStringLiteral("Named by keys"));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return current() && current()->name() == QLatin1String("Named by keys"); }));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == list; }))
        << "the keyboard is on " << describe(QApplication::focusWidget());

    // The Menu key and Shift+F10 open the row's menu; Escape gives the keyboard back.
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (QKeyCombination keys : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        QTimer::singleShot(300, [&] {
            if (QMenu* menu = openMenu()) {
                EXPECT_EQ(menu->objectName(), QStringLiteral("SideBarContextMenu"));
                EXPECT_EQ(menu->parentWidget(), list);
                menu->close();
            }
        });
        bool opened = false;
        QTimer::singleShot(200, [&] { opened = openMenu() != nullptr; });
        press(keys.key(), keys.keyboardModifiers());
        spin(400);
        EXPECT_TRUE(opened) << "no menu opened";
        EXPECT_EQ(QApplication::focusWidget(), list);
    }

    // Delete deletes the row's element, as the menu's entry does.
    const auto before = list->items().size();
    ASSERT_TRUE(control().activeSelectedIds().empty());
    press(Qt::Key_Delete);
    EXPECT_TRUE(waitFor([&] { return list->items().size() == before - 1 && !list->item(identifier); }))
        << "Delete left " << list->items().size() << " rows";
}

TEST_F(KeyboardRoad, TheToolColumnIsOneTabStopWhoseArrowsMoveAndSpacePresses) {
    control().newProject();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
    spin(500);
    auto* column = window().findChild<BarOnSideControlsView*>();
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(activateUntilActive(&window()));
    window().findChild<ProjectNameField*>()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == column; })) << "Tab never reaches the tool column";
    QWidget* first = column->keyboardControl();
    ASSERT_NE(first, nullptr);
    const QImage ringed = column->grab().toImage();
    // On to the view, and back with Shift+Tab as the display hands it on.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window().findChild<QOpenGLWidget*>());
    EXPECT_NE(column->grab().toImage(), ringed) << "the column looks the same with the keyboard as without";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), column) << "the keyboard is on " << describe(QApplication::focusWidget());
    EXPECT_EQ(column->keyboardControl(), first);

    // Down to a tool that is not the current one, and Space takes it.
    press(Qt::Key_Up);
    EXPECT_EQ(column->keyboardControl(), first) << "the first stays the first";
    auto* chosen = qobject_cast<QAbstractButton*>(first);
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Down);
        chosen = qobject_cast<QAbstractButton*>(column->keyboardControl());
        if (chosen && chosen != first && chosen->objectName() == ZPCommand::command(ZPCommandKey::SketchRectangle).tooltip)
            break;
    }
    ASSERT_TRUE(chosen && chosen->objectName() == ZPCommand::command(ZPCommandKey::SketchRectangle).tooltip)
        << "the arrows never reached the rectangle tool";
    press(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return control().subMode() == 4; })) << "Space took no rectangle tool";
    EXPECT_EQ(QApplication::focusWidget(), column);
}

TEST_F(KeyboardRoad, ReturnOnASketchsRowOpensItAndTabGoesOnToItsToolColumnBeforeTheView) {
    // A project opened from the browser, as a user opens one.
    browser()->welcome()->addSampleButton()->click();
    ASSERT_TRUE(waitFor([&] { return browser()->grid() && browser()->grid()->tiles().size() == 1; }));
    ProjectTile* tile = browser()->grid()->tiles().front();
    tile->tap();
    tile->tap();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented(); }, 20000));
    auto* list = window().findChild<AppSideBar*>();
    ASSERT_TRUE(waitFor([&] { return list->items().size() >= 2; }, 20000));
    spin(300);
    ASSERT_TRUE(activateUntilActive(&window()));
    int sketchRow = -1;
    for (int row = 0; row < int(list->items().size()); ++row)
        if (list->items()[row]->zephanId().type == 7) sketchRow = row;
    ASSERT_GE(sketchRow, 0) << "the sample has no sketch";
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Home);
    for (int row = 0; row < sketchRow; ++row) press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return control().mode() == 1; })) << "Return on the sketch's row opened no sketch";
    spin(300);
    auto* column = window().findChild<BarOnSideControlsView*>();
    ASSERT_NE(column, nullptr);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), column) << "the keyboard is on " << describe(QApplication::focusWidget());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window().findChild<QOpenGLWidget*>())
        << "the keyboard is on " << describe(QApplication::focusWidget());
}

TEST_F(KeyboardRoad, TheMenusOpenWithF10AltAndTheirMnemonics) {
    QMenuBar* bar = window().menuBar();
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    // F10 opens the first menu; the arrows go on to the next.
    press(Qt::Key_F10);
    ASSERT_TRUE(waitFor([&] { return openMenu() != nullptr; })) << "F10 opened no menu";
    EXPECT_EQ(openMenu()->menuAction(), bar->actions().front());
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return openMenu() && openMenu()->objectName() == QLatin1String("fileMenu"); }));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !openMenu(); }));

    // Every title carries a mnemonic of its own, its text otherwise as it was.
    QStringList keys;
    for (QAction* title : bar->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
        EXPECT_FALSE(mnemonic.isEmpty()) << title->text().toStdString();
        EXPECT_FALSE(keys.contains(mnemonic.toString())) << title->text().toStdString();
        keys << mnemonic.toString();
    }
    EXPECT_EQ(bar->actions()[1]->text().remove(QLatin1Char('&')), QStringLiteral("File"));

    // Alt and the File menu's letter open it; Return takes its first entry, New Project.
    const QKeyCombination file = QKeySequence::mnemonic(bar->actions()[1]->text())[0];
    press(file.key(), file.keyboardModifiers());
    ASSERT_TRUE(waitFor([&] { return openMenu() && openMenu()->objectName() == QLatin1String("fileMenu"); }))
        << "Alt and the File menu's letter opened no File menu";
    // In the open menu each entry's own letter chooses it: New Project's.
    QAction* newProject = nullptr;
    for (QAction* entry : openMenu()->actions())
        if (entry->objectName() == QLatin1String("NewProject")) newProject = entry;
    ASSERT_TRUE(newProject);
    const QKeySequence entryLetter = QKeySequence::mnemonic(newProject->text());
    ASSERT_FALSE(entryLetter.isEmpty()) << newProject->text().toStdString();
    press(entryLetter[0].key());
    EXPECT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }))
        << "New Project did not run";

    // Alt alone, pressed and let go, puts the menu bar under the keyboard; Escape leaves it.
    ASSERT_TRUE(activateUntilActive(&window()));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(waitFor([&] { return bar->activeAction() != nullptr; })) << "Alt left the menu bar as it was";
    press(Qt::Key_Escape);
}

TEST_F(KeyboardRoad, EveryControlThatTabReachesShowsAFocusMark) {
    expectFocusMarkOnEveryTabStop(*browser(), "the welcome view");
    ASSERT_NO_FATAL_FAILURE(twoProjects());
    expectFocusMarkOnEveryTabStop(*browser(), "the browser");

    // The export panel over an open project, each format's form in turn.
    ExportModal* modal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openExportPanel(modal));
    auto* picker = modal->findChild<SegmentedPicker*>();
    ASSERT_NE(picker, nullptr);
    const auto formats = picker->findChildren<QAbstractButton*>();
    ASSERT_GT(formats.size(), 1);
    // Tab stops at the chosen segment; the arrows choose along them.
    for (int index = 0; index < formats.size(); ++index) {
        QAbstractButton* format = formats[index];
        ASSERT_TRUE(tabTo([&](QWidget* w) { return formats.contains(w); }))
            << "the keyboard is on " << describe(QApplication::focusWidget());
        for (int i = 0; i < formats.size(); ++i) press(Qt::Key_Left);
        for (int i = 0; i < index; ++i) press(Qt::Key_Right);
        ASSERT_EQ(QApplication::focusWidget(), format);
        press(Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return format->isChecked(); })) << describe(format);
        spin(100);
        expectFocusMarkOnEveryTabStop(*modal, qPrintable(QStringLiteral("the export panel for ") + format->text()));
    }
}

TEST_F(KeyboardRoad, TheViewShowsAFocusMarkWhileTabHasBroughtTheKeyboardToIt) {
    control().newProject();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
    spin(500);
    auto* name = window().findChild<ProjectNameField*>();
    auto* view = window().findChild<QOpenGLWidget*>();
    ASSERT_TRUE(name && view);
    ASSERT_TRUE(activateUntilActive(&window()));
    // The view as the display shows it, the pieces laid over it included.
    auto shown = [&] {
        spin(300);
        const QPoint at = view->mapTo(&window(), QPoint(0, 0));
        return window().screen()->grabWindow(window().winId(), at.x(), at.y(), view->width(), view->height()).toImage();
    };
    name->setFocus(Qt::OtherFocusReason);
    const QImage unmarked = shown();
    // On past the element list and the tool's column.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == view; })) << "the keyboard is on " << describe(QApplication::focusWidget());
    EXPECT_NE(shown(), unmarked) << "the view looks the same with the keyboard as without";
    // Clicked away, the keyboard leaves the view and its mark goes.
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(shown(), unmarked) << "the mark stayed after the keyboard left";
}

}  // namespace
