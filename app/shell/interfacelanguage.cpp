/*
 * Works out the locale of the run, makes it Qt's default, then swaps the installed Qt translator
 * for one in that language.
 */
#include "app/shell/interfacelanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

constexpr char kTranslatorName[] = "qtTranslations";

}  // namespace

QLocale interfaceLocale(QString const& localeName, QLocale const& system) {
    const QLocale named(localeName);
    // "ja_JP" is taken whole, and an unknown name stays the C locale. "de" on a Swiss system
    // becomes de_CH.
    if (localeName.contains(QLatin1Char('_')) || named.language() == QLocale::C) return named;
    return QLocale(named.language(), system.territory());
}

bool applyInterfaceLanguage(QString const& localeName) {
    const QLocale locale = interfaceLocale(localeName, QLocale::system());
    QLocale::setDefault(locale);
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // Deleting a translator also uninstalls it. This comes before the load, so when that fails
    // Qt's texts fall back to English, with the new locale already in force.
    delete app->findChild<QTranslator*>(QString::fromLatin1(kTranslatorName), Qt::FindDirectChildrenOnly);
    auto translator = std::make_unique<QTranslator>();
    const QString code = QLocale::languageToCode(locale.language());
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setObjectName(QString::fromLatin1(kTranslatorName));
    // The application owns it from here; parent and name together let the next call find it.
    translator->setParent(app);
    return QCoreApplication::installTranslator(translator.release());
}
