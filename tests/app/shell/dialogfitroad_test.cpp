// The program's other windows on a laptop's screen: run by ownscreen.sh on a display of
// its own at the size and scale it names. What's New at a first start, the settings and
// their alert, the video sheet, the feedback form, the export dialog with each of its
// forms, the STL unit sheet, the colour panel, the save and open panels and the update
// offer each lie inside the screen, every control of theirs where a click there reaches
// it, and Tab reaches each control that takes the keyboard.
#include "app/feedback/feedbackview.h"
#include "app/projects/exportmodal.h"
#include "app/projects/filepanels.h"
#include "app/projects/inputmeshmodal.h"
#include "app/projects/segmentedpicker.h"
#include "app/services/updateofferdialog.h"
#include "app/services/videotutorialview.h"
#include "app/shell/exchangepresenter.h"
#include "tests/support/reachable.h"
#include "tests/support/windowroadfixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QVideoWidget>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

// What a person clicks, types into or scrolls, as the window shows it now; a scroll
// area's own bars and the buttons inside them are parts of the area.
std::vector<QWidget*> controlsOf(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || qobject_cast<QScrollBar*>(widget)) continue;
        if (qobject_cast<QAbstractScrollArea*>(widget->parentWidget())) continue;
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
                             qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QTabBar*>(widget) ||
                             qobject_cast<QTextEdit*>(widget) || qobject_cast<QVideoWidget*>(widget);
        if (control) controls.push_back(widget);
    }
    return controls;
}

template <typename Window>
Window* shownWindow(QString const& name = {}) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(top); window && window->isVisible() &&
                                                       (name.isEmpty() || window->objectName() == name))
            return window;
    return nullptr;
}

class DialogOnScreen : public RunningMorvelTest {
protected:
    void SetUp() override {
        // A version of its own, as the program has: What's New opens at the first start.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
        ASSERT_NO_FATAL_FAILURE(startMorvel(std::nullopt));
        if (!morvel) return;
        ASSERT_NO_FATAL_FAILURE(expectTheScreenOwnScreenMade(*morvel->window().screen()));
    }
    MainWindow& window() { return morvel->window(); }
    ZephanControl& control() { return morvel->control(); }

    // Once it is shown and has settled: inside the screen's available area, each control
    // inside it where a click reaches it, and each control that takes Tab reached by it.
    void expectFitsTheScreen(QWidget* shown, char const* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(shown);
        spin(400);
        ASSERT_TRUE(shown->isVisible());
        keep(shown->screen()->grabWindow(0).toImage(),
             QStringLiteral("%1 %2@%3.png")
                 .arg(QString::fromUtf8(what), qEnvironmentVariable("MORVEL_TEST_SCREEN"),
                      qEnvironmentVariable("QT_SCALE_FACTOR"))
                 .toUtf8()
                 .constData());
        const QRect screen = shown->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(shown->frameGeometry()))
            << "window " << area(shown->frameGeometry()) << ", screen " << area(screen);
        const auto controls = controlsOf(*shown);
        EXPECT_FALSE(controls.empty());
        for (QWidget* control : controls) EXPECT_TRUE(reachable(control));
        expectTabReachesEach(*shown, controls);
    }

    static void expectTabReachesEach(QWidget& shown, std::vector<QWidget*> const& controls) {
        shown.activateWindow();
        spin(100);
        QSet<QWidget*> reached;
        for (size_t step = 0; step < 2 * controls.size() + 4; ++step) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != &shown) focus = &shown;
            reached.insert(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        for (QWidget* control : controls) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isEnabled()) continue;
            const bool found = std::any_of(reached.begin(), reached.end(), [&](QWidget* w) {
                return w == control || control->isAncestorOf(w) || (control->focusProxy() == w);
            });
            EXPECT_TRUE(found) << describe(control) << " is never reached by Tab";
        }
    }

    void openNewProject() {
        control().newProject();
        ASSERT_TRUE(waitFor([&] { return control().mode() == 1 && !control().isProjectPickerPresented(); }));
        spin(300);
    }
};

TEST_F(DialogOnScreen, WhatsNewAtTheFirstStart) {
    QWidget* notes = nullptr;
    ASSERT_TRUE(waitFor([&] { return (notes = shownWindow<QWidget>(QStringLiteral("WhatsNewWindow"))); }));
    expectFitsTheScreen(notes, "What's New");
}

TEST_F(DialogOnScreen, TheSettingsAndTheirAlert) {
    closeWhatsNew();
    window().settingsAction()->trigger();
    auto* settings = shownWindow<QWidget>(QStringLiteral("SettingsWindow"));
    expectFitsTheScreen(settings, "the settings");
    auto* picker = settings ? settings->findChild<QComboBox*>(QStringLiteral("languagePicker")) : nullptr;
    ASSERT_TRUE(picker);
    const int other = (picker->currentIndex() + 1) % picker->count();
    picker->setCurrentIndex(other);
    emit picker->activated(other);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] {
        alert = settings->findChild<QMessageBox*>(QStringLiteral("languageAlert"));
        return alert && alert->isVisible();
    }));
    expectFitsTheScreen(alert, "the language alert");
    alert->escapeButton()->click();
}

TEST_F(DialogOnScreen, TheVideoSheet) {
    closeWhatsNew();
    // A closed local port: the player stands ready without a picture.
    control().setTutorialVideo(
        TutorialItemTip{TutorialfeedItem{"Extrude", "Pull a region", QUrl("http://127.0.0.1:9/extrude.mp4"), "Extrude",
                                         std::nullopt}});
    control().setIsPresentingVideoTutorials(true);
    VideoTutorialView* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = window().findChild<VideoTutorialView*>()) && sheet->isVisible(); }));
    ASSERT_TRUE(sheet->findChild<QVideoWidget*>());
    expectFitsTheScreen(sheet, "the video sheet");
}

TEST_F(DialogOnScreen, TheFeedbackForm) {
    closeWhatsNew();
    control().setIsPresentingFeedback(true);
    FeedbackView* form = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form = window().findChild<FeedbackView*>()) && form->isVisible(); }));
    expectFitsTheScreen(form, "the feedback form");
}

TEST_F(DialogOnScreen, TheExportDialogWithEachForm) {
    closeWhatsNew();
    ASSERT_NO_FATAL_FAILURE(openNewProject());
    control().setIsPresentingExporting(true);
    ExportModal* modal = nullptr;
    ASSERT_TRUE(waitFor([&] { return (modal = window().exchange()->exportModal()) && modal->isVisible(); }));
    for (int type = 0; type < exportTypeCount; ++type) {
        modal->chooseExport(ExportType(type));
        expectFitsTheScreen(modal, modal->picker()->button(type)->text().toStdString().c_str());
    }
}

TEST_F(DialogOnScreen, TheStlUnitSheet) {
    closeWhatsNew();
    ASSERT_NO_FATAL_FAILURE(openNewProject());
    const QString file = home.filePath(QStringLiteral("part.stl"));
    QFile stl(file);
    ASSERT_TRUE(stl.open(QIODevice::WriteOnly));
    stl.write("solid part\nendsolid part\n");
    stl.close();
    control().setImportMeshURL(ImportMesh{file, {}});
    InputMeshModal* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = window().exchange()->meshModal()) && sheet->isVisible(); }));
    expectFitsTheScreen(sheet, "the STL unit sheet");
    sheet->reject();
}

TEST_F(DialogOnScreen, TheAlertOfAFileWithALongName) {
    closeWhatsNew();
    // 195 characters without a space, the name the alert tells the reason for.
    const QString name = QString(191, QLatin1Char('n')) + QStringLiteral(".stp");
    const QString file = home.filePath(name);
    QFile step(file);
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write("not a STEP file\n");
    step.close();
    control().importFile(file);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = window().filesErrorAlert()) && alert->isVisible(); }, 30000));
    // Its words may break anywhere: the breaks are invisible, the name is whole.
    const QString told = QString(alert->text() + alert->informativeText()).remove(QChar(0x200B));
    ASSERT_TRUE(told.contains(name)) << "the alert names the file: " << told.toStdString();
    expectFitsTheScreen(alert, "the alert of a long file name");
    // Each text broken into lines as wide as the alert allows, every line of it shown.
    for (QLabel* label : alert->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->text().toStdString());
        const QRect shown(label->mapTo(alert, QPoint(0, 0)), label->size());
        EXPECT_TRUE(alert->rect().contains(shown)) << "label " << area(shown) << " in " << area(alert->rect());
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << "a word wider than its line";
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "lines cut off";
        }
    }
    ASSERT_FALSE(alert->buttons().isEmpty());
    alert->buttons().front()->click();
}

TEST_F(DialogOnScreen, TheColourPanel) {
    closeWhatsNew();
    QAction* showColors = window().findChild<QAction*>(QStringLiteral("ShowColors"));
    ASSERT_TRUE(showColors);
    showColors->trigger();
    expectFitsTheScreen(window().findChild<QColorDialog*>(QStringLiteral("sharedColorPanel")), "the colour panel");
}

TEST_F(DialogOnScreen, TheSaveAndOpenPanels) {
    closeWhatsNew();
    systemSavePanel()(&window(), SavePanelRequest{QStringLiteral("Untitled"), QStringLiteral("STL (*.stl)"),
                                                  QStringLiteral("stl")},
                      [](auto const&) {});
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitFor([&] { return (panel = window().findChild<QFileDialog*>()) && panel->isVisible(); }));
    expectFitsTheScreen(panel, "the save panel");
    panel->reject();
    spin(200);
    systemOpenPanel()(&window(), {QStringLiteral("stl")}, [](auto const&) {});
    ASSERT_TRUE(waitFor([&] {
        for (auto* shown : window().findChildren<QFileDialog*>())
            if (shown != panel && shown->isVisible()) panel = shown;
        return panel->isVisible();
    }));
    expectFitsTheScreen(panel, "the open panel");
    panel->reject();
}

TEST_F(DialogOnScreen, TheUpdateOffer) {
    closeWhatsNew();
    QString notes;
    for (int line = 0; line < 60; ++line) notes += QStringLiteral("A change of this version, line %1.\n").arg(line);
    auto* offer = new UpdateOfferDialog(UpdateOffer{QStringLiteral("9.0.0"), notes, QUrl("https://example.com")},
                                        QStringLiteral("1.0.0"), [](QUrl const&) { return true; }, &window());
    offer->setAttribute(Qt::WA_DeleteOnClose);
    offer->open();
    expectFitsTheScreen(offer, "the update offer");
    offer->reject();
}

}  // namespace
