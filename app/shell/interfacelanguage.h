// Qt's side of the language of the run: Qt's own texts (standard buttons, file
// dialogs, text-field menus) from the translations Qt ships, and the locale that
// numbers and dates follow.
#pragma once

#include <QLocale>
#include <QString>

// The locale of a run speaking `localeName` ("de", "ja_JP"): a bare language keeps
// the region of the system locale, as a language picked in the settings does.
QLocale interfaceLocale(QString const& localeName, QLocale const& system);

// Makes interfaceLocale the default and installs Qt's translations for its language,
// in place of any installed before. False when Qt has no translations for it
// (English needs none).
bool applyInterfaceLanguage(QString const& localeName);
