// Long words of an alert made breakable: only runs longer than a line's worth, only
// between whole characters, the text itself unchanged but for the invisible breaks.
#include "app/shell/alertwrapping.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the rule for breaking long words first as a plain function on a table of texts, then at
// work in real message boxes. The break is U+200B, the zero width space, which lets a line wrap
// there without being seen. Taking it out again must give back the text that was set.
const QChar kBreak(0x200B);

// A run over the limit is opened between all its characters, not after each fourth: with a limit
// of 4, the seven letters of abcdefg get six breaks.
TEST(AlertWrapping, OnlyRunsLongerThanTheLimitBreakAndOnlyBetweenCharacters) {
    struct Case {
        const char* what;
        QString text;
        int limit;
        QString breakable;
    };
    const QString e = QStringLiteral("e\u0301");  // e and a combining accent
    // This face takes two QChars, a surrogate pair, and a break between them would destroy it.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {
        {"short words", QStringLiteral("The file a.stp is no STEP file."), 5, QStringLiteral("The file a.stp is no STEP file.")},
        {"a long word", QStringLiteral("see abcdefg now"), 4,
         QStringLiteral("see a%1b%1c%1d%1e%1f%1g now").arg(kBreak)},
        {"its limit exactly", QStringLiteral("abcd efgh"), 4, QStringLiteral("abcd efgh")},
        {"a dash is a break already", QStringLiteral("abc-def"), 4, QStringLiteral("abc-def")},
        {"an accent stays on its letter", e + e + e, 2, e + kBreak + e + kBreak + e},
        {"a character of two halves", face + face + face, 2, face + kBreak + face + kBreak + face},
        {"nothing", QString(), 4, QString()},
    };
    for (Case const& c : cases) EXPECT_EQ(breakableAnywhere(c.text, c.limit), c.breakable) << c.what;
}

TEST(AlertWrapping, AnAlertShownBreaksItsPlainLongWordsNotItsMarkup) {
    // No box is handed to this object; it has to be alive when they are shown.
    AlertsWrapAnywhere wrapping;
    const QString name(120, QLatin1Char('n'));
    QMessageBox plain;
    plain.setText(QStringLiteral("Import"));
    plain.setInformativeText(QStringLiteral("The file ") + name + QStringLiteral(" cannot be imported."));
    plain.show();
    EXPECT_EQ(plain.text(), QStringLiteral("Import"));
    EXPECT_TRUE(plain.informativeText().contains(kBreak));
    EXPECT_EQ(QString(plain.informativeText()).remove(kBreak), QStringLiteral("The file ") + name + QStringLiteral(" cannot be imported."));

    QMessageBox marked;
    marked.setText(QStringLiteral("<b>") + name + QStringLiteral("</b>"));
    marked.show();
    EXPECT_EQ(marked.text(), QStringLiteral("<b>") + name + QStringLiteral("</b>"));
}

}  // namespace
