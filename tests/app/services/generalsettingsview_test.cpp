// The settings window: its frame, the pickers over the stored settings, and the
// language alert.
#include "app/services/languages.h"
#include "app/services/settingswindow.h"
#include "tests/app/services/shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the settings window over an INI file in a temporary folder, so tests neither see nor change
// the user's own settings. Tests act on the widgets and then look at the store, or write to the
// store and look at the widgets, because changes have to travel both ways. The restart that a
// language change asks for is replaced by a callback that collects the language codes. The default
// locale belongs to the whole process, so it is saved at construction and put back after each
// test.
class GeneralSettingsTab : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Must stay below folder: members are initialized in order of declaration and open() needs the
    // folder's path. On destruction the order is reversed, so the settings are released before the
    // folder is deleted.
    std::unique_ptr<UserSettings> settings = open();
    std::vector<QString> restarts;
    QLocale before;

    // Each call makes a separate UserSettings over the same file, so a test can ask what was
    // stored without going through the object the window uses.
    std::unique_ptr<UserSettings> open() const {
        return std::make_unique<UserSettings>(
            std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat));
    }
    std::unique_ptr<SettingsWindow> window() {
        return std::make_unique<SettingsWindow>(*settings, [this](const QString& code) { restarts.push_back(code); });
    }
    void TearDown() override { QLocale::setDefault(before); }
};

// Chooses a row as the user does: the picker reports it as activated.
void choose(QComboBox* picker, int row) {
    picker->setCurrentIndex(row);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the signal
    // is sent by hand. Without it, code that listens for a user's choice would not run.
    emit picker->activated(row);
}

QStringList rowsOf(QComboBox* picker) {
    QStringList rows;
    for (int i = 0; i < picker->count(); ++i) rows << picker->itemText(i);
    return rows;
}

TEST_F(GeneralSettingsTab, OneGeneralTabOfFixedSize) {
    auto w = window();
    w->show();
    saveShot(w.get(), "settings-general");
    ASSERT_EQ(w->tabs()->count(), 1);
    EXPECT_EQ(w->tabs()->tabText(0), "General");
    EXPECT_FALSE(w->tabs()->tabIcon(0).isNull());
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->tabs()->size(), QSize(550, 400));
    // The window is 40 larger than the tabs in both directions, 590 against 550 and 440 against
    // 400.
    EXPECT_EQ(w->size(), QSize(590, 440));
}

TEST_F(GeneralSettingsTab, InAWindowLowerThanItsFrameTheFormScrollsToEachChoice) {
    auto w = window();
    w->show();
    w->resize(590, 260);
    // Lets the layout settle, so the heights and positions read below belong to the new size.
    QApplication::processEvents();
    ASSERT_EQ(w->height(), 260) << "a small screen's room";
    EXPECT_LT(w->tabs()->height(), 400);
    auto* page = w->findChild<QScrollArea*>(QStringLiteral("generalPage"));
    ASSERT_TRUE(page);
    std::vector<QWidget*> choices;
    for (auto* picker : w->general()->findChildren<QComboBox*>()) choices.push_back(picker);
    for (auto* toggle : w->general()->findChildren<QCheckBox*>()) choices.push_back(toggle);
    // Five pickers and two switches. The exact count guards the loop below, which would pass
    // without checking anything if the search found no widgets.
    ASSERT_EQ(choices.size(), 7u);
    for (QWidget* choice : choices) {
        page->ensureWidgetVisible(choice, 0, 0);
        // The widget's rectangle is moved into the viewport's coordinates; being contained there
        // means wholly visible, not just touched by the scrolling.
        const QRect shown(choice->mapTo(page->viewport(), QPoint(0, 0)), choice->size());
        EXPECT_TRUE(page->viewport()->rect().contains(shown)) << choice->objectName().toStdString();
    }
}

TEST_F(GeneralSettingsTab, PickersAreTitledWithABlankAndAColonAndListTheirCasesInOrder) {
    auto w = window();
    GeneralSettingsView* g = w->general();
    // The cast is unchecked, so the view's top layout has to remain a QFormLayout.
    auto* form = static_cast<QFormLayout*>(g->layout());
    struct Row {
        QComboBox* picker;
        const char* title;
        QStringList rows;
    };
    const Row rows[] = {
        {g->languagePicker(), "Language :", {"English", "Deutsch", "Italiano", "日本語", "Español", "Français"}},
        {g->panOrbitPicker(), "Pan, Orbit :", {"Orbit with shift", "Pan with shift"}},
        {g->rotationPicker(), "Rotation :", {"Free", "Keep Horizon Level"}},
        {g->measurementSystemPicker(), "Measurement system :", {"Metric", "Imperial"}},
        {g->interfaceOrientationPicker(), "Interface Orientation :", {"Icons on left", "Icons on right"}},
    };
    // The index is also the form's row, so the pickers must be the first five rows, in the order
    // of the table.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].title);
        auto* title = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(rows[i].title));
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(form->itemAt(i, QFormLayout::FieldRole)->widget(), rows[i].picker);
        EXPECT_EQ(rowsOf(rows[i].picker), rows[i].rows);
    }
}

TEST_F(GeneralSettingsTab, FirstStartShowsTheDefaultsAndTheLocalesUnits) {
    struct Case {
        QLocale locale;
        const char* units;
        const char* language;
    };
    // Units and language are derived separately: the United Kingdom gives Imperial with English,
    // and Portugal gives Metric but, as Portuguese is not among the six languages, falls back to
    // English.
    const Case cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "Imperial", "English"},
                          {QLocale(QLocale::English, QLocale::UnitedKingdom), "Imperial", "English"},
                          {QLocale(QLocale::German, QLocale::Germany), "Metric", "Deutsch"},
                          {QLocale(QLocale::Portuguese, QLocale::Portugal), "Metric", "English"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The locale is set before the window is built. All rounds share one store, so showing a
        // default must not save it; otherwise the Imperial of the first round would still be there
        // for Germany.
        QLocale::setDefault(c.locale);
        auto w = window();
        GeneralSettingsView* g = w->general();
        EXPECT_EQ(g->panOrbitPicker()->currentText(), "Orbit with shift");
        EXPECT_EQ(g->rotationPicker()->currentText(), "Keep Horizon Level");
        EXPECT_EQ(g->interfaceOrientationPicker()->currentText(), "Icons on left");
        EXPECT_EQ(g->measurementSystemPicker()->currentText(), c.units);
        EXPECT_EQ(g->languagePicker()->currentText(), QString::fromUtf8(c.language));
    }
}

TEST_F(GeneralSettingsTab, StoredValuesThatNameNoCaseShowTheDefault) {
    settings->setValue("panZoomOrb", 7);
    // A text where a number belongs. The default here is the second row, so reading the text as 0
    // would wrongly show Free.
    settings->setValue("rotationMode", "level");
    settings->setValue("interfaceOrientation", -3);
    auto w = window();
    EXPECT_EQ(w->general()->panOrbitPicker()->currentText(), "Orbit with shift");
    EXPECT_EQ(w->general()->rotationPicker()->currentText(), "Keep Horizon Level");
    EXPECT_EQ(w->general()->interfaceOrientationPicker()->currentText(), "Icons on left");
}

TEST_F(GeneralSettingsTab, ChoosingARowWritesItsKeyAtOnceAndOutsideChangesShow) {
    auto w = window();
    GeneralSettingsView* g = w->general();
    struct Case {
        QComboBox* picker;
        const char* key;
    };
    for (Case c : {Case{g->panOrbitPicker(), "panZoomOrb"}, Case{g->rotationPicker(), "rotationMode"},
                   Case{g->measurementSystemPicker(), "measurementSystem"},
                   Case{g->interfaceOrientationPicker(), "interfaceOrientation"}}) {
        SCOPED_TRACE(c.key);
        // Row 1 comes first so that the key ends at 0, which makes the outside write of 1 below a
        // real change.
        for (int row : {1, 0}) {
            choose(c.picker, row);
            // The fallback of -1 matches no row, so a key that was never written fails the check.
            EXPECT_EQ(open()->integer(c.key, -1), row);  // on disk, for a fresh reader too
        }
        settings->setValue(c.key, 1);
        EXPECT_EQ(c.picker->currentIndex(), 1);
    }
    // The loop left each key at 1, so the typed readers must give the second case of their lists.
    EXPECT_EQ(settings->view().panZoomMode(), GeneralSettings::PanZoomMode::panWithShift);
    EXPECT_EQ(settings->measurementSystem(), GeneralSettings::MeasurementSystem::imperial);
}

TEST_F(GeneralSettingsTab, PickingALanguageAsksAndOnlyRestartNowRestarts) {
    auto w = window();
    GeneralSettingsView* g = w->general();
    w->show();
    EXPECT_EQ(g->languageAlert(), nullptr);
    // Rows count from 0, so this picks the Japanese entry.
    choose(g->languagePicker(), 3);
    QMessageBox* alert = g->languageAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), "Change Language");
    EXPECT_EQ(alert->informativeText(), "Morvel needs to restart to change the language");
    // Leaving the alert changes nothing: the picker shows the running language again,
    // whether the alert is left by its button or by Escape.
    const QString running = g->languagePicker()->itemText(int(languages::systemLanguage(*settings)));
    alert->escapeButton()->click();
    EXPECT_TRUE(restarts.empty());
    EXPECT_EQ(g->languagePicker()->currentText(), running);
    // The choice must not be stored before it is confirmed, or it would take effect at the next
    // start anyway.
    EXPECT_FALSE(settings->contains("AppleLanguages"));
    choose(g->languagePicker(), 4);
    ASSERT_NE(g->languageAlert(), nullptr);
    QTest::keyClick(g->languageAlert(), Qt::Key_Escape);
    EXPECT_TRUE(restarts.empty());
    EXPECT_EQ(g->languagePicker()->currentText(), running);

    choose(g->languagePicker(), 1);
    // The alert is fetched again after each choice; the pointer from the first one belongs to an
    // alert that was already dismissed.
    alert = g->languageAlert();
    ASSERT_NE(alert, nullptr);
    QPushButton* restart = alert->findChild<QPushButton*>("restartNow");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->text(), "Restart Now");
    EXPECT_EQ(alert->buttonRole(restart), QMessageBox::DestructiveRole);
    restart->click();
    // Exactly one entry: the two dismissed alerts added nothing, and row 1, Deutsch, arrives as
    // the code "de", not as its title.
    EXPECT_EQ(restarts, std::vector<QString>{"de"});
}

}  // namespace

namespace {

TEST_F(GeneralSettingsTab, PrivacySwitchesStartOffWriteTheirKeysAndFollowOutsideChanges) {
    auto w = window();
    w->show();
    GeneralSettingsView* g = w->general();
    struct Case {
        QCheckBox* toggle;
        const char* key;
        const char* title;
        QStringList notes;
    };
    const Case cases[] = {
        {g->crashReportsToggle(), "dontSendAnonymousCrash", "Don't send anonymous crash reports and errors",
         {"Report are only sent when app crash.", "This help us to improve the app."}},
        {g->feedbackToggle(), "dontSendAnonymousFeedback", "Don't send anonymous feedback",
         {"Anonymous usage statistics help us prioritize features.", "No personal data is being transmitted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(c.toggle, nullptr);
        EXPECT_EQ(c.toggle->text(), c.title);
        EXPECT_FALSE(c.toggle->isChecked());
        QStringList notes;
        // The notes are found through the switch's parent, so each switch needs a container of its
        // own; a shared one would mix both pairs of notes.
        for (auto* label : c.toggle->parentWidget()->findChildren<QLabel*>()) notes << label->text();
        EXPECT_EQ(notes, c.notes);
        c.toggle->click();
        // Each read passes the opposite of the expected value as its fallback, so a missing key
        // fails. Switching off must therefore store false, not remove the key.
        EXPECT_TRUE(open()->boolean(c.key, false));
        c.toggle->click();
        EXPECT_FALSE(open()->boolean(c.key, true));
        // Two clicks left the switch off, so this outside write has to turn it on visibly.
        settings->setValue(c.key, true);
        EXPECT_TRUE(c.toggle->isChecked());
    }
    saveShot(w.get(), "settings-general-privacy");
}

TEST_F(GeneralSettingsTab, StoredPrivacyChoicesShowWhenTheWindowOpens) {
    settings->setValue("dontSendAnonymousCrash", true);
    settings->setValue("dontSendAnonymousFeedback", "yes");  // another kind reads as false
    // Built after both values are stored, so this covers the first reading, not the change notices
    // tested above.
    auto w = window();
    EXPECT_TRUE(w->general()->crashReportsToggle()->isChecked());
    EXPECT_FALSE(w->general()->feedbackToggle()->isChecked());
}

}  // namespace
