// The language table and the language of the run.
#include "app/services/languages.h"

#include <QLocale>

namespace languages {

namespace {

struct Entry {
    Language language;
    const char* code;
    const char* name;
};

constexpr Entry table[] = {
    {Language::english, "en", "English"},   {Language::german, "de", "Deutsch"},
    {Language::italian, "it", "Italiano"},  {Language::japanese, "ja", "日本語"},
    {Language::spanish, "es", "Español"},   {Language::french, "fr", "Français"},
};

// Searches by case, so the table need not follow the enum's order. Its first row does matter: a
// value outside the table, such as one cast from a stray number, falls back to it.
const Entry& entryOf(Language language) {
    for (const Entry& e : table)
        if (e.language == language) return e;
    return table[0];
}

}  // namespace

QString code(Language language) { return QString::fromLatin1(entryOf(language).code); }

QString name(Language language) { return QString::fromUtf8(entryOf(language).name); }

// " DE " gives German, while "de-AT" matches no row.
std::optional<Language> fromCode(const QString& code) {
    const QString lower = code.trimmed().toLower();
    for (const Entry& e : table)
        if (lower == QLatin1String(e.code)) return e.language;
    return std::nullopt;
}

// Looks at the first entry alone: a list of "pt", "de" gives none, although German is in it.
std::optional<QString> pickedCode(const UserSettings& settings) {
    const QStringList picked = settings.texts(settingskeys::appleLanguages);
    // A code we have no catalogue for would leave the interface half translated:
    // the locale's language serves better.
    if (picked.isEmpty() || !fromCode(picked.first())) return std::nullopt;
    return picked.first().trimmed().toLower();
}

// Dereferencing fromCode() is sound because pickedCode() returns only codes it accepts. Without a
// pick, an Austrian German locale yields "de" and so German; a Portuguese one yields "pt" and ends
// in English.
Language systemLanguage(const UserSettings& settings) {
    if (auto picked = pickedCode(settings)) return *fromCode(*picked);
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return Language::english;
    return fromCode(QLocale::languageToCode(locale.language())).value_or(Language::english);
}

}  // namespace languages
