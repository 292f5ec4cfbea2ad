// The keys road, under a display without a window manager: every shortcut of the
// command table, pressed in the browser and in a project, reaches its menu entry
// wherever the entry is enabled and nothing where it is not, with no key claimed
// twice; the window is made active once, at the start, as a person's first click
// would, and keeps the keyboard when a project opens.
#include "app/commands/appcommands.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projecttile.h"
#include "app/projects/welcomeview.h"
#include "app/services/whatsnew.h"
#include "app/toolbar/dropdownmenu.h"
#include "app/shell/morvelapp.h"
#include "app/shell/startup.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtmainqueue.h"
#include "engine/localization.h"
#include "tests/support/windowroad.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zp::test;
using K = ZPCommandKey;

// Qt's warnings about keys that more than one action claims, while the recorder lives.
class AmbiguityRecorder {
public:
    AmbiguityRecorder() {
        instance() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, QMessageLogContext const& where, QString const& text) {
            if (text.contains(QLatin1String("Ambiguous shortcut"))) instance()->warnings_ << text;
            if (instance()->previous_) instance()->previous_(type, where, text);
        });
    }
    ~AmbiguityRecorder() {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    QStringList take() { return std::exchange(warnings_, {}); }

private:
    static AmbiguityRecorder*& instance() {
        static AmbiguityRecorder* recorder = nullptr;
        return recorder;
    }
    QtMessageHandler previous_ = nullptr;
    QStringList warnings_;
};

// Every row of the table that has a shortcut; the ones that leave the place or open a
// window last, in the order the walk takes them.
std::vector<K> rowsWithShortcuts() {
    const std::vector<K> last = {K::Import, K::Export, K::CloseProject, K::NewProject};
    std::vector<K> rows;
    for (int i = 0; i <= int(K::GettingStarted); ++i) {
        const K key = K(i);
        if (!ZPCommand::hasRow(key) || ZPCommand::command(key).shortcut().isEmpty()) continue;
        if (std::find(last.begin(), last.end(), key) == last.end()) rows.push_back(key);
    }
    rows.insert(rows.end(), last.begin(), last.end());
    return rows;
}

class KeysRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
        installQtMainQueue();
        StartupPlaces places;
        places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
        places.projectsRoot = home.filePath("Documents");
        places.localeName = QStringLiteral("en_US");
        startApplication(engine, places);
        morvel = std::make_unique<MorvelApp>(engine, *places.resourceFolder);
        window().resize(1200, 800);
        window().move(0, 0);
        window().show();
        parkDisplayPointer(window());
        spin(300);
    }
    void TearDown() override {
        if (!morvel) return;
        // Every text looked up on the way is one the catalogue translates.
        for (auto const& key : Localization::LocalizationManager::shared()->uncataloguedKeys())
            ADD_FAILURE() << "looked up but not in the catalogue: \"" << key << "\"";
        morvel.reset();
        engine.resetBridge();
    }
    MainWindow& window() { return morvel->window(); }
    ZephanControl& control() { return morvel->control(); }

    // Presses the row's shortcut where the keyboard is, and answers whether its entry fired.
    bool press(K key) {
        CommandEntry* entry = window().commands()->entry(key);
        if (!entry) {
            ADD_FAILURE() << "no menu entry holds " << commandKeyName(key).toStdString();
            return false;
        }
        QSignalSpy fired(entry, &QAction::triggered);
        const QKeyCombination keys = entry->shortcut()[0];
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        spin(50);
        return fired.count() == 1;
    }
    // Walks the rows: each enabled entry fires on its key, each disabled one does not.
    void walk(const char* place, const std::function<void(K)>& after) {
        for (K key : rowsWithShortcuts()) {
            CommandEntry* entry = window().commands()->entry(key);
            const bool enabled = entry && entry->isEnabled();
            const std::string name = commandKeyName(key).toStdString();
            // The handover waits a turn and the display's answer: under load that can take a while.
            EXPECT_TRUE(waitFor([&] { return window().isActiveWindow(); }))
                << place << ": the window is not active before " << name;
            EXPECT_EQ(press(key), enabled) << place << ": " << name << (enabled ? " did not fire" : " fired disabled");
            EXPECT_EQ(ambiguities.take(), QStringList()) << place << ": " << name;
            after(key);
        }
    }
    // The open panel or export dialog a key opened, closed again.
    void closeDialogs() {
        spin(200);
        for (auto* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible()) dialog->reject();
        control().setIsPresentingImporting(false);
        control().setIsPresentingExporting(false);
        spin(200);
    }

    // Escape where the keyboard is: a grabbing popup, else the focused widget, else the
    // main window, where the display sends keys that no window of ours took.
    static void escapeWhereTheKeyboardIs(QWidget& fallback) {
        QWidget* target = QWidget::keyboardGrabber();
        if (!target && QApplication::activePopupWidget()) target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &fallback, Qt::Key_Escape);
        spin(300);
    }
    // Opens with open(), checks it shows, sends Escape, and tells whether it closed and the
    // keyboard went back to the window under it (the main window unless named).
    ::testing::AssertionResult closesOnEscape(const char* what, const std::function<void()>& open,
                                             const std::function<QWidget*()>& shown, QWidget* under = nullptr) {
        if (!under) under = &window();
        open();
        QWidget* widget = nullptr;
        if (!waitFor([&] { return (widget = shown()) && widget->isVisible(); }))
            return ::testing::AssertionFailure() << what << " did not open";
        spin(300);
        QPointer<QWidget> guard(widget);  // a menu may go as it closes
        escapeWhereTheKeyboardIs(window());
        // The default patience: a loaded machine may take seconds to hand the keyboard back.
        const bool closed = waitFor([&] { return !guard || !guard->isVisible(); });
        if (guard && guard->isVisible()) guard->close();
        waitFor([&] { return under->isActiveWindow(); });
        if (!closed) return ::testing::AssertionFailure() << "Escape left " << what << " open";
        if (!under->isActiveWindow())
            return ::testing::AssertionFailure() << "the window did not get the keyboard back from " << what;
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir home;
    EngineForwarder engine;
    std::unique_ptr<MorvelApp> morvel;
    AmbiguityRecorder ambiguities;
};

TEST_F(KeysRoad, EveryShortcutReachesItsCommandInTheBrowserAndInAProject) {
    ASSERT_TRUE(activateUntilActive(&window()));
    ASSERT_TRUE(control().isProjectPickerPresented());

    walk("browser", [&](K key) {
        if (key == K::Import || key == K::Export) closeDialogs();
    });
    // The last row of the browser's walk, New Project, opened a project.
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
    ASSERT_NE(window().findChild<QOpenGLWidget*>(), nullptr);
    EXPECT_TRUE(waitFor([&] { return window().isActiveWindow(); }))
        << "the window lost the keyboard when the project opened";

    walk("project", [&](K key) {
        if (key == K::Import || key == K::Export) closeDialogs();
        if (key == K::CloseProject) {
            EXPECT_TRUE(waitFor([&] { return control().isProjectPickerPresented(); }));
            spin(300);
            return;
        }
        if (key == K::NewProject) {
            EXPECT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
            EXPECT_TRUE(waitFor([&] { return window().isActiveWindow(); }))
                << "the window lost the keyboard when the project opened again";
            return;
        }
        // Back to the sketch the project started in, so the next key meets the same tool.
        if (control().mode() != 1) {
            control().engine().setInputModeAndSubMode(1, 14);
            waitFor([&] { return control().mode() == 1; });
        }
    });
}

TEST_F(KeysRoad, EscapeClosesEveryDialogMenuAndPopoverOfOurs) {
    ASSERT_TRUE(activateUntilActive(&window()));
    auto visibleWindow = [](const char* name) -> QWidget* {
        for (auto* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    };
    EXPECT_TRUE(closesOnEscape("Settings", [&] { window().settingsAction()->trigger(); },
                               [&] { return visibleWindow("SettingsWindow"); }));
    // The language alert over Settings gives the keyboard back to Settings, which Escape closes next.
    window().settingsAction()->trigger();
    QWidget* settings = nullptr;
    ASSERT_TRUE(waitFor([&] { return (settings = visibleWindow("SettingsWindow")) != nullptr; }));
    auto* picker = settings->findChild<QComboBox*>(QStringLiteral("languagePicker"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(closesOnEscape("the language alert",
                               [&] {
                                   const int other = (picker->currentIndex() + 1) % picker->count();
                                   picker->setCurrentIndex(other);
                                   emit picker->activated(other);
                               },
                               [&] { return visibleWindow("languageAlert"); }, settings));
    EXPECT_TRUE(closesOnEscape("Settings after its alert", [] {}, [&] { return visibleWindow("SettingsWindow"); }));
    EXPECT_TRUE(closesOnEscape("What's New", [&] { ZPCommand::command(K::WhatIsNew).action(control()); },
                               [&] { return visibleWindow("WhatsNewWindow"); }));
    // About waits in a loop of its own: Escape is sent from inside it.
    {
        bool opened = false, closed = false;
        QTimer::singleShot(500, [&] {
            QWidget* about = QApplication::activeModalWidget();
            opened = qobject_cast<QMessageBox*>(about) != nullptr;
            escapeWhereTheKeyboardIs(window());
            closed = !about || !about->isVisible();
            if (about && about->isVisible()) static_cast<QDialog*>(about)->reject();
        });
        window().aboutAction()->trigger();
        EXPECT_TRUE(opened) << "About did not open";
        EXPECT_TRUE(closed) << "Escape left About open";
        EXPECT_TRUE(waitFor([&] { return window().isActiveWindow(); }))
            << "the window did not get the keyboard back from About";
    }

    // A project tile's menu.
    auto* browser = qobject_cast<ProjectPickerBrowser*>(window().container()->browser());
    ASSERT_TRUE(browser && browser->welcome());
    browser->welcome()->addSampleButton()->click();
    ProjectTile* tile = nullptr;
    ASSERT_TRUE(waitFor([&] { return browser->grid() && (tile = browser->grid()->findChild<ProjectTile*>()); }));
    EXPECT_TRUE(closesOnEscape("the tile's menu",
                               [&] {
                                   const QPoint at = tile->rect().center();
                                   QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tile->mapToGlobal(at));
                                   QApplication::sendEvent(tile, &menu);
                               },
                               [&]() -> QWidget* { return tile->findChild<QMenu*>(); }));

    // In a project: the export dialog and a toolbar's drop-down.
    control().newProject();
    ASSERT_TRUE(waitFor([&] { return !control().isProjectPickerPresented() && control().mode() == 1; }));
    spin(500);
    EXPECT_TRUE(closesOnEscape("the export dialog", [&] { window().commands()->entry(K::Export)->trigger(); },
                               [&] { return visibleWindow("ExportModal"); }));
    control().setIsPresentingExporting(false);
    auto* dropDown = window().findChild<zpDropDownMenuCommand*>();
    ASSERT_TRUE(dropDown);
    EXPECT_TRUE(closesOnEscape("a drop-down", [&] { dropDown->click(); },
                               [&]() -> QWidget* { return dropDown->popover(); }));
}

}  // namespace
