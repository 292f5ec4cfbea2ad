// The language table, the picked language and the language of the run.
#include "app/services/languages.h"
#include "app/services/relaunch.h"
#include "tests/support/debuglog.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using languages::Language;

// Covers the table of codes and names, the choice of language for a run, and the restart that
// stores a new pick. Each test has a settings file in its own temporary folder, so
// "AppleLanguages" holds only what the test put there. That stored value decides first, then the
// default QLocale, then English. The default locale belongs to the whole process, so the fixture
// keeps the earlier one and puts it back after each test.
class LanguagesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Declared after the folder because it needs its path; it is also destroyed first, before the
    // folder is deleted.
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    // A default-constructed QLocale takes the current default, so this copy has to exist before a
    // test calls setDefault().
    QLocale before;
    void TearDown() override { QLocale::setDefault(before); }
};

TEST_F(LanguagesTest, EveryCaseHasItsCodeAndItsOwnName) {
    struct Row {
        Language language;
        const char* code;
        const char* name;
    };
    const Row rows[] = {{Language::english, "en", "English"},  {Language::german, "de", "Deutsch"},
                        {Language::italian, "it", "Italiano"}, {Language::japanese, "ja", "日本語"},
                        {Language::spanish, "es", "Español"},  {Language::french, "fr", "Français"}};
    // Fatal on purpose: the loop below indexes languages::all by the number of rows.
    ASSERT_EQ(languages::all.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(languages::all[i], rows[i].language);  // the picker's order
        EXPECT_EQ(int(rows[i].language), int(i));        // the raw values
        EXPECT_EQ(languages::code(rows[i].language), QString::fromLatin1(rows[i].code));
        EXPECT_EQ(languages::name(rows[i].language), QString::fromUtf8(rows[i].name));
        // Looks up the upper-case form, "DE" for "de", so matching must ignore case.
        EXPECT_EQ(languages::fromCode(QString::fromLatin1(rows[i].code).toUpper()), rows[i].language);
    }
    EXPECT_EQ(languages::fromCode("pt"), std::nullopt);
    EXPECT_EQ(languages::fromCode(""), std::nullopt);
}

TEST_F(LanguagesTest, TheRunSpeaksThePickedLanguageElseTheLocalesElseEnglish) {
    struct Case {
        QLocale locale;
        QVariant picked;  // invalid: none stored
        Language expected;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), {}, Language::german},
        {QLocale(QLocale::Japanese, QLocale::Japan), {}, Language::japanese},
        {QLocale(QLocale::French, QLocale::Canada), {}, Language::french},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), {}, Language::english},
        {QLocale::c(), {}, Language::english},
        {QLocale(QLocale::German, QLocale::Germany), QStringList{"it"}, Language::italian},
        {QLocale(QLocale::German, QLocale::Germany), QStringList{"ES"}, Language::spanish},
        // A code without a catalogue, or a stored value of another kind, leaves the locale's.
        {QLocale(QLocale::German, QLocale::Germany), QStringList{"pt"}, Language::german},
        {QLocale(QLocale::German, QLocale::Germany), 3, Language::german},
        {QLocale(QLocale::German, QLocale::Germany), QStringList{}, Language::german},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.picked.toString().toStdString());
        QLocale::setDefault(c.locale);
        // All rounds share one settings object, so a row without a pick has to remove the one left
        // by an earlier row.
        if (c.picked.isValid()) settings.setValue("AppleLanguages", c.picked);
        else settings.remove("AppleLanguages");
        EXPECT_EQ(languages::systemLanguage(settings), c.expected);
    }
}

TEST_F(LanguagesTest, RestartStoresTheCodeAndQuitsOnlyOnceTheNewInstanceRuns) {
    for (bool started : {true, false}) {
        SCOPED_TRACE(started);
        settings.remove("AppleLanguages");
        std::vector<std::string> steps;
        Relauncher relauncher;
        relauncher.launch = [&] {
            // The new instance must find the language on disk.
            QSettings onDisk(folder.filePath("settings.ini"), QSettings::IniFormat);
            // An INI file holds a list of one string as the bare string, and toString() also
            // converts a one-element list, so the step reads "launch ja" in either form.
            steps.push_back("launch " + onDisk.value("AppleLanguages").toString().toStdString());
            // The result decides what follows: false must keep quit from being called, or the user
            // would be left with no running instance.
            return started;
        };
        relauncher.quit = [&] { steps.push_back("quit"); };
        zp::test::CapturedDiagnostics diagnostics("app");
        relaunchWithLanguage("ja", settings, relauncher);
        const std::string printed = diagnostics.text();
        // Holds in both rounds: a failed launch does not take back the pick, so the next start by
        // hand still finds "ja".
        EXPECT_EQ(settings.texts("AppleLanguages"), QStringList{"ja"});
        EXPECT_EQ(languages::pickedCode(settings), QString("ja"));
        if (started) {
            EXPECT_EQ(steps, (std::vector<std::string>{"launch ja", "quit"}));
            EXPECT_TRUE(printed.empty());
        } else {
            EXPECT_EQ(steps, (std::vector<std::string>{"launch ja"}));
            EXPECT_NE(printed.find("Failed to start Morvel again"), std::string::npos);
        }
    }
}

}  // namespace
