/*
 * Gives the titles of a menu bar distinct Alt letters and adds F10 as a second way in.
 * offerMenusToKeyboard reads existing letters with mnemonicOf, then has withMnemonic fill the
 * gaps; both work through one shared list of lower-case letters already used.
 */
#include "app/commands/menumnemonics.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

QString withMnemonic(QString const& title, QStringList& taken) {
    QString escaped = title;
    // Doubling comes before the search so that the new mark stays single. With r taken, "R&D"
    // becomes "R&&D" and then "R&&&D", which mnemonicOf reads as d.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        // A letter a keyboard types with Alt: Latin letters and digits only.
        if (c.unicode() >= 128 || !c.isLetterOrNumber()) continue;
        const QString key = c.toLower();
        if (taken.contains(key)) continue;
        taken << key;
        return escaped.left(i) + QLatin1Char('&') + escaped.mid(i);
    }
    return escaped;
}

std::optional<QChar> mnemonicOf(QString const& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
        ++i;  // "&&" is an ampersand of the text
    }
    return std::nullopt;
}

void offerMenusToKeyboard(QMenuBar& bar, QWidget& window) {
    // The translations' own letters first; a title without one takes a free letter.
    QStringList taken;
    // This pass must finish before the next one, or a title without a letter could take one that a
    // later title already carries.
    for (QAction* title : bar.actions())
        if (auto letter = mnemonicOf(title->text())) taken << QString(*letter);
    for (QAction* title : bar.actions())
        if (!mnemonicOf(title->text())) title->setText(withMnemonic(title->text(), taken));
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    f10->setObjectName(QStringLiteral("openMenusShortcut"));
    QObject::connect(f10, &QShortcut::activated, &bar, [&bar] {
        for (QAction* title : bar.actions())
            if (title->isVisible() && title->isEnabled() && !title->isSeparator()) {
                bar.setActiveAction(title);
                return;
            }
    });
}
