// Qt's own texts and the locale follow the language of the run.
#include "app/shell/interfacelanguage.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The language and the default locale belong to the whole process. Both are put back after each
// test, even a failed one, so that no later test inherits them.
class InterfaceLanguage : public ::testing::Test {
protected:
    void TearDown() override {
        applyInterfaceLanguage(QStringLiteral("en_US"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// A new button box is made on every call, so its text is looked up in the language now in force.
// The mnemonic's ampersand is taken out before comparing.
QString standardCancelText() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
}

TEST_F(InterfaceLanguage, APickedLanguageKeepsTheSystemsRegion) {
    struct Case {
        const char* name;
        const char* system;
        QLocale::Language language;
        QChar decimalPoint;
    };
    // A bare language takes the system's region: "en" on de_DE writes a decimal comma, and "de" on
    // de_CH a point. A name with its own region keeps it, so "en_US" on de_DE writes a point.
    const Case cases[] = {
        {"de", "en_US", QLocale::German, u','},   {"ja", "en_US", QLocale::Japanese, u'.'},
        {"en", "de_DE", QLocale::English, u','},  {"de", "de_CH", QLocale::German, u'.'},
        {"en_US", "de_DE", QLocale::English, u'.'},
    };
    for (auto const& c : cases) {
        // The system's locale is passed in, so the result does not depend on the machine running
        // the test.
        const QLocale locale = interfaceLocale(QString::fromLatin1(c.name), QLocale(QString::fromLatin1(c.system)));
        EXPECT_EQ(locale.language(), c.language) << c.name << " on " << c.system;
        EXPECT_EQ(locale.decimalPoint(), QString(c.decimalPoint)) << c.name << " on " << c.system;
    }
    EXPECT_EQ(interfaceLocale("fr", QLocale("de_CH")).territory(), QLocale::Switzerland);
}

TEST_F(InterfaceLanguage, QtsOwnTextsSpeakTheLanguageAndEnglishComesBack) {
    struct Case {
        const char* name;
        const char* cancel;
    };
    const Case cases[] = {{"de", "Abbrechen"}, {"it", "Annulla"},  {"ja", "キャンセル"},
                          {"es", "Cancelar"},  {"fr", "Annuler"}};
    // Each language is applied straight over the one before, so texts left from the previous one
    // would show up here.
    for (auto const& c : cases) {
        EXPECT_TRUE(applyInterfaceLanguage(QString::fromLatin1(c.name)))
            << c.name << ": are Qt's translations (qt6-translations-l10n) installed?";
        EXPECT_EQ(standardCancelText(), QString::fromUtf8(c.cancel)) << c.name;
        EXPECT_EQ(QLocale().language(), QLocale(QString::fromLatin1(c.name)).language());
    }
    // False is the expected answer for English and no failure. French was applied last, so
    // "Cancel" below shows that its texts are gone.
    EXPECT_FALSE(applyInterfaceLanguage(QStringLiteral("en")));
    EXPECT_EQ(standardCancelText(), QStringLiteral("Cancel"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

}  // namespace
