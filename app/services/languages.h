// The six languages the interface is translated into: their codes, their names as
// each language writes itself, and which one the current run speaks.
#pragma once

#include "app/services/usersettings.h"

#include <QString>

#include <array>
#include <optional>

namespace languages {

using Language = GeneralSettings::Languages;

// In case order, which is also the order of the language picker.
inline constexpr std::array<Language, 6> all = {Language::english,  Language::german,  Language::italian,
                                                 Language::japanese, Language::spanish, Language::french};

// "en", "de", "it", "ja", "es", "fr".
QString code(Language language);
// Shown as written, in every interface language.
QString name(Language language);
// The case of a two-letter code in any letter case; none for other codes.
std::optional<Language> fromCode(const QString& code);

// The language the user picked for the next starts, when it is one of the six.
std::optional<QString> pickedCode(const UserSettings& settings);
// The language of this run: the picked one, else the locale's; English for any other.
Language systemLanguage(const UserSettings& settings);

}  // namespace languages
