// The language road: the language is picked as the settings' "Restart Now" stores
// it, Morvel starts in it, and the File menu, a tool prompt, an alert and Qt's own
// texts speak it, checked against the catalogue. The frames are kept as PNG files
// beside the test.
#include "app/projects/projectpickerbrowser.h"
#include "app/services/generalsettingsview.h"
#include "app/services/languages.h"
#include "app/services/relaunch.h"
#include "app/services/settingswindow.h"
#include "app/services/whatsnew.h"
#include "app/shell/contentview.h"
#include "app/shell/mainview.h"
#include "app/shell/morvelapp.h"
#include "app/shell/startup.h"
#include "app/shell/topmessages.h"
#include "bridge/control/commandtable.h"
#include "bridge/engineforwarder.h"
#include "engine/localization.h"
#include "tests/support/windowroad.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace zp::test;

// The catalogue's text for a key in the language, read straight from the file.
QString catalogued(const char* key, std::string const& language) {
    if (language == "en") return QString::fromUtf8(key);
    std::ifstream file(MORVEL_BUILD_RESOURCE_DIR "/zephan.xcstrings", std::ios::binary);
    const auto catalog = nlohmann::json::parse(file);
    const auto& value = catalog.at("strings").at(key).at("localizations").at(language).at("stringUnit").at("value");
    return QString::fromStdString(Localization::withEnginePlaceholders(value.get<std::string>()));
}

void keepScreen(QString const& name) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(MORVEL_TEST_OUTPUT_DIR "/") + name);
}

// Every character has a glyph in the font or in one Qt falls back to: no empty boxes.
::testing::AssertionResult drawable(QString const& text, QFont const& font) {
    const QFontMetrics metrics(font);
    for (char32_t c : text.toUcs4())
        if (c > u' ' && !metrics.inFontUcs4(c))
            return ::testing::AssertionFailure() << "no glyph for U+" << std::hex << uint32_t(c) << " in \""
                                                 << text.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

class LanguageRoad : public ::testing::TestWithParam<const char*> {};

// The welcome sentence of the language's release notes, then the English one.
QStringList notesWelcome(std::string const& code) {
    QStringList sentences;
    for (const QString& name : {releaseNotesFileName(QString::fromStdString(code)), releaseNotesFileName({})}) {
        QFile file(QStringLiteral(MORVEL_BUILD_RESOURCE_DIR "/") + name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (lines.size() > 2) sentences << lines[2].trimmed();
    }
    return sentences;
}

TEST_P(LanguageRoad, MorvelStartsInThePickedLanguage) {
    if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
    const std::string code = GetParam();
    const QString qcode = QString::fromStdString(code);
    // "Restart Now" stores the pick; the start reads it. English comes after another pick.
    const Relauncher stays{[] { return true; }, [] {}};
    if (code == "en") relaunchWithLanguage(QStringLiteral("de"), UserSettings::standard(), stays);
    relaunchWithLanguage(qcode, UserSettings::standard(), stays);

    EngineForwarder engine;
    StartupPlaces places = currentStartupPlaces();
    EXPECT_EQ(places.localeName, qcode);
    places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
    startApplication(engine, places);
    {
        MorvelApp morvel(engine, *places.resourceFolder);
        MainWindow& window = morvel.window();
        window.resize(1200, 800);
        window.show();
        parkDisplayPointer(window);
        EXPECT_TRUE(activateUntilActive(&window));
        spin(300);

        // The File menu and its first entry.
        auto* file = window.findChild<QMenu*>(QStringLiteral("fileMenu"));
        ASSERT_TRUE(file);
        // The title as catalogued, with the mark of its mnemonic.
        EXPECT_EQ(file->title(), catalogued("&File", code));
        ASSERT_FALSE(file->actions().isEmpty());
        EXPECT_EQ(file->actions().first()->text(), catalogued("&New Project", code));
        file->popup(window.mapToGlobal(QPoint(20, 20)));
        spin(300);
        for (QAction* action : file->actions()) EXPECT_TRUE(drawable(action->text(), file->font()));
        keepScreen(QStringLiteral("language-road-%1-file-menu.png").arg(qcode));
        file->hide();

        // The welcome panel's sentence is shown whole, however long the language writes it.
        const QString sentence = catalogued("Create your first model by tapping on the ", code);
        QLabel* welcome = nullptr;
        for (auto* label : window.findChildren<QLabel*>())
            if (label->text() == sentence) welcome = label;
        ASSERT_TRUE(welcome);
        EXPECT_GE(welcome->width(), welcome->sizeHint().width());

        // A tool prompt: a new project opens in its sketch, and E starts the extrusion.
        auto& control = morvel.control();
        auto* browser = qobject_cast<ProjectPickerBrowser*>(window.container()->browser());
        ASSERT_TRUE(browser);
        QTest::mouseClick(browser->newProjectButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !control.isProjectPickerPresented() && control.mode() == 1; }));
        EXPECT_EQ(control.currentProjectName(), catalogued("Untitled", code));
        auto* view = window.findChild<QOpenGLWidget*>();
        ASSERT_TRUE(view);
        EXPECT_TRUE(activateUntilActive(&window));
        ASSERT_TRUE(pressUntil(view, Qt::Key_E, [&] { return control.mode() == 2; }))
            << "E did not start the extrusion";
        auto* messages = window.findChild<TopMessages*>();
        ASSERT_TRUE(messages);
        const QString prompt = catalogued("Extrude", code) + QStringLiteral(" :") +
                               catalogued("select contours to extrude", code);
        EXPECT_TRUE(waitFor([&] { return messages->text() == prompt; })) << messages->text().toStdString();
        EXPECT_TRUE(drawable(prompt, messages->font()));
        spin(300);
        keepScreen(QStringLiteral("language-road-%1-extrude.png").arg(qcode));

        // An alert: picking another language in the settings asks to restart.
        window.settingsAction()->trigger();
        ASSERT_TRUE(waitFor([&] { return window.settingsWindow() && window.settingsWindow()->isVisible(); }));
        // In the settings' fixed frame every title, toggle and note is shown whole.
        auto* general = window.settingsWindow()->findChild<GeneralSettingsView*>();
        ASSERT_TRUE(general);
        for (auto* label : general->findChildren<QLabel*>()) {
            if (label->wordWrap()) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        for (auto* toggle : general->findChildren<QCheckBox*>())
            EXPECT_GE(toggle->width(), toggle->sizeHint().width()) << toggle->text().toStdString();
        auto* picker = window.settingsWindow()->findChild<QComboBox*>(QStringLiteral("languagePicker"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->currentText(), languages::name(*languages::fromCode(qcode)));
        const int other = (picker->currentIndex() + 1) % picker->count();
        picker->setCurrentIndex(other);
        emit picker->activated(other);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(waitFor([&] {
            alert = window.settingsWindow()->findChild<QMessageBox*>(QStringLiteral("languageAlert"));
            return alert && alert->isVisible();
        }));
        EXPECT_EQ(alert->text(), catalogued("Change Language", code));
        EXPECT_EQ(alert->informativeText(), catalogued("Morvel needs to restart to change the language", code));
        EXPECT_EQ(alert->findChild<QPushButton*>(QStringLiteral("restartNow"))->text(),
                  catalogued("Restart Now", code));
        EXPECT_TRUE(drawable(alert->text(), alert->font()));
        spin(300);
        keepScreen(QStringLiteral("language-road-%1-alert.png").arg(qcode));
        alert->escapeButton()->click();
        // Nothing changed: the picker shows the running language again.
        EXPECT_EQ(picker->currentText(), languages::name(*languages::fromCode(qcode)));
        window.settingsWindow()->close();

        // What's New speaks the language too.
        ZPCommand::command(ZPCommandKey::WhatIsNew).action(control);
        QTextBrowser* notes = nullptr;
        ASSERT_TRUE(waitFor([&] {
            notes = window.findChild<QTextBrowser*>(QStringLiteral("whatsNewNotes"));
            return notes && notes->isVisible();
        }));
        const QStringList opening = notesWelcome(code);
        ASSERT_EQ(opening.size(), 2);
        EXPECT_TRUE(notes->toPlainText().contains(opening[0])) << notes->toPlainText().toStdString();
        EXPECT_EQ(notes->toPlainText().contains(opening[1]), code == "en");
        spin(300);
        keepScreen(QStringLiteral("language-road-%1-whats-new.png").arg(qcode));
        notes->window()->close();

        // Every text looked up on the way is one the catalogue translates.
        for (auto const& key : Localization::LocalizationManager::shared()->uncataloguedKeys())
            ADD_FAILURE() << "looked up but not in the catalogue: \"" << key << "\"";

        // Qt's own texts: the colour panel of View > Show Colors.
        QAction* showColors = window.findChild<QAction*>(QStringLiteral("ShowColors"));
        ASSERT_TRUE(showColors);
        EXPECT_EQ(showColors->text(), catalogued("Show &Colors", code));
        showColors->trigger();
        auto* panel = window.findChild<QColorDialog*>(QStringLiteral("sharedColorPanel"));
        ASSERT_TRUE(panel);
        const QString pick = QCoreApplication::translate("QColorDialog", "&Pick Screen Color");
        EXPECT_EQ(pick == QStringLiteral("&Pick Screen Color"), code == "en") << pick.toStdString();
        bool shown = false;
        for (auto* button : panel->findChildren<QPushButton*>()) shown = shown || button->text() == pick;
        EXPECT_TRUE(shown);
        panel->close();
    }
    engine.resetBridge();
}

INSTANTIATE_TEST_SUITE_P(SixLanguages, LanguageRoad, ::testing::Values("en", "de", "it", "ja", "es", "fr"),
                         [](auto const& info) { return std::string(info.param); });

}  // namespace
