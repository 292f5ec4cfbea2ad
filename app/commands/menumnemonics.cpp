#include "app/commands/menumnemonics.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

QString withMnemonic(QString const& title, QStringList& taken) {
    QString escaped = title;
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

void offerMenusToKeyboard(QMenuBar& bar, QWidget& window) {
    QStringList taken;
    for (QAction* title : bar.actions()) title->setText(withMnemonic(title->text(), taken));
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
